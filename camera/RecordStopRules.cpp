// The recording settings' rules.
#include "camera/RecordStopRules.h"

#include <algorithm>

namespace camera {

int MaxStopValue(bool inSeconds)
{
    return inSeconds ? kMaxStopSeconds : kMaxStopFrames;
}

int ClampStopValue(std::int32_t value, bool inSeconds)
{
    const auto maximum = std::uint32_t(MaxStopValue(inSeconds));
    if (std::uint32_t(value) > maximum)
        return int(maximum);
    return value == 0 ? 1 : value;
}

int CodecEntryFor(int codecIndex, int listedCount)
{
    return std::clamp(codecIndex, 0, listedCount);
}

std::int32_t FourccOfEntry(const std::vector<video::ListedEncoder>& listed, int entry)
{
    if (entry < 0 || entry >= int(listed.size()))
        return video::kFourccDib;
    return listed[std::size_t(entry)].fourcc;
}

} // namespace camera
