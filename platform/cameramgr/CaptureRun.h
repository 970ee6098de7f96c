// The course of one capture run, without files, clocks or threads: given the time, a stop
// request and what became of the last file, which file to write next and which notices the
// capture page gets (Qt-free).
#pragma once

#include "platform/cameramgr/CameraRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

// A notice for the run's window, to be posted in order: Count is WM_CAPTURE_COUNT with
// `value` as wParam; Saved is WM_CAPTURE_SAVED with the saved file's index (-1: none) as
// wParam and `state` as lParam.
struct CaptureNotice
{
    enum class Kind
    {
        Count,
        Saved
    };
    Kind kind = Kind::Count;
    std::int64_t value = 0;
    std::int64_t state = 0;
    friend bool operator==(const CaptureNotice&, const CaptureNotice&) = default;
};

class CaptureRun
{
public:
    // States of a Saved notice. A file of a sequence with more to come is any value but
    // the other three, which end the run.
    static constexpr std::int64_t kMoreFilesFollow = 2;
    static constexpr std::int64_t kRecordingSaved = 1;
    static constexpr std::int64_t kLastFile = 0;
    static constexpr std::int64_t kNoFile = -1;

    enum class Kind
    {
        Stills, // one picture, or a sequence at an interval
        VideoByFrames,
        VideoBySeconds,
        VideoByHand,
    };
    // What the frame produced at a time is for.
    enum class Work
    {
        None,
        Still,
        VideoFrame,
    };
    // What became of a frame offered to the recording.
    enum class FrameResult
    {
        Added,
        Failed, // the file could not be started: the recording is lost
        WriteFailed, // the file refused it (a full disk): the recording ends with its frames
        FileFull, // at the size an AVI file can address: the recording ends with its frames
        SizeChanged, // the resolution changed: the recording ends with its frames
    };
    struct Step
    {
        std::vector<CaptureNotice> notices;
        // Close the recording under its name and tell VideoFinished what became of it.
        bool finishVideo = false;
        // The run is over once these notices are posted.
        bool ended = false;
    };

    // The run a configuration asks for, starting at `startMs`: counts, intervals and stop
    // values clamped to what the capture page offers.
    CaptureRun(const CaptureConfig& config, std::uint64_t startMs);

    Kind GetKind() const { return kind_; }
    bool IsVideo() const { return kind_ != Kind::Stills; }
    int Files() const { return total_; }
    // Stills saved so far.
    int FilesDone() const { return filesDone_; }
    int StopValue() const { return stopValue_; }

    Work WorkFor(std::uint64_t now) const;
    // The run ends before its time: aborted, or its camera stopped or left. A recording
    // keeps the frames it has; a sequence ends without a further file.
    Step Cancel();
    // A still was saved as file `index`, or could not be saved (no index).
    Step StillWritten(std::optional<int> index, std::uint64_t now);
    // A frame was offered to the recording, which holds `framesInFile` frames after it.
    // `stopRequested`: the user asked the recording to stop.
    Step FrameRecorded(FrameResult result, int framesInFile, std::uint64_t now, bool stopRequested);
    // The recording was closed as saved file `index`, or had nothing worth keeping.
    Step VideoFinished(std::optional<int> index);

private:
    Step End(std::optional<int> index, std::int64_t state);

    Kind kind_ = Kind::Stills;
    int total_ = 1;
    std::uint32_t intervalMs_ = 1000;
    int stopValue_ = 1;
    std::uint64_t startMs_ = 0;
    std::uint64_t nextShotMs_ = 0;
    int filesDone_ = 0;
    int lastSecond_ = -1;
    bool ended_ = false;
};
