// Shared pieces of the camera device tests: a private lock and configuration folder, a
// capture link that hands out prepared frames, and the sensor writes read off the
// simulated bridge's HID log.
#pragma once

#include "Ostrelin.h"
#include "device/CaptureLink.h"

#include "driver/platform/BridgeTransaction.h"
#include "driver/platform/NamedMutex.h"
#include "driver/platform/SimulatedBridgeChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace device_test {

// A folder of its own that is removed again.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ostrelin-device-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::filesystem::path path;
};

// Lock files go into a folder of this test process, so parallel suites never meet.
inline void UsePrivateLockFolder()
{
    static const TemporaryFolder folder;
    ostrelin::platform::SetNamedMutexFolder(folder.path);
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One sensor register write as it crossed the wire.
struct SensorWrite
{
    int reg;
    int value;
    bool operator==(const SensorWrite&) const = default;
};

inline void PrintTo(const SensorWrite& w, std::ostream* os)
{
    *os << "{" << w.reg << " := " << w.value << "}";
}

// The sensor writes in a HID-route log: the data report of an I2C write to the sensor
// carries {0x93, 0xBA, count 2, sub-address length 1, register, value}.
inline std::vector<SensorWrite> SensorWrites(
    const std::vector<ostrelin::platform::BridgeTransaction>& log)
{
    std::vector<SensorWrite> writes;
    for (const auto& t : log) {
        if (t.route != ostrelin::platform::BridgeRoute::Hid
            || t.kind != ostrelin::platform::TransferKind::SetFeature || t.id != 0x93
            || t.sent.size() < 6)
            continue;
        if (t.sent[1] == 0xBA && t.sent[2] == 2 && t.sent[3] == 1)
            writes.push_back({t.sent[4], t.sent[5]});
    }
    return writes;
}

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
