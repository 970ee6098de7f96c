// This machine's video encoders: those of libavcodec that libavformat's AVI tables name by
// a four-character code, looked up by that code.
#pragma once

#include "platform/video/VideoEncoderCatalogue.h"

#include <cstdint>
#include <string>

struct AVCodec;

namespace video {

// The encoder libavcodec has for the codec an AVI code names, or null.
const AVCodec* EncoderForFourcc(std::int32_t fourcc);
// The short name of the codec an AVI code names ("mpeg4"), or "none".
std::string CodecNameOf(std::int32_t fourcc);

// The recordable codes this machine can encode, in the order recordings list them.
class FfmpegEncoderCatalogue : public VideoEncoderCatalogue
{
public:
    FfmpegEncoderCatalogue();
    int Count() const override { return int(entries_.size()); }
    std::optional<VideoEncoderInfo> Open(int index) const override;

private:
    std::vector<VideoEncoderInfo> entries_;
};

// The machine's catalogue, made once for the whole process.
const VideoEncoderCatalogue& MachineEncoderCatalogue();

} // namespace video
