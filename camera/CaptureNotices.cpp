// The capture notices' routing and count text.
#include "camera/CaptureNotices.h"

#include <cstdio>

namespace camera {

// Each flag is worked out from the lParam state alone. For the last file of a run (0), with the
// worker listing a continuous run and the name found: queueName, videoIdle. Everything else stays
// false, since the worker ends that run itself. For an abort (-1) with the worker running:
// stopWorker, endRun, videoIdle.
CaptureSavedActions RouteCaptureSaved(const CaptureSavedInput& input)
{
    CaptureSavedActions actions;
    const std::intptr_t state = input.state;
    actions.recordingEnded = state == kSavedRecordingEnded;
    // An abort reports no saved file to route, so the name and step flags all stay false.
    if (state != kSavedRunAborted) {
        const bool toWorker = input.workerRunning && input.continuous;
        actions.queueName = toWorker && input.nameFound;
        actions.listName = !toWorker && input.nameFound;
        actions.postStep = !toWorker && state != kSavedRecordingEnded;
    }
    if (state == kSavedLastOfRun || state == kSavedRunAborted) {
        actions.stopWorker = input.workerRunning && state == kSavedRunAborted;
        actions.endRun = !input.workerRunning || state == kSavedRunAborted;
        actions.videoIdle = true;
    }
    // A finished recording returns the Video button to idle even though it is neither a last file
    // nor an abort.
    if (actions.recordingEnded)
        actions.videoIdle = true;
    return actions;
}

// For wParam 4, a video that stops at 100 frames reads counter 5 and "5 / 100". If it stops by
// seconds or by hand, the text is "4S".
CaptureCountText MakeCaptureCountText(const CaptureCountInput& input)
{
    const int done = int(input.framesDoneMinusOne);
    CaptureCountText result;
    result.counter = done + 1;
    // 64 characters hold two ints with their separator at any int value.
    char text[64];
    if (input.video && (input.stopInSeconds || input.manualStop))
        std::snprintf(text, sizeof text, "%dS", done);
    else
        std::snprintf(text, sizeof text, "%d / %d", result.counter,
            input.video ? input.stopValue : input.frameCount);
    result.text = text;
    return result;
}

CaptureFailureText TextForCaptureFailure(const CaptureFailure& failure)
{
    if (failure.recording != 0)
        return failure.framesKept > 0 ? CaptureFailureText::RecordingCutShort
                                      : CaptureFailureText::RecordingLost;
    return failure.filesWanted > 1 ? CaptureFailureText::SequenceStopped
                                   : CaptureFailureText::StillLost;
}

} // namespace camera
