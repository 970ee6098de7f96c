// The document's open routing: channel picking, the print layout, a tab switch's reopen and
// the unsaved-edits question, in the order they are decided.
#include "app/OpenRoute.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct RouteCase
{
    const char* name;
    OpenRequest request;
    OpenRoute route;
    bool clearsIgnore;
};

OpenRequest Request(bool fluo, bool ignore, bool captureTab, bool print, bool reopen, bool unsaved)
{
    return {fluo, ignore, captureTab, print, false, reopen, unsaved};
}

// The re-show of a tab switch; `shown` when it asks for the picture shown already.
OpenRequest TabSwitch(bool captureTab, bool print, bool shown, bool unsaved)
{
    return {false, false, captureTab, print, true, shown, unsaved};
}

const RouteCase kRouteCases[] = {
    // Channel picking: the ignore flag swallows one open and is cleared; otherwise the
    // combining panel gets the picture outside the Capture tab, nothing on it.
    {"picking, ignore, browse", Request(true, true, false, false, false, false), OpenRoute::Swallow,
        true},
    {"picking, ignore, capture", Request(true, true, true, false, false, false), OpenRoute::Swallow,
        true},
    {"picking, browse", Request(true, false, false, false, false, false), OpenRoute::NotifyCombine,
        false},
    {"picking, capture", Request(true, false, true, false, false, false), OpenRoute::Swallow,
        false},
    // Picking comes before everything else, unsaved edits and print layout included.
    {"picking wins over print and edits", Request(true, false, false, true, false, true),
        OpenRoute::NotifyCombine, false},
    // Not picking: the ignore flag is left alone.
    {"ignore flag outside picking", Request(false, true, false, false, false, false),
        OpenRoute::Load, false},
    // The print layout takes the picture before the question is asked.
    {"print layout, edits", Request(false, false, false, true, false, true),
        OpenRoute::AddToPrintLayout, false},
    {"print layout", Request(false, false, true, true, false, false), OpenRoute::AddToPrintLayout,
        false},
    // A tab switch asking for the picture already shown keeps it, edits and all.
    {"reopen of the shown picture, edits", Request(false, false, false, false, true, true),
        OpenRoute::KeepShown, false},
    // A tab switch's re-show never reaches the print layout: only the user's opens do.
    {"tab switch, print layout, shown", TabSwitch(false, true, true, false), OpenRoute::KeepShown,
        false},
    {"tab switch, print layout, other picture", TabSwitch(false, true, false, false),
        OpenRoute::Load, false},
    {"tab switch to Capture, print layout", TabSwitch(true, true, false, false), OpenRoute::Load,
        false},
    {"tab switch, print layout, edits", TabSwitch(false, true, false, true), OpenRoute::AskThenLoad,
        false},
    {"edits", Request(false, false, false, false, false, true), OpenRoute::AskThenLoad, false},
    {"plain", Request(false, false, true, false, false, false), OpenRoute::Load, false},
};

TEST(OpenRouteTest, DecidesEachRequestByTheFirstRuleThatApplies)
{
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.name);
        const OpenPlan plan = PlanOpen(c.request);
        EXPECT_EQ(plan.route, c.route);
        EXPECT_EQ(plan.clearIgnoreNextOpen, c.clearsIgnore);
    }
}

} // namespace
} // namespace shell
