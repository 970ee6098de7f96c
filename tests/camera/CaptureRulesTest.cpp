// The File Save panel's rules, the capture progress estimate, the frame-rate bar's
// indicator and state, and the capture file queue's worker, on plain values.
#include "camera/CaptureFileQueue.h"
#include "camera/CaptureProgressTiming.h"
#include "camera/CaptureSaveRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace camera;

namespace {

// Each case is checked in both directions, so the two functions must stay inverse over the four
// listed formats: entries 0 to 3 are BMP, JPG, TIF and RAW in that order.
TEST(CaptureSaveRulesTest, FormatListAndCodesMapBothWays)
{
    struct Case
    {
        int entry;
        std::uint8_t format;
    };
    for (const Case& c : {Case {0, CAPTURE_FORMAT_BMP}, {1, CAPTURE_FORMAT_JPG},
             {2, CAPTURE_FORMAT_TIF}, {3, CAPTURE_FORMAT_RAW}}) {
        EXPECT_EQ(FormatOfListEntry(c.entry), c.format) << c.entry;
        EXPECT_EQ(ListEntryOfFormat(c.format), c.entry) << c.entry;
    }
    // No selection captures BMP; the video code selects nothing; an unknown code entry 0.
    EXPECT_EQ(FormatOfListEntry(-1), CAPTURE_FORMAT_BMP);
    // Past the end of the list (entry 4) falls back to BMP, just as no selection does.
    EXPECT_EQ(FormatOfListEntry(4), CAPTURE_FORMAT_BMP);
    EXPECT_EQ(ListEntryOfFormat(CAPTURE_FORMAT_VIDEO), -1);
    EXPECT_EQ(ListEntryOfFormat(0x40), 0);
}

// Read off the rows: the save dialog switch turns every control off, with or without video;
// time-stamped names turn the name field off; the continuous settings need the continuous switch;
// the sequence control also needs the sequence edit mode; and stop is enabled only for video
// without the save dialog.
TEST(CaptureSaveRulesTest, ControlStateTable)
{
    struct Case
    {
        CaptureSaveState state; // D T C E V
        CaptureSaveEnables enables; // name, settings, continuous config, sequence, stop
    };
    const Case cases[] = {
        {{false, false, false, false, false}, {true, true, false, false, false}},
        {{true, false, true, true, true}, {false, false, false, false, false}},
        {{false, true, false, false, false}, {false, true, false, false, false}},
        {{false, false, true, false, false}, {true, true, true, false, false}},
        {{false, false, true, true, false}, {true, true, true, true, false}},
        {{false, true, false, false, true}, {false, true, false, false, true}},
        {{true, false, false, false, true}, {false, false, false, false, false}},
    };
    // The failure message prints the five flags in field order, so a failing row can be told apart
    // from the others.
    for (const Case& c : cases) {
        const CaptureSaveState& s = c.state;
        EXPECT_EQ(EnablesFor(s), c.enables)
            << s.useSaveDialog << s.timeStampNames << s.continuous << s.sequenceEdit << s.video;
    }
}

// Builds a manager record with the given preview and capture resolution indices and a capture
// config of distinct stored values. Later checks can then tell whether a field came from the
// manager or from the panel's choices.
CameraMgrParameter Fresh(std::uint8_t preview, std::uint8_t capture)
{
    CameraMgrParameter record;
    record.previewResolution = preview;
    record.captureResolution = capture;
    CaptureConfig& stored = record.captureConfig;
    stored.frameCount = 7;
    stored.intervalMs = 2500;
    stored.codecFourcc = FOURCC_MJPG;
    stored.codecIndex = 3;
    stored.stopValue = 45;
    stored.stopInSeconds = 1;
    stored.manualStop = 1;
    stored.captureMode = 2;
    stored.stillFormat = CAPTURE_FORMAT_TIF;
    stored.fileName = "stored";
    stored.folder = "/stored/";
    return record;
}

// BuildStillConfig takes the format, name, folder and the two naming switches from the panel's
// choices and keeps frame count, interval, codec and stop settings from the manager record. Format
// entry 1 maps to JPG for both format and stillFormat, replacing the stored TIF.
TEST(CaptureSaveRulesTest, CaptureTakesThePanelsFieldsOverTheManagersCurrentOnes)
{
    CaptureSaveChoices choices;
    choices.timeStampNames = true;
    choices.continuous = true;
    choices.formatEntry = 1;
    choices.fileName = "Cells";
    choices.folder = "/data/";
    choices.combinedMeasure = true;
    // The test only compares this pointer, so any distinct address shows that it is passed through
    // unchanged.
    auto* measure = reinterpret_cast<CVlMeasure*>(std::uintptr_t(0x1000));

    const CaptureConfig config = BuildStillConfig(Fresh(1, 1), choices, 77, measure);
    EXPECT_EQ(config.format, CAPTURE_FORMAT_JPG);
    EXPECT_EQ(config.stillFormat, CAPTURE_FORMAT_JPG);
    EXPECT_EQ(config.fileName, "Cells");
    EXPECT_EQ(config.folder, "/data/");
    EXPECT_EQ(config.timeStampNames, 1);
    EXPECT_EQ(config.continuous, 1);
    // The choices never set the save dialog switch, and the config carries 0 for it.
    EXPECT_EQ(config.useSaveDialog, 0);
    // No choice sets the start flag; the builder puts 1 there itself, and the notify window is the
    // handle made from 77.
    EXPECT_EQ(config.startFlag, 1);
    EXPECT_EQ(config.notifyWnd, HWND(77));
    EXPECT_EQ(config.measure, measure);
    // What the two settings dialogs and a group load stored in the manager.
    EXPECT_EQ(config.frameCount, 7);
    EXPECT_EQ(config.intervalMs, 2500);
    EXPECT_EQ(config.codecFourcc, FOURCC_MJPG);
    EXPECT_EQ(config.codecIndex, 3);
    EXPECT_EQ(config.stopValue, 45);
    EXPECT_EQ(config.stopInSeconds, 1);
    EXPECT_EQ(config.captureMode, 2);

    // The video build sets the video format code but leaves stillFormat at the manager's TIF
    // rather than the panel's JPG. It keeps the manager's manual stop, while the file name still
    // comes from the panel.
    const CaptureConfig video = BuildVideoConfig(Fresh(1, 1), choices, 77);
    EXPECT_EQ(video.format, CAPTURE_FORMAT_VIDEO);
    EXPECT_EQ(video.stillFormat, CAPTURE_FORMAT_TIF);
    EXPECT_EQ(video.manualStop, 1);
    EXPECT_EQ(video.fileName, "Cells");
}

// combinedMeasure becomes 1 only when the box is checked and the preview index equals the capture
// index. So (0,0) and (2,2) give 1, (0,1) and (2,0) give 0, and an unchecked box gives 0 even at
// equal indices.
TEST(CaptureSaveRulesTest, CombinedMeasurementOnlyAtEqualCurrentResolutions)
{
    struct Case
    {
        std::uint8_t preview, capture;
        bool checked;
        int expected;
    };
    for (const Case& c : {Case {0, 0, true, 1}, {2, 2, true, 1}, {0, 1, true, 0}, {2, 0, true, 0},
             {0, 0, false, 0}}) {
        CaptureSaveChoices choices;
        choices.combinedMeasure = c.checked;
        EXPECT_EQ(
            BuildStillConfig(Fresh(c.preview, c.capture), choices, 0, nullptr).combinedMeasure,
            c.expected)
            << int(c.preview) << " " << int(c.capture) << " " << c.checked;
    }
}

// The total is the frame count only for a continuous run without the save dialog; every other case
// counts one file. A worker is needed only when that total exceeds one, so continuous with 1 frame
// gets none.
TEST(CaptureSaveRulesTest, RunTotalAndTheListWorker)
{
    struct Case
    {
        int continuous, useSaveDialog, frameCount;
        int total;
        bool worker;
    };
    for (const Case& c : {Case {1, 0, 5, 5, true}, {1, 0, 1, 1, false}, {1, 1, 5, 1, false},
             {0, 0, 5, 1, false}, {0, 1, 1, 1, false}}) {
        CaptureConfig config;
        config.continuous = c.continuous;
        config.useSaveDialog = c.useSaveDialog;
        config.frameCount = c.frameCount;
        EXPECT_EQ(RunTotal(config), c.total) << c.continuous << c.useSaveDialog << c.frameCount;
        EXPECT_EQ(NeedsListWorker(config), c.worker)
            << c.continuous << c.useSaveDialog << c.frameCount;
    }
}

// A stop by frame count shows "0 / 40" with mark "F" and a limit of 10000. A manual stop or a stop
// in seconds shows "0S" with mark "S" and a limit of 7200.
TEST(CaptureSaveRulesTest, CountTextsUnitMarksAndFolders)
{
    EXPECT_EQ(CountText(0, 5), "0 / 5");
    CaptureConfig config;
    config.stopValue = 40;
    EXPECT_EQ(RecordingStartText(config), "0 / 40");
    EXPECT_STREQ(StopUnitMark(config), "F");
    EXPECT_EQ(StopValueMaximum(config), 10000);
    config.manualStop = 1;
    EXPECT_EQ(RecordingStartText(config), "0S");
    // Manual stop alone already gives "0S"; it is cleared here so the seconds switch is shown to
    // give the same text on its own.
    config.manualStop = 0;
    config.stopInSeconds = 1;
    EXPECT_EQ(RecordingStartText(config), "0S");
    EXPECT_STREQ(StopUnitMark(config), "S");
    EXPECT_EQ(StopValueMaximum(config), 7200);

    // A separator is added only when missing, so the root stays "/" and an already terminated
    // folder is unchanged.
    EXPECT_EQ(FolderWithSeparator("/"), "/");
    EXPECT_EQ(FolderWithSeparator("/data/cells"), "/data/cells/");
    EXPECT_EQ(FolderWithSeparator("/data/cells/"), "/data/cells/");
}

// ---------------------------------------------------------------- progress estimate

ExposureTimingInput Timing(std::uint32_t exposureUs)
{
    // Only the exposure and model code 3 are set, so each case below changes just the fields it
    // names.
    ExposureTimingInput input;
    input.exposureUs = exposureUs;
    input.modelCode = 3;
    return input;
}

// Only a plain decimal from 1 to 20000 is accepted: no sign, no spaces, no trailing letters, and a
// value past the int range is refused rather than wrapped. The restored count is clamped into the
// same range, so 0 and -1 become 1 and 50000 becomes 20000.
TEST(CaptureSaveRulesTest, SequenceFramesOfTheDialogsField)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1},
        {"12", 12},
        {"20000", 20000},
        {"", std::nullopt}, // the emptied field
        {"0", std::nullopt},
        {"20001", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, frames] : cases)
        EXPECT_EQ(SequenceFramesOfField(text), frames) << '"' << text << '"';
    // A refused field shows the count the dialog opened with, within the range.
    EXPECT_EQ(RestoredSequenceFrames(12), 12);
    EXPECT_EQ(RestoredSequenceFrames(0), 1);
    EXPECT_EQ(RestoredSequenceFrames(-1), 1);
    EXPECT_EQ(RestoredSequenceFrames(50000), 20000);
}

