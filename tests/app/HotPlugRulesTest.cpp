// The hot-plug rules: which camera a removal took away, and what the frame does about it.
#include "app/HotPlugRules.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The table pairs whether the listener took the device and the manager's camera count before and
// after the removal with the expected RemovedCamera: a taken device whose count drops was another
// camera, one whose count holds is the camera in use, and an untaken device is unknown whatever
// the counts.
TEST(HotPlugRulesTest, TheCountTellsTheCameraInUseFromAnother)
{
    const struct
    {
        const char* name;
        bool taken;
        int before;
        int after;
        RemovedCamera which;
    } cases[] = {
        {"another camera drops off the list", true, 2, 1, kRemovedOther},
        {"the last camera but not in use", true, 1, 0, kRemovedOther},
        {"the camera in use stays listed until released", true, 2, 2, kRemovedInUse},
        {"the only camera, in use", true, 1, 1, kRemovedInUse},
        {"a device the manager never listed", false, 1, 1, kRemovedUnknown},
        {"nothing listed at all", false, 0, 0, kRemovedUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call is independent, so the rows can run in any order.
        EXPECT_EQ(ClassifyRemoval(c.taken, c.before, c.after), c.which);
    }
}

// The wParam carries a RemovedCamera code or a built-in model code, and the lParam says which: 1
// for a device the manager took, 0 for a built-in model. Any model code, 0 included, stops and
// deselects, and only -1 with lParam 0 does nothing.
TEST(HotPlugRulesTest, OnlyTheCameraInUseIsStopped)
{
    const struct
    {
        const char* name;
        int wParam;
        long lParam;
        RemovalAction action;
    } cases[] = {
        {"the camera in use", kRemovedInUse, 1, RemovalAction::StopAndRelease},
        {"another camera", kRemovedOther, 1, RemovalAction::RefreshList},
        {"a device the manager never listed (a webcam)", kRemovedUnknown, 1,
            RemovalAction::RefreshList},
        {"a built-in model, no camera counted", 5, 0, RemovalAction::StopAndDeselect},
        {"built-in model code 0", 0, 0, RemovalAction::StopAndDeselect},
        {"nothing", -1, 0, RemovalAction::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActionOnRemoval(c.wParam, c.lParam), c.action);
    }
}

} // namespace
} // namespace shell
