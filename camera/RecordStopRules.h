// The rules of the recording settings: which compressor entry a stored configuration shows,
// the code recorded for an entry, and the stop value's range in each unit.
#pragma once

#include "platform/video/VideoEncoderCatalogue.h"

#include <cstdint>
#include <vector>

namespace camera {

inline constexpr int kMaxStopSeconds = 7200;
inline constexpr int kMaxStopFrames = 10000;

// The largest stop value of a unit (seconds when `inSeconds` is set, else frames).
int MaxStopValue(bool inSeconds);
// A stored stop value as the dialog shows it: within 1 .. the unit's maximum; a negative
// value counts as a huge one, as it does when the manager reads it.
int ClampStopValue(std::int32_t value, bool inSeconds);
// The list entry that shows the encoder a stored configuration records with: the entry at
// `codecIndex` when it lists `fourcc`, else the first entry that does, else "No Compressor",
// the entry after them. The code decides, not the index: a recording uses the code, and an
// index only says where the encoder stood in a list that may since have changed.
int CodecEntryFor(
    int codecIndex, std::int32_t fourcc, const std::vector<video::ListedEncoder>& listed);
// The code recorded for list entry `entry`: the listed encoder's, else uncompressed.
std::int32_t FourccOfEntry(const std::vector<video::ListedEncoder>& listed, int entry);

} // namespace camera