// The suggestion joins the folder, adding a separator when it lacks one, with the name and the
// extension of the format entry. Entry 2 gives ".tif"; an empty name becomes "Image" and entry -1
// gives ".bmp".
TEST(CaptureSaveRulesTest, SaveDialogOffersTheSectionsNameAndItsAnswerNamesOneStill)
{
    CaptureSaveChoices choices;
    choices.folder = "/data/run";
    choices.fileName = "cells";
    choices.formatEntry = 2;
    EXPECT_EQ(SuggestedStillPath(choices), "/data/run/cells.tif");
    choices.folder = "/data/run/";
    choices.fileName.clear();
    choices.formatEntry = -1;
    EXPECT_EQ(SuggestedStillPath(choices), "/data/run/Image.bmp");

    // Extensions are matched without regard to case, with ".jpeg" and ".tiff" accepted as well. A
    // bare ".bmp" counts as the whole name and not as an extension. When the current format is the
    // video code, a name without a listed extension falls back to BMP.
    const struct
    {
        const char* path;
        std::uint8_t current;
        StillName named;
    } cases[] = {
        {"/a/cells.jpg", CAPTURE_FORMAT_BMP, {"/a/", "cells", CAPTURE_FORMAT_JPG}},
        {"/a/Cells.TIF", CAPTURE_FORMAT_BMP, {"/a/", "Cells", CAPTURE_FORMAT_TIF}},
        {"/a/stained cells.jpeg", CAPTURE_FORMAT_RAW, {"/a/", "stained cells", CAPTURE_FORMAT_JPG}},
        {"/a/x.tiff", CAPTURE_FORMAT_JPG, {"/a/", "x", CAPTURE_FORMAT_TIF}},
        {"/a/b/y.raw", CAPTURE_FORMAT_JPG, {"/a/b/", "y", CAPTURE_FORMAT_RAW}},
        // No extension of the list: the whole name, in the section's format.
        {"/a/cells", CAPTURE_FORMAT_TIF, {"/a/", "cells", CAPTURE_FORMAT_TIF}},
        {"/a/run.2", CAPTURE_FORMAT_JPG, {"/a/", "run.2", CAPTURE_FORMAT_JPG}},
        {"/a/.bmp", CAPTURE_FORMAT_JPG, {"/a/", ".bmp", CAPTURE_FORMAT_JPG}},
        {"/a/v.avi", CAPTURE_FORMAT_VIDEO, {"/a/", "v.avi", CAPTURE_FORMAT_BMP}},
        {"/cells.bmp", CAPTURE_FORMAT_JPG, {"/", "cells", CAPTURE_FORMAT_BMP}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StillNameOf(c.path, c.current), c.named) << c.path;
}

// Each plan is {steps, periodMs, third flag}; the count follows N = (T + allowance) / 100. In the
// first row the 50 ms exposure is raised to the 200 ms floor, giving (200 + 500) / 100 = 7. The
// third row gives (2000 + 6500) / 100 = 85. In every row whose flag is true, the period equals the
// step count.
TEST(CaptureProgressTimingTest, StartPlanTable)
{
    struct Case
    {
        const char* what;
        ExposureTimingInput input;
        ProgressPlan plan;
    };
    // The input is taken by value, changed by the lambda and returned, so each case starts from
    // its own Timing value.
    auto with = [](ExposureTimingInput input, auto change) {
        change(input);
        return input;
    };
    const Case cases[] = {
        {"50 ms raised to 200, row exposure",
            with(Timing(50000), [](auto& i) { i.exposureInRows = true; }), {7, 7, true}},
        {"row exposure, sensor 15, preview index larger",
            with(Timing(1000000),
                [](auto& i) {
                    i.exposureInRows = true;
                    i.sensorKind = 15;
                    i.previewResolution = 2;
                }),
            // f = trunc(2 x 2.5) = 5; T' = 1000 / 5 = 200; N = (200 + 6500) / 100
            {67, 67, true}},
        {"row exposure, sensor 21, capture index larger by 1",
            with(Timing(1000000),
                [](auto& i) {
                    i.exposureInRows = true;
                    i.sensorKind = 21;
                    i.captureResolution = 1;
                }),
            // f = 2; T' = 2000
            {85, 85, true}},
        {"model 9, equal indices", with(Timing(1000000), [](auto& i) { i.modelCode = 9; }),
            {15, 15, true}},
        {"model 9, indices differ",
            with(Timing(1000000),
                [](auto& i) {
                    i.modelCode = 9;
                    i.captureResolution = 1;
                }),
            {15, 15, true}},
        {"model 7, equal indices", with(Timing(1000000), [](auto& i) { i.modelCode = 7; }),
            {40, 40, true}},
        {"capture flag, indices differ, 100 ms",
            with(Timing(100000),
                [](auto& i) {
                    i.captureFlag = true;
                    i.captureResolution = 1;
                }),
            // T = 200 after the floor
            {72, 100, false}},
        {"indices differ, no flag", with(Timing(1000000), [](auto& i) { i.captureResolution = 1; }),
            {35, 100, false}},
        {"flat field with model 7, indices differ",
            with(Timing(1000000),
                [](auto& i) {
                    i.modelCode = 7;
                    i.flatField = true;
                    i.captureResolution = 1;
                }),
            {80, 100, false}},
        {"Excellent mode with the capture flag",
            with(Timing(1000000),
                [](auto& i) {
                    i.captureFlag = true;
                    i.captureMode = 2;
                }),
            // T = 1000 x 10 + 5000
            {220, 100, false}},
        {"Excellent mode without the flag",
            with(Timing(1000000), [](auto& i) { i.captureMode = 2; }), {15, 15, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanExposure(c.input), c.plan) << c.what;
}

TEST(CaptureProgressTimingTest, NextFramePlanKeepsNoFloorAndNoAllowance)
{
    ExposureTimingInput input = Timing(50000);
    input.exposureInRows = true;
    input.captureFlag = true;
    input.captureMode = 2;
    // (50 + 500) / 100, no 200 ms floor and no Excellent allowance.
    EXPECT_EQ(PlanNextExposure(input), (ProgressPlan {5, 5, true}));
    input.exposureInRows = false;
    input.captureResolution = 1;
    // The capture flag no longer picks the long allowance.
    EXPECT_EQ(PlanNextExposure(input), (ProgressPlan {26, 100, false}));
    input.captureResolution = 0;
    input.exposureUs = 1000;
    // A tiny exposure still takes one step.
    EXPECT_EQ(PlanNextExposure(input), (ProgressPlan {5, 5, true}));
    // The 1 ms exposure with the 500 ms allowance gives (1 + 500) / 100 = 5 steps, and the sensor
    // 15 row-exposure case keeps that count.
    input.sensorKind = 15;
    input.exposureInRows = true;
    input.previewResolution = 2;
    EXPECT_EQ(PlanNextExposure(input).steps, 5);
}

// An interval always counts down in 100 steps of interval / 100 ms, with at least 1 ms, so 50 and
// 0 both give 1 ms periods. Elapsed steps are whole periods capped at the total, for example 509 /
// 10 = 50. A zero period counts elapsed milliseconds as they are. Percentages truncate (3 of 7 is
// 42), and 0 of 0 gives 0.
TEST(CaptureProgressTimingTest, IntervalCountdownAndElapsedSteps)
{
    EXPECT_EQ(PlanInterval(50), (ProgressPlan {100, 1, true}));
    EXPECT_EQ(PlanInterval(1000), (ProgressPlan {100, 10, true}));
    EXPECT_EQ(PlanInterval(0), (ProgressPlan {100, 1, true}));
    // One second counts down in 100 steps of 10 ms, reached at 1000 ms, never beyond.
    EXPECT_EQ(StepsAfter(10, 0, 100), 0);
    EXPECT_EQ(StepsAfter(10, 509, 100), 50);
    EXPECT_EQ(StepsAfter(10, 1000, 100), 100);
    EXPECT_EQ(StepsAfter(10, 5000, 100), 100);
    EXPECT_EQ(StepsAfter(0, 5, 100), 5);
    EXPECT_EQ(PercentOf(7, 7), 100);
    EXPECT_EQ(PercentOf(3, 7), 42);
    EXPECT_EQ(PercentOf(0, 0), 0);
}

// The text is written into the caller's buffer and returned. The indicator limit is the value
// divided by 15 and truncated: 150 gives 10 and 14 gives 0.
TEST(FrameRateBarRulesTest, RateTextAndIndicatorLimit)
{
    char text[32];
    EXPECT_STREQ(FrameRateText(25000, text), "30.0 fps");
    EXPECT_STREQ(FrameRateText(0, text), "0.0 fps");
    EXPECT_EQ(IndicatorLimit(150), 10u);
    EXPECT_EQ(IndicatorLimit(14), 0u);
}

// Model -1 disables play. A stopped camera allows play but not capture. While capturing, the rate
// labels hide and the count field is 1 for stills and 0 for a recording; it is -1 in every state
// without a capture.
TEST(FrameRateBarRulesTest, EnableTable)
{
    struct Case
    {
        const char* what;
        int model;
        bool stopped, capturing, video;
        FrameRateBarState state; // play on, playing, capture on, rate labels, count label
    };
    const Case cases[] = {
        {"no camera", -1, true, false, false, {false, false, false, true, -1}},
        {"stopped", 3, true, false, false, {true, false, false, true, -1}},
        {"idle", 3, false, false, false, {true, true, true, true, -1}},
        {"capturing stills", 3, false, true, false, {true, true, false, false, 1}},
        {"recording", 3, false, true, true, {true, true, false, false, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameRateBarStateFor(c.model, c.stopped, c.capturing, c.video), c.state)
            << c.what;
}

// ---------------------------------------------------------------- the list worker

class QueueWatch
{
public:
    // The queue's callback may run on its worker thread, so the count is written under the mutex
    // before every waiter is woken.
    void Listed(int count)
    {
        std::lock_guard lock(mutex_);
        last_ = count;
        changed_.notify_all();
    }
    // The predicate is checked again after every wakeup and returns at once if the count already
    // arrived. There is no timeout, so a count that is never reached hangs the test.
    void WaitFor(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return last_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Starts at 0, so a wait for 0 returns immediately.
    int last_ = 0;
};

// Names are handed to the callback in the order appended. After Stop, TakeListed gives them back
// once and leaves the list empty.
TEST(CaptureFileQueueTest, HandsEveryNameOverInOrderAndEndsAtTheTotal)
{
    QueueWatch watch;
    CaptureFileQueue queue([&](int count) { watch.Listed(count); });
    queue.Start(3);
    EXPECT_TRUE(queue.IsRunning());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        queue.Append(name);
    watch.WaitFor(3);
    queue.Stop();
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(queue.TakeListed(), (std::vector<std::string> {"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(queue.TakeListed().empty());
}

// RequestStop ends a run before its total is reached, and IsRunning turns false at once, unlike
// Stop, which is used below after the total is listed.
TEST(CaptureFileQueueTest, AStoppedWorkerListsNothingMoreAndANewRunStartsClean)
{
    QueueWatch watch;
    CaptureFileQueue queue([&](int count) { watch.Listed(count); });
    queue.Start(5);
    queue.Append("a.jpg");
    watch.WaitFor(1);
    // An aborted run: the worker waits for files that never come until told to stop.
    EXPECT_TRUE(queue.IsRunning());
    queue.RequestStop();
    EXPECT_FALSE(queue.IsRunning());
    // This name arrives after the stop request and must not carry over into the next run.
    queue.Append("late.jpg");
    // Start also clears what the stopped run listed, so a.jpg is not returned later.
    queue.Start(2);
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_TRUE(queue.TakeListed().empty());
    queue.Append("x.jpg");
    queue.Append("y.jpg");
    watch.WaitFor(2);
    queue.Stop();
    // Only the second run's two names come back.
    EXPECT_EQ(queue.TakeListed(), (std::vector<std::string> {"x.jpg", "y.jpg"}));
}

// The worker still waits for 99 more files when the queue leaves scope. Destruction must stop and
// join it, so no callback can run after `listed` is read below.
TEST(CaptureFileQueueTest, DestroyingTheQueueMidRunJoinsItsWorker)
{
    std::atomic<int> listed {0};
    {
        CaptureFileQueue queue([&](int count) { listed = count; });
        queue.Start(100);
        queue.Append("a.jpg");
    }
    // At most one: a.jpg may or may not have been listed before the queue was destroyed.
    EXPECT_LE(listed.load(), 1);
}

} // namespace
