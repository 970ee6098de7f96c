// What the Capture page does with the camera manager's capture notices, decided on plain
// values: WM_CAPTURE_SAVED (a file saved, a recording or a run ended), WM_CAPTURE_COUNT
// (the count text) and WM_CAPTURE_FAILED (which message tells of a failure).
#pragma once

#include "platform/cameramgr/CameraRecords.h"

#include <cstdint>
#include <string>

namespace camera {

// lParam of WM_CAPTURE_SAVED.
inline constexpr std::intptr_t kSavedRecordingEnded = 1;
inline constexpr std::intptr_t kSavedLastOfRun = 0;
inline constexpr std::intptr_t kSavedRunAborted = -1;

struct CaptureSavedInput
{
    std::intptr_t state = kSavedLastOfRun; // lParam
    bool workerRunning = false; // the capture panel's list worker
    bool continuous = false; // the manager's stored configuration
    bool nameFound = false; // the manager knows a file for the notice's index
};

struct CaptureSavedActions
{
    bool recordingEnded = false; // release the recording, Video and Capture buttons back
    bool queueName = false; // hand the name to the list worker
    bool listName = false; // into the thumbnail list, then refresh the strip
    bool postStep = false; // WM_PROGRESS_STEP to the progress panel
    bool stopWorker = false; // the worker waits for files that will never come
    bool endRun = false; // progress end, frame-rate bar back, buttons back
    bool videoIdle = false; // the Video button back to its idle look
    friend bool operator==(const CaptureSavedActions&, const CaptureSavedActions&) = default;
};

// A file goes to the worker while it lists a continuous run, else straight into the list.
// The end of a recording lists its file but steps no progress panel (none runs for a
// recording). The last file of a run ends it here unless the worker lists the run, which
// then ends it itself; an abort (-1) ends the run here in every case, since the worker
// would otherwise wait for the rest of a sequence that will never be saved.
CaptureSavedActions RouteCaptureSaved(const CaptureSavedInput& input);

struct CaptureCountInput
{
    std::uintptr_t framesDoneMinusOne = 0; // wParam
    bool video = false; // format is the video code
    bool stopInSeconds = false;
    bool manualStop = false;
    int stopValue = 0; // a video's frames (or seconds)
    int frameCount = 0; // a sequence's stills
};

struct CaptureCountText
{
    int counter = 0; // the capture panel's frame counter
    std::string text;
    friend bool operator==(const CaptureCountText&, const CaptureCountText&) = default;
};

// "%dS" with wParam for a video that stops by time or by hand, else "%d / %d" with the
// counter (wParam + 1) and the total.
CaptureCountText MakeCaptureCountText(const CaptureCountInput& input);

// The message that tells the user of a capture failure; every one names the file and the
// system's reason.
enum class CaptureFailureText
{
    StillLost, // a single picture
    SequenceStopped, // a sequence, with the pictures saved before it and the run's total
    RecordingLost, // no frame of the recording could be kept
    RecordingCutShort, // the recording was kept with the frames it had
};

CaptureFailureText TextForCaptureFailure(const CaptureFailure& failure);

} // namespace camera
