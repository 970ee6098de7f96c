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
// the rest of the work are to be left undone. A unit that goes on is told to the observer.
bool StopBefore(const std::atomic<bool>* cancel, WorkUnit unit);

// Test hook: `observer` (null for none) hears of every unit a stitch goes on with, on the
// thread that does the unit, before it is done.
using WorkObserver = void (*)(WorkUnit unit);
void ObserveWorkForTest(WorkObserver observer);

} // namespace stitch
