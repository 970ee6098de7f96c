// The units a stitch's work is cut into, so that a cancel ends it within one of them: a tile
// read, a tile's features found, a pair of tiles matched, refined or searched, a tile
// prepared or blended, a row composed.
//
// Thread: any; the units of one stitch run on OpenCV's worker threads.
#pragma once

#include <atomic>

namespace stitch {

enum class WorkUnit
{
    ReadTile,
    FindFeatures, // one picture's features, or their descriptors, for the feature layout
    MatchFeatures, // one pair of pictures' features
    RefinePair, // one pair's shift made exact at full size
    PrepareTile, // one tile made ready for the pairwise search
    SearchPair, // one pair searched by phase correlation
    BlendTile, // one warped tile blended in (rotated or scaled tiles)
    ComposeRow, // one row of the translated tiles' canvas
};

// Looked at before every unit: true when `cancel` (may be null) is raised, and the unit and
// the rest of the work are to be left undone.
[[nodiscard]] bool StopBefore(const std::atomic<bool>* cancel, WorkUnit unit);

// Said where a unit's work begins, once StopBefore has let it go on. Only the test hook
// hears it: a unit done in spite of a refused check shows there, as the check alone can't
// tell whether its answer was heeded.
void WorkBegins(WorkUnit unit);

// What the test hook hears of a unit.
enum class WorkEvent
{
    Refused, // StopBefore answered true
    Allowed, // StopBefore answered false
    Begun, // WorkBegins
};

// Test hook: `observer` (null for none) hears of every unit's check with its answer, and
// of its work beginning, on the thread that does the unit.
using WorkObserver = void (*)(WorkUnit unit, WorkEvent event);
void ObserveWorkForTest(WorkObserver observer);

} // namespace stitch
