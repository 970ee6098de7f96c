// The histogram panel's scales.
#include "camera/LevelsScale.h"

#include <algorithm>

namespace camera {

namespace {

int ClampMarker(double value)
{
    return int(std::clamp(value, 0.0, double(kMarkerMax)));
}

} // namespace

int LevelToMarker(int level)
{
    // Truncates after scaling: level 255 gives 187.99875, so 187; level 128 gives 94.368, so 94.
    return ClampMarker(double(level) * 0.73725);
}

int MarkerToLevel(int marker)
{
    // The 0.5 rounds to nearest: marker 94 gives 127.5 + 0.5, so 128; marker 188 gives 255.5, so
    // 255.
    return std::clamp(int(double(marker) * 1.356392 + 0.5), 0, kLevelMax);
}

int MidToGammaShown(int mid)
{
    // Mid 94, the default marker, gives 50.5, so 50.
    return int(double(mid) * 50.0 / 94.0 + 0.5);
}

int GammaShownToMid(int gammaShown, bool rounded)
{
    return ClampMarker(double(gammaShown) * 1.88 + (rounded ? 0.5 : 0.0));
}

// Level 255 gives 191 - 2 = 189, clamped to 188; level 2 gives -1, clamped to 0.
int AppliedMarker(int level)
{
    // Signed: a level below 3 would wrap round to a huge marker in unsigned arithmetic.
    return std::clamp(level * 3 / 4 - 2, 0, kMarkerMax);
}

LevelPair OrderedLevels(int low, int high)
{
    LevelPair out {std::clamp(low, 0, kLevelMax), std::clamp(high, 0, kLevelMax)};
    // Low 200 and high 200 become 199 and 200.
    if (out.low >= out.high) {
        if (out.high == 0)
            out.high = 1;
        out.low = out.high - 1;
    }
    return out;
}

int ChannelOfEntry(int entry)
{
    return entry >= 1 && entry <= 3 ? entry - 1 : 3;
}

int EntryOfChannel(int channel)
{
    return channel >= 0 && channel <= 2 ? channel + 1 : 0;
}

int ChannelIndex(int showChannel)
{
    return showChannel >= 0 && showChannel <= 3 ? showChannel : 3;
}

} // namespace camera
