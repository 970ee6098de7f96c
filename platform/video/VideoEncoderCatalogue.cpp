// The recordable-encoder lister.
#include "platform/video/VideoEncoderCatalogue.h"

#include "platform/video/AviProbe.h"

#include <algorithm>
#include <array>

namespace video {

namespace {

constexpr std::int32_t Code(char a, char b, char c, char d)
{
    return std::int32_t(MakeFourCc(a, b, c, d));
}

} // namespace

const std::array<std::int32_t, 7> kRecordableFourccs {
    Code('M', 'P', '4', '2'),
    Code('W', 'M', 'V', '3'),
    Code('M', 'P', 'G', '4'),
    Code('X', 'V', 'I', 'D'),
    Code('H', 'F', 'Y', 'U'),
    Code('A', 'C', 'D', 'V'),
    Code('A', 'V', 'R', 'n'),
};

namespace {

// Longer descriptions are cut, as the list's entries hold no more.
constexpr std::size_t kMaxDescription = 255;

} // namespace

bool IsRecordableFourcc(std::int32_t fourcc)
{
    // A linear search of the seven codes.
    return std::find(kRecordableFourccs.begin(), kRecordableFourccs.end(), fourcc)
        != kRecordableFourccs.end();
}

std::vector<ListedEncoder> ListRecordableEncoders(const VideoEncoderCatalogue& catalogue)
{
    // Each entry keeps the catalogue index `i`, so a caller can Open it again.
    std::vector<ListedEncoder> listed;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const std::optional<VideoEncoderInfo> info = catalogue.Open(i);
        if (!info)
            continue;
        const std::string description = info->description.substr(0, kMaxDescription);
        // An earlier entry with the same cut description is removed before the new one is
        // considered, so the later one wins; with entries 0 and 2 both described as X, only 2
        // stays, and if 2 is not recordable, neither does.
        std::erase_if(
            listed, [&](const ListedEncoder& entry) { return entry.description == description; });
        if (IsRecordableFourcc(info->fourcc))
            listed.push_back({i, info->fourcc, description});
    }
    return listed;
}

} // namespace video
