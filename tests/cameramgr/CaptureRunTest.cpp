// The course of capture runs, stepped as the frame thread steps them (a frame every
// 20 ms): which files are written and which notices the capture page gets, for every
// kind of run and every way one ends.
#include "platform/cameramgr/CaptureRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

namespace {

using Result = CaptureRun::FrameResult;

// The expected count notice; its state is 0.
CaptureNotice Count(std::int64_t value)
{
    return {CaptureNotice::Kind::Count, value, 0};
}
// The expected saved-file notice, with the file's index and the run's state.
CaptureNotice Saved(std::int64_t index, std::int64_t state)
{
    return {CaptureNotice::Kind::Saved, index, state};
}

// Events that disturb a played run. The defaults, -1 and empty maps, describe a run that goes as
// planned.
struct Script
{
    // The run is cut short (aborted, its camera stopped or unplugged) at this time.
    int cancelAtMs = -1;
    // The user stops the recording from this time on.
    int stopAtMs = -1;
    // What the files do at a given still or recorded frame (counted from 0); they take
    // every other one.
    std::map<int, bool> stillFails;
    // Results for recorded frames keyed by offer number; a frame not listed is Added.
    std::map<int, Result> frameResults;
};

// Each builder sets one event and leaves the rest at their defaults.
Script CancelAt(int ms)
{
    Script s;
    s.cancelAtMs = ms;
    return s;
}
Script StopAt(int ms)
{
    Script s;
    s.stopAtMs = ms;
    return s;
}
Script StillFails(int still)
{
    Script s;
    s.stillFails[still] = true;
    return s;
}
Script FrameGives(int frame, Result result)
{
    Script s;
    s.frameResults[frame] = result;
    return s;
}

// Steps a run at a frame every 20 ms, as the manager does, until it ends (or 20 s pass).
std::vector<CaptureNotice> Play(const CaptureConfig& config, const Script& script)
{
    // The second argument is the start time in milliseconds, matching the loop's clock, which
    // starts at 0.
    CaptureRun run(config, 0);
    std::vector<CaptureNotice> notices;
    int nextIndex = 0; // the index the next saved file gets
    int stills = 0;
    int offered = 0; // frames offered to the recording
    int framesInFile = 0;
    // take collects a step's notices and reports whether the run has ended.
    const auto take = [&](const CaptureRun::Step& step) {
        notices.insert(notices.end(), step.notices.begin(), step.notices.end());
        return step.ended;
    };
    // finish closes the recording. A file with at least one frame gets the next index; an empty
    // one passes nullopt, which yields Saved(-1, kNoFile).
    const auto finish = [&] {
        return take(
            run.VideoFinished(framesInFile > 0 ? std::optional(nextIndex++) : std::nullopt));
    };
    for (int now = 0; now < 20000; now += 20) {
        // At the first step at or past the cancel time the run is cancelled. It must end at once
        // or once its recording is finished; anything else is recorded as a failure.
        if (script.cancelAtMs >= 0 && now >= script.cancelAtMs) {
            const CaptureRun::Step step = run.Cancel();
            if (take(step) || (step.finishVideo && finish()))
                break;
            ADD_FAILURE() << "a cancelled run goes on";
            break;
        }
        switch (run.WorkFor(std::uint64_t(now))) {
        case CaptureRun::Work::None:
            break;
        case CaptureRun::Work::Still: {
            // stills counts attempts so that StillFails can name the n-th one. A failing still
            // passes nullopt in place of an index.
            const bool fails = script.stillFails.count(stills++) > 0;
            if (take(run.StillWritten(fails ? std::nullopt : std::optional(nextIndex++), now)))
                return notices;
            break;
        }
        case CaptureRun::Work::VideoFrame: {
            // offered counts every frame given to the recording, including those not Added, so
            // framesInFile can lag behind it.
            const auto special = script.frameResults.find(offered++);
            const Result result
                = special == script.frameResults.end() ? Result::Added : special->second;
            if (result == Result::Added)
                ++framesInFile;
            // From the stop time on, every frame carries the stop request until the run ends.
            const bool stop = script.stopAtMs >= 0 && now >= script.stopAtMs;
            const CaptureRun::Step step = run.FrameRecorded(result, framesInFile, now, stop);
            if (take(step) || (step.finishVideo && finish()))
                return notices;
            break;
        }
        }
    }
    return notices;
}

CaptureConfig Still(std::uint8_t format = CAPTURE_FORMAT_JPG)
{
    CaptureConfig c;
    c.format = format;
    return c;
}
CaptureConfig Sequence(int files, int intervalMs)
{
    CaptureConfig c = Still();
    c.continuous = 1;
    c.frameCount = files;
    c.intervalMs = intervalMs;
    return c;
}
CaptureConfig Video(int stopValue, bool inSeconds, bool byHand)
{
    CaptureConfig c = Still(CAPTURE_FORMAT_VIDEO);
    c.stopValue = stopValue;
    c.stopInSeconds = inSeconds ? 1 : 0;
    c.manualStop = byHand ? 1 : 0;
    return c;
}

} // namespace

// Lets gtest print notices as Count(value) or Saved(index, state) when the vectors differ.
void PrintTo(const CaptureNotice& n, std::ostream* out)
{
    *out << (n.kind == CaptureNotice::Kind::Count ? "Count(" : "Saved(") << n.value;
    if (n.kind == CaptureNotice::Kind::Saved)
        *out << ", " << n.state;
    *out << ")";
}

