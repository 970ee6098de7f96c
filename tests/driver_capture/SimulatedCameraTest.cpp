// Plugging and unplugging the simulated camera: its video input and its bridge come and go
// together, under names a hot-plug notification would carry.
#include "CaptureFixture.h"

#include "bridge/BridgeConnection.h"

#include "driver/platform/NamedMutex.h"
#include "driver/platform/SimulatedDeviceRegistry.h"

#include <filesystem>
#include <unistd.h>

namespace capture_test {
namespace {

// Each test gets its own folder for named mutexes and leaves no capture, bridge or plugged camera
// behind, so no test sees another test's devices.
class PluggedCamera : public testing::Test
{
protected:
    PluggedCamera()
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique name, which is why the
        // string's own buffer is passed to it.
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ostrelin-capture-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            lockFolder_ = pattern;
        SetNamedMutexFolder(lockFolder_);
        TakeMessages();
    }
    // Teardown stops capture before it disconnects the bridge and clears the simulated inputs and
    // registry. The error_code overload of remove_all keeps a failed removal from throwing out of
    // a destructor.
    ~PluggedCamera() override
    {
        CaptureModule::Process().StopCapture();
        BridgeConnection::Process().BridgeDisconnect();
        SimulatedVideoInputs::System().Clear();
        SimulatedDeviceRegistry::System().Clear();
        std::error_code ignored;
        std::filesystem::remove_all(lockFolder_, ignored);
    }

private:
    std::filesystem::path lockFolder_;
};

// The cast to unsigned char is needed because std::toupper is undefined for negative char values
// other than EOF.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(PluggedCamera, NamesItselfAsTheSystemWould)
{
    EXPECT_EQ(kCameraProductId, kSimulatedCameraProductId);
    const auto first = PlugSimulatedCamera();
    const auto second = PlugSimulatedCamera();
    EXPECT_EQ("Sorrelwick HD", first->FriendlyName());
    EXPECT_EQ("@device:pnp:" + first->DevicePath(), first->DisplayName());
    // rfind with position 0 only finds a match at the very start, so this checks that the path
    // begins with the expected USB prefix.
    EXPECT_EQ(0u, first->DevicePath().rfind("\\\\?\\usb#vid_eb1a&pid_2d71&mi_00#", 0));
    EXPECT_NE(first->DevicePath(), second->DevicePath()) << "each plug has its instance id";

    SimulatedCameraOptions options;
    // A fixed instance id appears lower-cased inside the device path, between the interface prefix
    // and the trailing suffix.
    options.instanceId = "6&3A2B1C0D&0&0000";
    const auto fixed = PlugSimulatedCamera(options);
    EXPECT_EQ("\\\\?\\usb#vid_eb1a&pid_2d71&mi_00#6&3a2b1c0d&0&0000#"
              "{00873fdf-61a8-11d1-aa5e-00c04fb1728b}\\global",
        fixed->DevicePath());
}

TEST_F(PluggedCamera, OnePlugBringsTheVideoInputAndTheBridgeAndUnplugTakesBoth)
{
    const auto camera = PlugSimulatedCamera();
    auto& registry = SimulatedDeviceRegistry::System();
    const auto inputs = SimulatedVideoInputs::System().EnumerateVideoInputs();
    ASSERT_TRUE(inputs && inputs->size() == 1);
    EXPECT_EQ(camera->DisplayName(), inputs->front().displayName);
    EXPECT_EQ("Sorrelwick HD", inputs->front().friendlyName);
    EXPECT_EQ(camera->Chip(), registry.FindBridgeChip(camera->DevicePath()));
    // The registry lists the bridge under the camera's device path with "/hid" appended, and this
    // is its only entry.
    EXPECT_EQ(
        std::vector<std::string> {camera->DevicePath() + "/hid"}, registry.EnumerateDevicePaths());

    // The process's capture finds the camera and opens its bridge first.
    char name[1024];
    // The lookup copies the display name into name and, as the next check shows, leaves the bridge
    // connected.
    ASSERT_EQ(0, ostrelin::FindCaptureDevicePath(name));
    EXPECT_EQ(camera->DisplayName(), name);
    EXPECT_TRUE(BridgeConnection::Process().Connected());
    ASSERT_EQ(0, ostrelin::StartCapture());
    EXPECT_TRUE(camera->PushFrame());

    // Hot-plug notifications may name the path in upper case.
    UnplugSimulatedCamera(Upper(camera->DevicePath()));
    // Unplugging by the upper-cased path must still match: the stream stops, pushes fail, and the
    // inputs, the bridge and the lookup are all gone.
    EXPECT_FALSE(camera->Streaming());
    EXPECT_FALSE(camera->PushFrame());
    EXPECT_TRUE(SimulatedVideoInputs::System().EnumerateVideoInputs()->empty());
    EXPECT_EQ(nullptr, registry.FindBridgeChip(camera->DevicePath()));
    EXPECT_TRUE(registry.EnumerateDevicePaths().empty());
    EXPECT_EQ(-1, ostrelin::FindCaptureDevicePath(name));
    // Stopping capture after the camera is gone still reports success.
    EXPECT_EQ(0, ostrelin::StopCapture());
}

TEST_F(PluggedCamera, MakesMjpegFramesBrokenOnRequest)
{
    const auto camera = PlugSimulatedCamera();
    const VideoStreamFormat format {kMediaSubtypeMjpg, 32, 16};
    const Bytes whole = camera->MakeFrame(format, 0);
    ASSERT_GT(whole.size(), 100u);
    // In JPEG, 0xC4 marks a Huffman table segment and 0xE0 the APP0 segment.
    EXPECT_EQ(std::string::npos, FindMarker(whole, 0xC4)) << "no Huffman tables, as cameras send";
    EXPECT_NE(std::string::npos, FindMarker(whole, 0xE0));

    // truncateTo cuts the finished frame down to its first 100 bytes.
    camera->SetMjpegOptions({}, {.truncateTo = 100});
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 100), camera->MakeFrame(format, 0));
    camera->SetMjpegOptions({}, {.corruptOffset = 5, .corruptMask = 0x0F});
    const Bytes corrupt = camera->MakeFrame(format, 0);
    ASSERT_EQ(whole.size(), corrupt.size());
    // corruptOffset counts from the start of the scan data, not from the start of the file, and
    // the byte there is XORed with corruptMask.
    const std::size_t at = ScanDataOffset(whole) + 5;
    EXPECT_EQ(whole[at] ^ 0x0F, corrupt[at]);
}

} // namespace
} // namespace capture_test
