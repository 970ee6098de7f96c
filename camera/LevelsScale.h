// The histogram panel's scales: the manager's levels (0..255) against the marker
// positions of the levels control (0..188, one per pixel of its track), the gamma the
// panel shows (the manager's gamma minus 50) against the mid marker, and the colour channel
// against the entries of the channel list.
#pragma once

#include <cstdint>

namespace camera {

inline constexpr int kMarkerMax = 188;
inline constexpr int kLevelMax = 255;
inline constexpr int kMidMarkerDefault = 94;

// trunc(level x 0.73725) within 0..188 (0.73725 rather than 188/255, so 255 lands on 187).
int LevelToMarker(int level);
// trunc(marker x 1.356392 + 0.5).
int MarkerToLevel(int marker);
// trunc(mid x 50 / 94 + 0.5): the gamma shown (the manager receives it plus 50).
int MidToGammaShown(int mid);
// The mid marker of a gamma shown: g x 1.88, rounded when loading from the manager and
// truncated on Apply; within 0..188.
int GammaShownToMid(int gammaShown, bool rounded);
// Apply places a typed level at level x 3 / 4 - 2, never below 0 or past the track.
int AppliedMarker(int level);

struct LevelPair
{
    int low = 0;
    int high = kLevelMax;
    friend bool operator==(const LevelPair&, const LevelPair&) = default;
};
// A pair the manager can use: within 0..255 and low below high (an empty or reversed
// span has no meaning for a levels stretch), moving the low level to make room.
LevelPair OrderedLevels(int low, int high);

// The channel list: "RGB" (all channels, 3), then "B", "G", "R" (0, 1, 2); a grey camera
// lists only "Gray", which stands for all channels too.
int ChannelOfEntry(int entry);
int EntryOfChannel(int channel);
// The manager's shown channel as an index of its four-entry arrays; anything outside
// 0..3 counts as all channels.
int ChannelIndex(int showChannel);

} // namespace camera