TEST(CaptureRun, NoticesForEveryKindOfRunAndEveryEnd)
{
    constexpr auto kMore = CaptureRun::kMoreFilesFollow;
    constexpr auto kLast = CaptureRun::kLastFile;
    constexpr auto kVideo = CaptureRun::kRecordingSaved;
    constexpr auto kNone = CaptureRun::kNoFile;
    const auto typedName = [] {
        CaptureConfig c = Sequence(3, 100);
        c.useSaveDialog = 1;
        return c;
    };
    // Worked timings follow. A cancel at 250 acts at 260, the first 20 ms step past it, after
    // stills at 0, 100 and 200 or frames at 0 up to 240. A cancel at 50 acts at 60, after frames
    // at 0, 20 and 40, hence counts 0 to 2. A stop by hand at 2500 ms counts seconds 0, 1 and 2
    // although the stop value is 1.
    const struct
    {
        const char* name;
        CaptureConfig config;
        Script script;
        std::vector<CaptureNotice> notices;
    } cases[] = {
        {"still", Still(), {}, {Count(0), Saved(0, kLast)}},
        {"still that cannot be written", Still(), StillFails(0), {Saved(-1, kNone)}},
        {"sequence of 3", Sequence(3, 100), {},
            {Count(0), Saved(0, kMore), Count(1), Saved(1, kMore), Count(2), Saved(2, kLast)}},
        {"sequence of none is one picture", Sequence(0, 100), {}, {Count(0), Saved(0, kLast)}},
        {"a typed name makes one picture", typedName(), {}, {Count(0), Saved(0, kLast)}},
        {"sequence whose second file fails", Sequence(3, 100), StillFails(1),
            {Count(0), Saved(0, kMore), Saved(-1, kNone)}},
        {"sequence aborted or unplugged after three files", Sequence(5, 100), CancelAt(250),
            {Count(0), Saved(0, kMore), Count(1), Saved(1, kMore), Count(2), Saved(2, kMore),
                Saved(-1, kNone)}},
        {"video by frames", Video(4, false, false), {},
            {Count(0), Count(1), Count(2), Count(3), Saved(0, kVideo)}},
        {"video by frames of none is one frame", Video(0, false, false), {},
            {Count(0), Saved(0, kVideo)}},
        {"video by seconds", Video(2, true, false), {},
            {Count(0), Count(1), Count(2), Saved(0, kVideo)}},
        {"video by hand: only the hand stops it", Video(1, true, true), StopAt(2500),
            {Count(0), Count(1), Count(2), Saved(0, kVideo)}},
        {"video by hand without seconds still counts seconds", Video(3, false, true), StopAt(1500),
            {Count(0), Count(1), Saved(0, kVideo)}},
        {"recording aborted or unplugged keeps its frames", Video(100, false, false), CancelAt(50),
            {Count(0), Count(1), Count(2), Saved(0, kVideo)}},
        {"recording aborted before its first frame keeps nothing", Video(100, false, true),
            CancelAt(0), {Saved(-1, kNone)}},
        {"recording that fills its file keeps it", Video(100, false, false),
            FrameGives(2, Result::FileFull), {Count(0), Count(1), Count(1), Saved(0, kVideo)}},
        {"resolution change ends a recording with its frames", Video(100, true, true),
            FrameGives(60, Result::SizeChanged), {Count(0), Count(1), Saved(0, kVideo)}},
        {"recording whose file fails is lost", Video(100, false, false),
            FrameGives(1, Result::Failed), {Count(0), Saved(-1, kNone)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Play(c.config, c.script), c.notices);
    }
}

TEST(CaptureRun, StillsAreDueAtTheIntervalAndClampedToThePagesRange)
{
    // Stills are due from the start time at the interval: the first at 1000, none at 1099, the
    // next at 1100.
    CaptureRun run(Sequence(4, 100), 1000);
    EXPECT_EQ(run.WorkFor(1000), CaptureRun::Work::Still);
    run.StillWritten(0, 1000);
    EXPECT_EQ(run.WorkFor(1099), CaptureRun::Work::None);
    EXPECT_EQ(run.WorkFor(1100), CaptureRun::Work::Still);
    // A step that came late is not followed by a burst of shots to catch up.
    run.StillWritten(1, 1750);
    run.StillWritten(2, 1760);
    EXPECT_EQ(run.WorkFor(1780), CaptureRun::Work::None);
    // After the late stills at 1750 and 1760, the next is due 100 ms after 1760, so 1780 gives
    // nothing and 1860 gives the fourth.
    EXPECT_EQ(run.WorkFor(1860), CaptureRun::Work::Still);
    run.StillWritten(3, 1860);
    EXPECT_EQ(run.WorkFor(99999), CaptureRun::Work::None); // the run is over

    const struct
    {
        CaptureConfig config;
        int files;
        int stopValue;
    } cases[] = {
        {Sequence(99999, 1), 20000, 1},
        {Video(99999, false, false), 1, 10000},
        {Video(99999, true, false), 1, 7200},
        {Video(-5, true, false), 1, 1},
    };
    // The run clamps the configuration. Files are capped at 20000, a frame stop value at 10000, a
    // seconds stop value at 7200, and a negative value becomes 1. Each video case here counts one
    // file.
    for (const auto& c : cases) {
        const CaptureRun clamped(c.config, 0);
        EXPECT_EQ(clamped.Files(), c.files);
        EXPECT_EQ(clamped.StopValue(), c.stopValue);
    }
}
