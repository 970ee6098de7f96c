// The Capture page's capture notices: what a saved file, an ended recording, the last file
// and an abort do with and without the list worker, and the count text.
#include "camera/CaptureNotices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using camera::CaptureCountText;
using camera::CaptureSavedActions;
using camera::CaptureSavedInput;

// name labels failures; actions are the routing expected for input.
struct Case
{
    const char* name;
    CaptureSavedInput input;
    CaptureSavedActions actions;
};

// Rows differ mainly in the first input number and whether the second is true. Going by the row
// names, 0 is the last file, -1 an abort, 1 an ended recording and 5 more to come. Note that
// "recording ended" routes to the list, while "last file the manager cannot name" only steps and
// ends.
TEST(CaptureSaved, RoutingTable)
{
    // Fields: recordingEnded, queueName, listName, postStep, stopWorker, endRun, videoIdle.
    const std::vector<Case> cases {
        {"last file", {0, false, true, true}, {false, false, true, true, false, true, true}},
        {"last file, worker lists", {0, true, true, true},
            {false, true, false, false, false, false, true}},
        {"aborted", {-1, false, true, true}, {false, false, false, false, false, true, true}},
        {"aborted, worker lists", {-1, true, true, true},
            {false, false, false, false, true, true, true}},
        {"recording ended", {1, false, false, true},
            {true, false, true, false, false, false, true}},
        {"recording ended, worker runs", {1, true, true, true},
            {true, true, false, false, false, false, true}},
        {"more to come", {5, false, true, true}, {false, false, true, true, false, false, false}},
        {"more to come, worker lists", {5, true, true, true},
            {false, true, false, false, false, false, false}},
        {"more to come, worker of a single shot", {5, true, false, true},
            {false, false, true, true, false, false, false}},
        {"last file the manager cannot name", {0, false, false, false},
            {false, false, false, true, false, true, true}},
    };
    // The row's name is streamed into each failure, and EXPECT keeps going, so every failing row
    // is reported.
    for (const Case& c : cases)
        EXPECT_EQ(camera::RouteCaptureSaved(c.input), c.actions) << c.name;
}

TEST(CaptureCount, TextsOfStillsAndVideos)
{
    // Going by the rows, the first input number is zero-based and shown one-based. For example, 4
    // gives count 5 and "5 / 10" for a sequence. Video rows stopped by seconds or by hand show the
    // raw number with an S, "4S"; video by frames shows 10 of 100.
    struct CountCase
    {
        const char* name;
        camera::CaptureCountInput input;
        CaptureCountText text;
    };
    const std::vector<CountCase> cases {
        {"sequence", {4, false, false, false, 0, 10}, {5, "5 / 10"}},
        {"video by seconds", {4, true, true, false, 30, 10}, {5, "4S"}},
        {"video by hand", {4, true, false, true, 30, 10}, {5, "4S"}},
        {"video by frames", {9, true, false, false, 100, 10}, {10, "10 / 100"}},
        {"first frame", {0, false, false, false, 0, 1}, {1, "1 / 1"}},
    };
    // As with the routing table, each row is checked and named on failure.
    for (const CountCase& c : cases)
        EXPECT_EQ(camera::MakeCaptureCountText(c.input), c.text) << c.name;
}

} // namespace
