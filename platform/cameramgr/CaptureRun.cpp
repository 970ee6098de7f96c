// The course of a capture run: stills and sequences, recordings stopped by frames, by
// seconds or by hand, and runs cut short.
#include "platform/cameramgr/CaptureRun.h"

#include <algorithm>

CaptureRun::CaptureRun(const CaptureConfig& config, std::uint64_t startMs)
    : startMs_(startMs)
    , nextShotMs_(startMs)
{
    if (config.format == CAPTURE_FORMAT_VIDEO) {
        kind_ = config.manualStop  ? Kind::VideoByHand
            : config.stopInSeconds ? Kind::VideoBySeconds
                                   : Kind::VideoByFrames;
        // Two hours, or ten thousand frames.
        stopValue_ = std::clamp(config.stopValue, 1, config.stopInSeconds ? 7200 : 10000);
    }
    // A typed file name makes one picture of any run.
    if (!IsVideo() && config.continuous && !config.useSaveDialog)
        total_ = std::clamp(config.frameCount, 1, 20000);
    intervalMs_ = std::uint32_t(std::clamp(config.intervalMs, 1, 3600000));
}

CaptureRun::Work CaptureRun::WorkFor(std::uint64_t now) const
{
    if (ended_)
        return Work::None;
    if (IsVideo())
        return Work::VideoFrame;
    return now >= nextShotMs_ ? Work::Still : Work::None;
}

CaptureRun::Step CaptureRun::End(std::optional<int> index, std::int64_t state)
{
    ended_ = true;
    Step step;
    step.ended = true;
    step.notices.push_back({CaptureNotice::Kind::Saved, index ? *index : -1, state});
    return step;
}

CaptureRun::Step CaptureRun::Cancel()
{
    if (IsVideo()) {
        Step step;
        step.finishVideo = true;
        return step;
    }
    return End(std::nullopt, kNoFile);
}

CaptureRun::Step CaptureRun::StillWritten(std::optional<int> index, std::uint64_t now)
{
    if (!index)
        return End(std::nullopt, kNoFile);
    ++filesDone_;
    const CaptureNotice count {CaptureNotice::Kind::Count, filesDone_ - 1, 0};
    if (filesDone_ >= total_) {
        Step step = End(index, kLastFile);
        step.notices.insert(step.notices.begin(), count);
        return step;
    }
    // A late step does not make the next shots come in a burst to catch up.
    nextShotMs_ = std::max(nextShotMs_ + intervalMs_, now);
    Step step;
    step.notices = {count, {CaptureNotice::Kind::Saved, *index, kMoreFilesFollow}};
    return step;
}

CaptureRun::Step CaptureRun::FrameRecorded(
    FrameResult result, int framesInFile, std::uint64_t now, bool stopRequested)
{
    if (result == FrameResult::Failed)
        return End(std::nullopt, kNoFile);
    Step step;
    const int elapsed = int((now - startMs_) / 1000);
    // By frames the page counts frames; otherwise seconds, once per second.
    if (kind_ == Kind::VideoByFrames) {
        step.notices.push_back({CaptureNotice::Kind::Count, std::max(0, framesInFile - 1), 0});
    } else if (elapsed != lastSecond_) {
        lastSecond_ = elapsed;
        step.notices.push_back({CaptureNotice::Kind::Count, elapsed, 0});
    }
    const bool reached = (kind_ == Kind::VideoByFrames && framesInFile >= stopValue_)
        || (kind_ == Kind::VideoBySeconds && elapsed >= stopValue_);
    step.finishVideo = reached || stopRequested || result != FrameResult::Added;
    return step;
}

CaptureRun::Step CaptureRun::VideoFinished(std::optional<int> index)
{
    return index ? End(index, kRecordingSaved) : End(std::nullopt, kNoFile);
}
