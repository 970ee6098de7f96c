// The levels editor's rules.
#include "imaging/LevelsRules.h"

#include <algorithm>

namespace imaging {

bool IsApplicable(LevelPair pair)
{
    return pair.low >= kLevelMin && pair.high <= kLevelMax && pair.low < pair.high;
}

LevelPair KeepApart(LevelPair previous, LevelPair moved)
{
    LevelPair pair {std::clamp(moved.low, kLevelMin, kLevelMax - 1),
        std::clamp(moved.high, kLevelMin + 1, kLevelMax)};
    if (pair.low < pair.high)
        return pair;
    const bool lowMoved = moved.low != previous.low;
    const bool highMoved = moved.high != previous.high;
    // The clamps above leave room for the step on either side.
    if (lowMoved && !highMoved)
        pair.low = pair.high - 1;
    else
        pair.high = pair.low + 1;
    return pair;
}

} // namespace imaging
