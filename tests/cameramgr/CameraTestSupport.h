// Helpers of the camera manager tests: a window that records the manager's notices, a
// frame sink that counts, and a temporary capture folder.
#pragma once

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageWindow.h"

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

struct Notice
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Records every manager notice it receives, in order.
class NoticeWindow : public MessageWindow
{
public:
    NoticeWindow();
    std::vector<Notice> notices;
    std::vector<Notice> Of(UINT message) const;
    void Clear() { notices.clear(); }
};

// Delivers the messages posted so far.
void DeliverPosted();

class CountingSink : public CameraFrameSink
{
public:
    void FrameArrived() override { ++frames; }
    std::atomic<int> frames {0};
};

// A capture configuration writing into `folder`.
CaptureConfig MakeConfig(const std::string& folder, HWND notify, std::uint8_t format);

// Regular files of a folder (temporary files included), by name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// Starts a deterministic manager with these models and the first camera running.
void StartDeterministic(const std::string& cameras, CameraFrameSink* sink, HWND notify);
