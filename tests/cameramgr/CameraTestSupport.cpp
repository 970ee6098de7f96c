// Helpers of the camera manager tests.
#include "CameraTestSupport.h"

#include "platform/cameramgr/CameraMessages.h"

#include <QCoreApplication>

#include <algorithm>

// Registers one handler per manager message. Each handler appends the message with its wParam and
// lParam and returns 0, so notices keeps the order of arrival.
NoticeWindow::NoticeWindow()
{
    for (UINT message : {WM_CAMERA_FRAME, WM_TEMPERATURE_CHANGED, WM_CAPTURE_SAVED,
             WM_CAPTURE_COUNT, WM_CAPTURE_FAILED})
        OnMessage(message, [this, message](WPARAM w, LPARAM l) {
            notices.push_back({message, w, l});
            return LRESULT(0);
        });
}

// Copies out the recorded notices of one message kind, in arrival order.
std::vector<Notice> NoticeWindow::Of(UINT message) const
{
    std::vector<Notice> out;
    std::copy_if(notices.begin(), notices.end(), std::back_inserter(out),
        [&](const Notice& n) { return n.message == message; });
    return out;
}

void DeliverPosted()
{
    // Dispatches the posted events, then any other events pending in this thread's queue.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

CaptureConfig MakeConfig(const std::string& folder, HWND notify, std::uint8_t format)
{
    CaptureConfig config;
    config.folder = folder;
    config.fileName = "Cells";
    config.format = format;
    // A video capture still needs a still format and takes JPG for it; any other format serves for
    // both.
    config.stillFormat = format == CAPTURE_FORMAT_VIDEO ? CAPTURE_FORMAT_JPG : format;
    config.notifyWnd = notify;
    config.startFlag = 1;
    return config;
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error_code, a missing or unreadable folder gives an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void StartDeterministic(const std::string& cameras, CameraFrameSink* sink, HWND notify)
{
    VlxSimReset({cameras, false, true, {}});
    VlxCameraInit(0, sink, notify, 1);
}
