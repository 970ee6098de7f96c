// Shared pieces of the camera device tests: a capture link that hands out prepared
// frames and a camera on the simulated bridge with a virtual clock.
#pragma once

#include "SensorLog.h"

#include "Ostrelin.h"
#include "device/CaptureLink.h"

#include "driver/platform/SimulatedBridgeChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace device_test {

// A capture link that records what the device asks of it and hands out the frame it
// was given (BGR, bottom row first), once per frame.
class FakeCaptureLink : public ostrelin::CaptureLink
{
public:
    int StartCapture() override
    {
        ++starts;
        return 0;
    }
    void StopCapture() override { ++stops; }
    void SetCaptureSize(int width, int height) override { sizes.emplace_back(width, height); }
    void SetCaptureOwnerWindow(HdWindowHandle owner) override { this->owner = owner; }
    bool GrabFrame(std::span<std::uint8_t> destination) override
    {
        if (!frameReady || frame.size() > destination.size())
            return false;
        std::copy(frame.begin(), frame.end(), destination.begin());
        frameReady = false;
        return true;
    }

    void Deliver(std::vector<std::uint8_t> bytes)
    {
        frame = std::move(bytes);
        frameReady = true;
    }

    int starts = 0;
    int stops = 0;
    std::vector<std::pair<int, int>> sizes;
    HdWindowHandle owner = 0;
    std::vector<std::uint8_t> frame;
    bool frameReady = false;
};

} // namespace device_test

#include "bridge/BridgeConnection.h"
#include "device/HdCamera.h"
#include "imagefile/ImageWriterRegistry.h"

#include "driver/platform/LockClock.h"
#include "driver/platform/SimulatedDeviceRegistry.h"

#include <memory>

namespace device_test {

// A camera on the process's bridge, reached over a simulated HID bridge chip, with a
// virtual clock so its mandated waits take no time and can be read off.
class CameraTest : public ::testing::Test
{
public:
    static constexpr const char* kBridgePath = "usb/device-test";
    static constexpr const char* kDevicePath
        = "\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#7&1C0FFEE&0&0000#{65E8773D-8F56-11D0-A3B9-"
          "00A0C9223196}\\GLOBAL";

    void SetUp() override
    {
        UsePrivateLockFolder();
        // The device manager registers the writers before any camera exists.
        ostrelin::RegisterImageWriters();
        ostrelin::platform::SimulatedDeviceRegistry::System().AddBridgeCamera(kBridgePath,
            "Sorrelwick HD", chip,
            {.hid = true, .extensionUnit = false, .ksRouteA = false, .ksRouteB = false});
        camera.Open(kDevicePath);
        ASSERT_EQ(ostrelin::BridgeConnection::Process().Kind(), ostrelin::BridgeTransportKind::Hid);
        chip->ClearTransactions();
    }
    void TearDown() override
    {
        ostrelin::platform::SimulatedDeviceRegistry::System().RemoveDevice(kBridgePath);
        ostrelin::BridgeConnection::Process().BridgeDisconnect();
        ostrelin::UnregisterImageWriters();
    }

    std::vector<SensorWrite> TakeWrites()
    {
        auto writes = SensorWrites(chip->Transactions());
        chip->ClearTransactions();
        return writes;
    }

    ostrelin::platform::VirtualLockClock clock;
    std::shared_ptr<ostrelin::platform::SimulatedBridgeChip> chip
        = std::make_shared<ostrelin::platform::SimulatedBridgeChip>();
    FakeCaptureLink link;
    ostrelin::CHdCamera camera {link};
};

} // namespace device_test
