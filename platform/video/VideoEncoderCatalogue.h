// The video encoders a recording may use, as the machine offers them: the stand-in for the
// installed-compressor enumeration. An encoder is asked for by its enumeration index; one
// that cannot be opened answers nothing and is skipped by the lister.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace video {

// Recording without compression, and the fallback for anything that cannot be used.
inline constexpr std::int32_t kFourccDib = 0x20424944; // 'DIB '

struct VideoEncoderInfo
{
    std::int32_t fourcc = 0; // the handler code, first character in the lowest byte
    std::string description;
};

class VideoEncoderCatalogue
{
public:
    virtual ~VideoEncoderCatalogue() = default;
    // The number of enumeration indices (0 .. Count() - 1) the catalogue knows.
    virtual int Count() const = 0;
    // The encoder at enumeration index `index`, or nothing when it cannot be opened.
    virtual std::optional<VideoEncoderInfo> Open(int index) const = 0;
};

// One entry of the recording settings' compressor list.
struct ListedEncoder
{
    int enumIndex = 0;
    std::int32_t fourcc = 0;
    std::string description;
};

// The handler codes recordings may use, in the order the compressor list shows them.
extern const std::array<std::int32_t, 7> kRecordableFourccs;

// Whether recordings may use an encoder with this handler code (compared exactly).
bool IsRecordableFourcc(std::int32_t fourcc);

// The encoders of the catalogue a recording may use, in enumeration order. An encoder with
// the description of one listed earlier takes its place, or removes it when its own code
// is not recordable, so two installed versions of one encoder are listed once, as the later.
std::vector<ListedEncoder> ListRecordableEncoders(const VideoEncoderCatalogue& catalogue);

} // namespace video
