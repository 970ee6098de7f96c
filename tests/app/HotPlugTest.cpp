// The hot-plug listener: simulated plugs and system events take the same road to the frame,
// the built-in models post only while no camera is counted, and repeats are dropped.
#include "app/CameraListener.h"

#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with no simulated camera and the listener registered on frame_, which records
// every message posted to its handle.
class HotPlugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VlxSimReset({"none", false, true, {}});
        listener_.RegisterCameraListen(frame_.GetSafeHwnd());
    }
    void TearDown() override
    {
        listener_.UnregisterCameraListen();
        VlxSimReset({"", false, true, {}});
    }

    // Pumping first lets the queued posts reach frame_; clearing afterwards means each call
    // returns only what arrived since the previous one.
    std::vector<RecordedMessage> Delivered()
    {
        Pump();
        auto messages = frame_.messages;
        frame_.messages.clear();
        return messages;
    }

    // The lParam values tell a device the manager took from a built-in model code, and kNone is
    // the wParam for a device the manager does not know.
    static constexpr LPARAM kTaken = 1;
    static constexpr LPARAM kBuiltin = 0;
    static constexpr WPARAM kNone = WPARAM(-1);

    RecordingParent frame_;
    CCameraListener listener_ {false};
};

// The simulated plug goes through the listener as a system change would, and the listener has the
// manager take the device, so the count reads 1 afterwards.
TEST_F(HotPlugTest, SimulatedCamerasArriveAndLeaveThroughTheListener)
{
    const std::string colour = VlxSimPlugCamera("colour");
    // rfind from position 0 only matches at the start, so this checks that the path begins with
    // the marker.
    EXPECT_EQ(colour.rfind("USB#VID_F0E2&PID_", 0), 0u) << colour;
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_ARRIVED, 0, kTaken}}));
    int count = 0;
    VlxGetCameraCount(&count);
    EXPECT_EQ(count, 1) << "the manager took the camera on the listener's asking";

    const std::string mono = VlxSimPlugCamera("mono");
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_ARRIVED, 1, kTaken}}));

    // Removals say which camera left: the one in use (the first plugged in here) or another.
    VlxSimUnplugCamera(mono);
    // The second camera, not the one in use, is reported with 0 here; colour's removal further
    // down is reported with 1.
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_REMOVED, 0, kTaken}}));
    // Not a device the manager knows: it says so with -1.
    VlxSimUnplugCamera(mono);
    // The repeated unplug and this direct call together deliver a single removal, carrying kNone
    // since the manager no longer lists mono.
    listener_.OnCameraDeviceChange(false, mono);
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_REMOVED, kNone, kTaken}}));
    VlxSimUnplugCamera(colour);
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_REMOVED, 1, kTaken}}));
}

// While no camera is counted, a marked path posts its model code in the wParam with kBuiltin: 10
// for the first path and 17 for the second.
TEST_F(HotPlugTest, BuiltinModelsPostTheirCodeOnlyWhileNoCameraIsCounted)
{
    // Lower-case markers are read as well.
    listener_.OnCameraDeviceChange(true, "usb#vid_f0e1&pid_c00a#7&1a2b");
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_ARRIVED, 10, kBuiltin}}));
    listener_.OnCameraDeviceChange(false, "USB#VID_F0E1&PID_C011#x");
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_REMOVED, 17, kBuiltin}}));

    // With colour counted, the same marked arrival and removal post nothing.
    VlxSimPlugCamera("colour");
    Delivered();
    listener_.OnCameraDeviceChange(true, "USB#VID_F0E1&PID_C00A#y");
    listener_.OnCameraDeviceChange(false, "USB#VID_F0E1&PID_C00A#y");
    EXPECT_TRUE(Delivered().empty());

    // Paths without markers, or too short to hold them, go to the manager, which declines.
    listener_.OnCameraDeviceChange(true, "ABC");
    listener_.OnCameraDeviceChange(true, "");
    EXPECT_EQ(Delivered(),
        (std::vector<RecordedMessage> {
            {WM_CAMERA_ARRIVED, kNone, kTaken}, {WM_CAMERA_ARRIVED, kNone, kTaken}}));
}

TEST_F(HotPlugTest, OneSystemPlugOfACameraPostsOnce)
{
    const shell::UdevEvent video {"add", "video4linux", "",
        "/devices/pci0000:00/usb1/1-4/1-4:1.0/video4linux/video0", "f0e1", "c005", "", ""};
    const shell::UdevEvent usb {"add", "usb", "usb_device", "/devices/pci0000:00/usb1/1-4", "f0e1",
        "c005", "f0e1/c005/100", ":0e0100:0e0200:"};
    // The usb_device event and the video4linux event of one plug arrive in turn, yet only one
    // arrival is delivered.
    listener_.OnSystemEvent(usb);
    listener_.OnSystemEvent(video);
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_ARRIVED, 5, kBuiltin}}));

    // Same bus position and vendor, but another model and interface list.
    shell::UdevEvent mouse = usb;
    mouse.modelId = "c077";
    mouse.usbInterfaces = ":030102:";
    listener_.OnSystemEvent(mouse);
    EXPECT_TRUE(Delivered().empty()) << "only cameras count";

    // The removal also comes as two events, the video one first, and again makes one message.
    shell::UdevEvent gone = video;
    gone.action = "remove";
    listener_.OnSystemEvent(gone);
    gone.subsystem = "usb";
    gone.devtype = "usb_device";
    gone.devpath = usb.devpath;
    gone.usbInterfaces = usb.usbInterfaces;
    listener_.OnSystemEvent(gone);
    EXPECT_EQ(Delivered(), (std::vector<RecordedMessage> {{WM_CAMERA_REMOVED, 5, kBuiltin}}));
}

TEST_F(HotPlugTest, AfterUnregisteringSimulatedPlugsReachNobody)
{
    // Once unregistered, a simulated plug posts nothing to frame_.
    listener_.UnregisterCameraListen();
    VlxSimPlugCamera("colour");
    EXPECT_TRUE(Delivered().empty());
}

} // namespace
