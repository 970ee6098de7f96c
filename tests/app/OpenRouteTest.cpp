// The document's open routing: which receiver takes an open, by where the open comes from,
// and what a tab switch and unsaved edits decide for the rest.
#include "app/OpenRoute.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

enum class Receiver
{
    None,
    PrintLayout,
    ChannelPanes, // channel picking of the fluorescence combining, on the Browse or Image tab
    Both,
};

OpenRequest With(OpenOrigin origin, Receiver receiver)
{
    OpenRequest request;
    request.origin = origin;
    request.printLayoutOpen = receiver == Receiver::PrintLayout || receiver == Receiver::Both;
    request.fluoSynthesis = receiver == Receiver::ChannelPanes || receiver == Receiver::Both;
    return request;
}

std::string NameOf(OpenOrigin origin)
{
    switch (origin) {
    case OpenOrigin::UserChoice:
        return "user's choice";
    case OpenOrigin::TabSwitch:
        return "tab switch";
    case OpenOrigin::FolderLoad:
        return "folder load";
    case OpenOrigin::AfterDelete:
        return "after Delete";
    case OpenOrigin::AfterSave:
        return "after Save";
    case OpenOrigin::ToolResult:
        return "tool's result";
    case OpenOrigin::LiveCanvas:
        return "live canvas";
    }
    return "?";
}

TEST(OpenRouteTest, OnlyTheUsersChoiceReachesAReceiverThatCollectsPictures)
{
    const OpenOrigin programsOwn[]
        = {OpenOrigin::TabSwitch, OpenOrigin::FolderLoad, OpenOrigin::AfterDelete,
            OpenOrigin::AfterSave, OpenOrigin::ToolResult, OpenOrigin::LiveCanvas};
    const struct
    {
        Receiver receiver;
        const char* name;
        OpenRoute usersChoice;
    } receivers[] = {
        {Receiver::None, "no receiver", OpenRoute::Load},
        {Receiver::PrintLayout, "print layout", OpenRoute::AddToPrintLayout},
        {Receiver::ChannelPanes, "channel panes", OpenRoute::NotifyCombine},
        // Channel picking comes first: the picture goes to a pane, not to the layout.
        {Receiver::Both, "channel panes and print layout", OpenRoute::NotifyCombine},
    };
    for (const auto& r : receivers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PlanOpen(With(OpenOrigin::UserChoice, r.receiver)).route, r.usersChoice);
        for (OpenOrigin origin : programsOwn) {
            SCOPED_TRACE(NameOf(origin));
            EXPECT_EQ(PlanOpen(With(origin, r.receiver)).route, OpenRoute::Load)
                << "shown as if no receiver were open";
        }
    }
}

TEST(OpenRouteTest, DecidesTheRestByTheFirstRuleThatApplies)
{
    struct RouteCase
    {
        const char* name;
        OpenRequest request;
        OpenRoute route;
        bool clearsIgnore = false;
    };
    const auto request = [](OpenOrigin origin, Receiver receiver, auto change) {
        OpenRequest r = With(origin, receiver);
        change(r);
        return r;
    };
    const auto user = OpenOrigin::UserChoice;
    const auto tab = OpenOrigin::TabSwitch;
    const RouteCase cases[] = {
        // Channel picking: the ignore flag swallows one choice and is cleared; on the
        // Capture tab a choice is neither handed on nor loaded.
        {"picking, ignore",
            request(user, Receiver::ChannelPanes, [](OpenRequest& r) { r.ignoreNextOpen = true; }),
            OpenRoute::Swallow, true},
        {"picking, Capture tab",
            request(user, Receiver::ChannelPanes, [](OpenRequest& r) { r.captureTabShown = true; }),
            OpenRoute::Swallow},
        {"picking wins over edits",
            request(user, Receiver::ChannelPanes, [](OpenRequest& r) { r.unsavedEdits = true; }),
            OpenRoute::NotifyCombine},
        // The program's own opens leave the ignore flag for the choice it was meant for.
        {"picking, ignore, tab switch",
            request(tab, Receiver::ChannelPanes, [](OpenRequest& r) { r.ignoreNextOpen = true; }),
            OpenRoute::Load},
        {"ignore flag outside picking",
            request(user, Receiver::None, [](OpenRequest& r) { r.ignoreNextOpen = true; }),
            OpenRoute::Load},
        // The print layout takes the user's choice before the question is asked.
        {"print layout, edits",
            request(user, Receiver::PrintLayout, [](OpenRequest& r) { r.unsavedEdits = true; }),
            OpenRoute::AddToPrintLayout},
        // A tab switch asking for the picture shown keeps it, edits and all, whatever
        // receiver is open; another picture is loaded, after the question with edits.
        {"tab switch, shown, edits",
            request(tab, Receiver::None,
                [](OpenRequest& r) {
                    r.pictureShown = true;
                    r.unsavedEdits = true;
                }),
            OpenRoute::KeepShown},
        {"tab switch, shown, channel panes",
            request(tab, Receiver::ChannelPanes, [](OpenRequest& r) { r.pictureShown = true; }),
            OpenRoute::KeepShown},
        {"tab switch, shown, print layout",
            request(tab, Receiver::PrintLayout, [](OpenRequest& r) { r.pictureShown = true; }),
            OpenRoute::KeepShown},
        {"tab switch, other picture, edits",
            request(tab, Receiver::PrintLayout, [](OpenRequest& r) { r.unsavedEdits = true; }),
            OpenRoute::AskThenLoad},
        // Only a tab switch keeps the shown picture: a Save's copy or a tool's result under
        // the shown name is loaded afresh.
        {"after Save, same name",
            request(OpenOrigin::AfterSave, Receiver::None,
                [](OpenRequest& r) { r.pictureShown = true; }),
            OpenRoute::Load},
        {"user's choice, shown",
            request(user, Receiver::None, [](OpenRequest& r) { r.pictureShown = true; }),
            OpenRoute::Load},
        {"tool's result, edits",
            request(OpenOrigin::ToolResult, Receiver::ChannelPanes,
                [](OpenRequest& r) { r.unsavedEdits = true; }),
            OpenRoute::AskThenLoad},
        {"user's choice, edits",
            request(user, Receiver::None, [](OpenRequest& r) { r.unsavedEdits = true; }),
            OpenRoute::AskThenLoad},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenPlan plan = PlanOpen(c.request);
        EXPECT_EQ(plan.route, c.route);
        EXPECT_EQ(plan.clearIgnoreNextOpen, c.clearsIgnore);
    }
}

} // namespace
} // namespace shell
