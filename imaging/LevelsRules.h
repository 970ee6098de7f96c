// The rules of the levels editor's black and white input levels: a pair is applied only
// while low stays below high, and the markers never meet.
#pragma once

namespace imaging {

inline constexpr int kLevelMin = 0;
inline constexpr int kLevelMax = 255;

struct LevelPair
{
    int low = kLevelMin;
    int high = kLevelMax;
    friend bool operator==(const LevelPair&, const LevelPair&) = default;
};

// Whether the engine may take the pair: both inside 0..255 and low below high. A picture
// stretched between equal levels would divide by their difference.
bool IsApplicable(LevelPair pair);

// The pair the markers take after a drag or an automatic result: a marker that reached or
// passed the other one stops one step short of it. The marker that moved (the one that
// differs from `previous`) gives way; when both moved, high gives way.
LevelPair KeepApart(LevelPair previous, LevelPair moved);

} // namespace imaging
