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
    // Compared as unsigned, so a negative value is larger than either maximum: -5 in frames gives
    // 10000.
    const auto maximum = std::uint32_t(MaxStopValue(inSeconds));
    if (std::uint32_t(value) > maximum)
        return int(maximum);
    // Zero becomes 1, the smallest value allowed.
    return value == 0 ? 1 : value;
}

int CodecEntryFor(
    int codecIndex, std::int32_t fourcc, const std::vector<video::ListedEncoder>& listed)
{
    const int count = int(listed.size());
    // The stored index wins only when it is in range and its entry still has the stored code.
    if (codecIndex >= 0 && codecIndex < count && listed[std::size_t(codecIndex)].fourcc == fourcc)
        return codecIndex;
    const auto found = std::find_if(listed.begin(), listed.end(),
        [fourcc](const video::ListedEncoder& entry) { return entry.fourcc == fourcc; });
    // No match leaves found at end(), which gives count: the "No Compressor" entry.
    return int(found - listed.begin());
}

std::int32_t FourccOfEntry(const std::vector<video::ListedEncoder>& listed, int entry)
{
    // Covers the "No Compressor" entry at listed.size() as well as any index out of range.
    if (entry < 0 || entry >= int(listed.size()))
        return video::kFourccDib;
    return listed[std::size_t(entry)].fourcc;
}

} // namespace camera
