// Finding the bridge over its four routes, and the bytes of the extension unit and property sets.
#include "BridgeTestSupport.h"

#include "bridge/BridgeAccess.h"
#include "bridge/BridgeConnection.h"

#include "driver/platform/DebugOutput.h"
#include "driver/platform/SimulatedDeviceRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace ostrelin;
using namespace ostrelin::platform;
using bridge_test::Bytes;
using bridge_test::Call;
using bridge_test::Calls;
using bridge_test::Load32;

// Drives a BridgeConnection over a simulated device registry and bridge chip. Discovery takes the
// first route that answers, in the order HID, extension unit, KS route A, KS route B. Each
// discovery case spoils one step of that search to see where it lands. The wire-format tests open
// on a single route through RouteFixture, which empties the chip's transaction log, and then
// compare the exact transfers and bytes the chip recorded. The last tests cover an unanswered
// slave on every route, the process-wide connection, and concurrent access during reconnects.
constexpr BridgeRoutes kNoRoutes {false, false, false, false};

// Starts from no routes and sets exactly one member true through the member pointer, so
// Only(&BridgeRoutes::ksRouteB) is a camera reachable over route B alone.
BridgeRoutes Only(bool BridgeRoutes::*route)
{
    BridgeRoutes routes = kNoRoutes;
    routes.*route = true;
    return routes;
}

// An extra HID interface beside those AddBridgeCamera registers. The ids are the feature report
// ids its description lists, and chip is the bridge behind it, null for an unrelated device.
SimulatedHidInterface HidInterface(
    std::string path, std::vector<std::uint8_t> ids, std::shared_ptr<SimulatedBridgeChip> chip)
{
    SimulatedHidInterface hid;
    hid.path = std::move(path);
    hid.description.featureValueReportIds = std::move(ids);
    hid.chip = std::move(chip);
    return hid;
}

// Members are built in declaration order, so connection is constructed after the registry it is
// given. The lock folder is set in the constructor body, after all three members exist and before
// any test opens the connection.
struct Fixture
{
    Fixture() { bridge_test::UsePrivateLockFolder(); }
    std::shared_ptr<SimulatedBridgeChip> chip = std::make_shared<SimulatedBridgeChip>();
    SimulatedDeviceRegistry registry;
    BridgeConnection connection {registry, registry};
};

// Each case arranges devices on a fresh fixture and opens the connection. It then checks the
// chosen kind, that Connected agrees with it, and that a sensor write through the chosen transport
// reaches the chip.
TEST(BridgeDiscoveryTest, FirstRouteThatAnswersInTheOrderHidExtensionUnitAB)
{
    using Arrange = std::function<void(Fixture&)>;
    struct Case
    {
        const char* name;
        Arrange arrange;
        BridgeTransportKind expected;
    };
    const auto camera = [](BridgeRoutes routes) {
        return [routes](Fixture& f) {
            f.registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", f.chip, routes);
        };
    };
    // The extra arrangement runs first, so its HID interfaces are registered ahead of a camera
    // that offers every route but HID. The expected ExtensionUnit then shows that those extra
    // interfaces were all rejected.
    const auto withoutHid = [](Arrange extra) {
        return [extra](Fixture& f) {
            extra(f);
            f.registry.AddBridgeCamera(
                "usb/cam0", "Sorrelwick HD", f.chip, {false, true, true, true});
        };
    };
    // A video input device backed by the chip, plus a second camera on usb/cam1 reachable only
    // over route B. Each change spoils one step of reaching the chip through the video input. The
    // expected kind shows whether the search still gets through on route A or only reaches the
    // route-B camera.
    const auto videoInput = [](std::function<void(SimulatedVideoDevice&)> change) {
        return [change](Fixture& f) {
            SimulatedVideoDevice device;
            device.friendlyName = "Sorrelwick HD";
            device.devicePath = "usb/cam0";
            // Every node is a camera terminal except node 1, which is device specific; the cases
            // below alter this shape or drop it.
            device.topology = std::vector<Guid>(4, kCameraTerminalNodeType);
            (*device.topology)[1] = kDevSpecificNodeType;
            device.chip = f.chip;
            change(device);
            f.registry.AddVideoDevice(device);
            f.registry.AddBridgeCamera("usb/cam1", "Other", f.chip, Only(&BridgeRoutes::ksRouteB));
        };
    };
    const Case cases[] = {
        {"every route", camera({}), BridgeTransportKind::Hid},
        {"no HID", camera({false, true, true, true}), BridgeTransportKind::ExtensionUnit},
        {"neither HID nor extension unit", camera({false, false, true, true}),
            BridgeTransportKind::KsRouteA},
        {"route B alone", camera(Only(&BridgeRoutes::ksRouteB)), BridgeTransportKind::KsRouteB},
        {"nothing", camera(kNoRoutes), BridgeTransportKind::None},
        {"HID report ids split over two interfaces", withoutHid([](Fixture& f) {
             f.registry.AddHidInterface(HidInterface("hid/a", {0x87}, f.chip));
             f.registry.AddHidInterface(HidInterface("hid/b", {0x93}, f.chip));
         }),
            BridgeTransportKind::ExtensionUnit},
        {"one HID interface cannot be described",
            [](Fixture& f) {
                // A description failure on any interface gives up the whole HID route, even though
                // the camera added after it offers HID. By contrast, an interface that merely
                // lists other ids is passed over, as in the mouse case below.
                auto broken = HidInterface("hid/a", {}, nullptr);
                broken.describeFails = true;
                f.registry.AddHidInterface(broken);
                f.registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", f.chip, {});
            },
            BridgeTransportKind::ExtensionUnit},
        {"data report missing", withoutHid([](Fixture& f) {
             // The command id is present beside an unrelated id 0x01, but the data id is missing,
             // so this interface does not qualify.
             f.registry.AddHidInterface(HidInterface("hid/a", {0x87, 0x01}, f.chip));
         }),
            BridgeTransportKind::ExtensionUnit},
        {"bridge interface cannot be opened", withoutHid([](Fixture& f) {
             auto hid = HidInterface("hid/a", {0x87, 0x93}, f.chip);
             // Both ids are listed, but opening fails, so HID is still not used.
             hid.openFails = true;
             f.registry.AddHidInterface(hid);
         }),
            BridgeTransportKind::ExtensionUnit},
        {"HID interfaces before the bridge are passed over",
            [](Fixture& f) {
                // An unrelated interface registered ahead of the bridge's own does not end the
                // search; HID is still found on the camera.
                f.registry.AddHidInterface(HidInterface("hid/mouse", {0x01}, nullptr));
                f.registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", f.chip, {});
            },
            BridgeTransportKind::Hid},
        {"topology of five nodes",
            videoInput([](auto& d) { d.topology->push_back(kDevSpecificNodeType); }),
            BridgeTransportKind::KsRouteA},
        {"no topology", videoInput([](auto& d) { d.topology.reset(); }),
            BridgeTransportKind::KsRouteA},
        {"node instance fails", videoInput([](auto& d) { d.nodeInstanceFails = true; }),
            BridgeTransportKind::KsRouteA},
        {"extension-unit component missing",
            videoInput([](auto& d) { d.extensionUnitMissing = true; }),
            BridgeTransportKind::KsRouteA},
        {"extension unit opens with status 0",
            videoInput([](auto& d) { d.extensionUnitOpenStatus = 0; }),
            BridgeTransportKind::KsRouteA},
        {"extension unit fails to open",
            videoInput([](auto& d) { d.extensionUnitOpenResult = E_FAIL; }),
            BridgeTransportKind::KsRouteA},
        {"video input without property interface", videoInput([](auto& d) {
             d.topology.reset();
             d.offersKsControl = false;
         }),
            BridgeTransportKind::KsRouteB},
        {"route A probe not answered", videoInput([](auto& d) {
             d.topology.reset();
             d.chip = nullptr;
         }),
            BridgeTransportKind::KsRouteB},
        {"unnamed video input is skipped", videoInput([](auto& d) {
             d.friendlyName.clear();
             d.devicePath = "usb/unnamed";
         }),
            BridgeTransportKind::KsRouteB},
    };
    // A fresh Fixture for each case, so no registry entry, chip register or connection state
    // carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f);
        f.connection.BridgeOpen();
        EXPECT_EQ(f.connection.Kind(), c.expected);
        EXPECT_EQ(f.connection.Connected(), c.expected != BridgeTransportKind::None);
        // Whatever was found carries a real sensor write.
        f.connection.WriteSensorRegister(0x43, 0x0B);
        // When nothing was found the write must not reach the chip, so whether register 0x43 holds
        // 0x0B is tied to expected != None.
        EXPECT_EQ(f.chip->SensorRegister(0x43) == 0x0B, c.expected != BridgeTransportKind::None);
    }
}

// Each BridgeOpen repeats the search rather than keeping the earlier transport. Removing the
// camera's HID interface falls back to the extension unit. Clearing the registry leaves nothing
// connected, and a register read then fails.
TEST(BridgeDiscoveryTest, ReopeningSearchesAgainAndDescribesEveryHidInterface)
{
    Fixture f;
    f.registry.AddHidInterface(HidInterface("hid/keyboard", {0x01, 0x02, 0x03}, nullptr));
    f.registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", f.chip, {});
    DebugOutputCapture debug;
    f.connection.BridgeOpen();
    ASSERT_EQ(f.connection.Kind(), BridgeTransportKind::Hid);
    // Every HID interface is described in two steps, each logging its value count: 3 for the
    // keyboard's three report ids, then 2 for the camera's interface. The keyboard is described
    // even though it is not the bridge.
    EXPECT_EQ(debug.Lines(),
        (std::vector<std::string> {"FillDeviceInfo numValues step1: 3",
            "FillDeviceInfo numValues step2: 3", "FillDeviceInfo numValues step1: 2",
            "FillDeviceInfo numValues step2: 2"}));

    // Only the HID interface that AddBridgeCamera registered under this path is removed, so the
    // camera's other routes remain.
    f.registry.RemoveDevice("usb/cam0/hid");
    f.connection.BridgeOpen();
    EXPECT_EQ(f.connection.Kind(), BridgeTransportKind::ExtensionUnit);
    f.registry.Clear();
    f.connection.BridgeOpen();
    EXPECT_FALSE(f.connection.Connected());
    std::uint32_t value = 0;
    // With no transport, a register read answers E_FAIL rather than a value.
    EXPECT_EQ(f.connection.BridgeReadRegister(10, 1, value), E_FAIL);
}

// ---- wire formats

struct RouteFixture : Fixture
{
    // Opens on a camera with the given routes, checks the chosen kind, then empties the chip's log
    // so the test sees only its own transfers.
    explicit RouteFixture(BridgeRoutes routes, BridgeTransportKind expected)
    {
        registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", chip, routes);
        connection.BridgeOpen();
        EXPECT_EQ(connection.Kind(), expected);
        chip->ClearTransactions();
    }
};

// A route-B register write is one 104-byte property set with id 0x1036. The first 16 bytes are the
// property-set GUID and the word at offset 20 is 2 for a set. From offset 24 comes an 80-byte
// block: the 32-bit words 0xFF, 2 and 0, then register 6 and value 4, zero padded.
TEST(KsRouteBTest, BridgeRegisterWriteAndSensorReadLayouts)
{
    RouteFixture f(Only(&BridgeRoutes::ksRouteB), BridgeTransportKind::KsRouteB);
    ASSERT_EQ(f.connection.BridgeWriteRegister(0x06, 1, 0x04), S_OK);
    auto log = f.chip->Transactions();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, TransferKind::PropertySet);
    EXPECT_EQ(log[0].id, 0x1036u);
    ASSERT_EQ(log[0].sent.size(), 104u);
    std::array<std::uint8_t, 16> set {};
    kPropertySetB.Store(set);
    EXPECT_TRUE(std::equal(set.begin(), set.end(), log[0].sent.begin()));
    EXPECT_EQ(Load32(log[0].sent, 20), 2u); // set
    EXPECT_EQ(std::vector(log[0].sent.begin() + 24, log[0].sent.end()),
        Bytes({0xFF, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x04}, 80));
    EXPECT_EQ(f.chip->BridgeRegister(6), 0x04);

    f.chip->SetSensorRegister(0x42, 0x0D);
    f.chip->ClearTransactions();
    std::uint8_t value = 0;
    f.connection.ReadSensorRegister(0x42, &value);
    EXPECT_EQ(value, 0x0D);
    log = f.chip->Transactions();
    ASSERT_EQ(log.size(), 3u); // mode read, mode write, the read; no error check
    EXPECT_EQ(log[0].kind, TransferKind::PropertyGet);
    // The mode read names bridge register 6 with the words 0xFF, 1 and 1. The sensor read in
    // log[2] uses the same layout with the sensor's 0xBA in the first word and register 0x42.
    EXPECT_EQ(std::vector(log[0].sent.begin() + 24, log[0].sent.begin() + 37),
        Bytes({0xFF, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x06}, 13));
    EXPECT_EQ(log[2].kind, TransferKind::PropertyGet);
    EXPECT_EQ(std::vector(log[2].sent.begin() + 24, log[2].sent.begin() + 37),
        Bytes({0xBA, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x42}, 13));
}

// Route A reads a bridge register with a select set on id 0x1005 and then a get on id 0x1006. The
// select word is register*256 plus a size code, so register 0x20 with count 2 sends 0x2002. A
// count of 3 is sent as code 1 and returns only the first byte.
TEST(KsRouteATest, RegisterSizeCodesAndI2cLayouts)
{
    RouteFixture f({false, false, true, false}, BridgeTransportKind::KsRouteA);
    for (std::uint8_t i = 0; i < 4; ++i)
        f.chip->SetBridgeRegister(0x20 + i, 0x11 * (i + 1));
    struct Case
    {
        std::uint8_t count;
        std::uint32_t code;
        std::uint32_t value;
    };
    for (const Case& c :
        {Case {1, 1, 0x11}, Case {2, 2, 0x2211}, Case {3, 1, 0x11}, Case {4, 4, 0x44332211}}) {
        SCOPED_TRACE(int(c.count));
        f.chip->ClearTransactions();
        std::uint32_t value = 0;
        ASSERT_EQ(f.connection.BridgeReadRegister(0x20, c.count, value), S_OK);
        EXPECT_EQ(value, c.value);
        const auto log = f.chip->Transactions();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].id, 0x1005u);
        EXPECT_EQ(log[0].kind, TransferKind::PropertySet);
        EXPECT_EQ(log[0].sent.size(), 32u);
        EXPECT_EQ(Load32(log[0].sent, 24), 0x20u * 256 + c.code);
        EXPECT_EQ(log[1].id, 0x1006u);
        EXPECT_EQ(log[1].kind, TransferKind::PropertyGet);
    }

    f.chip->ClearTransactions();
    f.connection.WriteSensorRegister(0x47, 0x21);
    EXPECT_EQ(f.chip->SensorRegister(0x47), 0x21);
    auto log = f.chip->Transactions();
    ASSERT_EQ(log.size(), 5u); // select and get, select and set, the write
    EXPECT_EQ(log[3].id, 0x1006u);
    // The mode write's value 0x04 is the word at offset 24 of the fourth transfer. The sensor
    // write that follows, on id 0x102A, carries 0 in its third word where a read carries 1.
    EXPECT_EQ(Load32(log[3].sent, 24), 0x04u);
    EXPECT_EQ(log[4].id, 0x102Au);
    EXPECT_EQ(log[4].kind, TransferKind::PropertySet);
    EXPECT_EQ(std::vector(log[4].sent.begin() + 24, log[4].sent.begin() + 38),
        Bytes({0xBA, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x47, 0x21}, 14));

    f.chip->ClearTransactions();
    std::uint8_t value = 0;
    f.connection.ReadSensorRegister(0x47, &value);
    EXPECT_EQ(value, 0x21);
    log = f.chip->Transactions();
    ASSERT_EQ(log.size(), 6u);
    // A route-A sensor read is the four-transfer mode exchange, then a set on 0x1029 naming
    // address and register, then a get on 0x102A that returns the byte.
    EXPECT_EQ(log[4].id, 0x1029u);
    EXPECT_EQ(std::vector(log[4].sent.begin() + 24, log[4].sent.begin() + 37),
        Bytes({0xBA, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x47}, 13));
    EXPECT_EQ(log[5].id, 0x102Au);
    EXPECT_EQ(log[5].kind, TransferKind::PropertyGet);
}

// An expected extension-unit set: the selector and the exact bytes sent on it.
Call SetControl(std::uint32_t selector, std::vector<std::uint8_t> bytes)
{
    return {TransferKind::SetControl, selector, std::move(bytes)};
}

// An expected extension-unit get; its buffer is recorded as a zeroed vector of the requested
// length.
Call GetControl(std::uint32_t selector, std::size_t length)
{
    return {TransferKind::GetControl, selector, std::vector<std::uint8_t>(length, 0)};
}

// Each transfer is preceded by setting selector 1 to the number of bytes the next transfer
// carries, and followed by setting selector 1 back to 1. A sensor write is the mode read, the mode
// write, the five-byte I2C write on selector 5, and then a four-transfer error check of bridge
// register 5.
TEST(ExtensionUnitTest, EveryTransferAnnouncesItsLengthAndResetsIt)
{
    RouteFixture f({false, true, false, false}, BridgeTransportKind::ExtensionUnit);
    const std::vector<Call> readMode {
        SetControl(1, {2}), SetControl(2, {0x06, 1}), GetControl(2, 1), SetControl(1, {1})};
    const std::vector<Call> writeMode {
        SetControl(1, {3}), SetControl(3, {0x06, 1, 0x04}), SetControl(1, {1})};
    const std::vector<Call> check {
        SetControl(1, {2}), SetControl(2, {0x05, 1}), GetControl(2, 1), SetControl(1, {1})};

    f.connection.WriteSensorRegister(0x48, 2);
    EXPECT_EQ(f.chip->SensorRegister(0x48), 2);
    std::vector<Call> expected = readMode;
    expected.insert(expected.end(), writeMode.begin(), writeMode.end());
    for (const auto& call :
        {SetControl(1, {5}), SetControl(5, {0xBA, 2, 1, 0x48, 2}), SetControl(1, {1})})
        expected.push_back(call);
    expected.insert(expected.end(), check.begin(), check.end());
    EXPECT_EQ(Calls(f.chip->Transactions()), expected);

    f.chip->ClearTransactions();
    std::uint8_t value = 0;
    f.connection.ReadSensorRegister(0x48, &value);
    EXPECT_EQ(value, 2);
    const auto log = Calls(f.chip->Transactions());
    // The 22 transfers are 7 for the mode exchange, 3 for the address write, 4 for a check, 4 for
    // the data read and 4 for a final check. The address write announces 4 bytes yet uses selector
    // 5, so the announced count matches the bytes sent, not the selector.
    ASSERT_EQ(log.size(), 22u);
    EXPECT_EQ(std::vector(log.begin() + 7, log.begin() + 10),
        (std::vector {SetControl(1, {4}), SetControl(5, {0xBA, 1, 1, 0x48}), SetControl(1, {1})}));
    EXPECT_EQ(std::vector(log.begin() + 14, log.begin() + 18),
        (std::vector {SetControl(1, {3}), SetControl(4, {0xBA, 1, 1}), GetControl(4, 1),
            SetControl(1, {1})}));
}

// A fault on selector 5 fails the data transfer, yet selector 1 is still reset afterwards. That
// makes three transfers in all, with no error check following.
TEST(ExtensionUnitTest, FailedTransferStillResetsTheLengthAndSkipsTheCheck)
{
    RouteFixture f({false, true, false, false}, BridgeTransportKind::ExtensionUnit);
    const std::array<std::uint8_t, 1> address {0x48};
    const std::array<std::uint8_t, 1> data {1};

    TransferFault transfer;
    transfer.kind = TransferKind::SetControl;
    transfer.id = 5;
    f.chip->InjectTransferFault(transfer);
    EXPECT_EQ(f.connection.BridgeI2cWrite(0xBA, address, data), E_FAIL);
    auto log = f.chip->Transactions();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[1].succeeded);
    EXPECT_EQ(Calls(log)[2], SetControl(1, {1}));

    // A failed announcement stops the operation before anything else is sent.
    f.chip->ClearTransactions();
    TransferFault announce;
    announce.kind = TransferKind::SetControl;
    announce.id = 1;
    f.chip->InjectTransferFault(announce);
    EXPECT_EQ(f.connection.BridgeI2cWrite(0xBA, address, data), E_FAIL);
    EXPECT_EQ(f.chip->Transactions().size(), 1u);

    // A slave that does not answer is caught by the error check.
    f.chip->SetNack(0xBA, true);
    EXPECT_EQ(f.connection.BridgeI2cWrite(0xBA, address, data), E_FAIL);
}

// On each route, an I2C read from an address nobody answers fails and leaves the caller's buffer
// as it was. A NACKed sensor read through the wrapper then answers 0, leaves its byte and keeps a
// failure to take.
TEST(BridgeRouteTest, UnansweredSlaveFailsOnEveryRoute)
{
    const std::pair<BridgeRoutes, BridgeTransportKind> routes[] = {
        {Only(&BridgeRoutes::hid), BridgeTransportKind::Hid},
        {Only(&BridgeRoutes::extensionUnit), BridgeTransportKind::ExtensionUnit},
        {Only(&BridgeRoutes::ksRouteA), BridgeTransportKind::KsRouteA},
        {Only(&BridgeRoutes::ksRouteB), BridgeTransportKind::KsRouteB},
    };
    for (const auto& [route, kind] : routes) {
        SCOPED_TRACE(static_cast<int>(kind));
        RouteFixture f(route, kind);
        const std::array<std::uint8_t, 1> address {0x01};
        std::array<std::uint8_t, 1> out {0x5A};
        EXPECT_EQ(f.connection.BridgeI2cRead(0x42, address, out), E_FAIL); // nobody at 0x42
        EXPECT_EQ(out[0], 0x5A);
        f.chip->SetNack(0xBA, true);
        std::uint8_t value = 0x5A;
        // The wrapper answers 0 even on failure; the failure itself is only visible through
        // TakeSensorAccessFailure.
        EXPECT_EQ(f.connection.ReadSensorRegister(0x01, &value), 0);
        EXPECT_EQ(value, 0x5A);
        EXPECT_TRUE(f.connection.TakeSensorAccessFailure());
    }
}

// The free functions BridgeOpen, WriteSensorRegister and ReadSensorRegister act on the
// process-wide connection. As this test shows, that connection finds its devices in
// SimulatedDeviceRegistry::System(), where the test adds and then removes its camera.
TEST(BridgeRouteTest, ProcessConnectionUsesTheSystemDevices)
{
    bridge_test::UsePrivateLockFolder();
    auto& system = SimulatedDeviceRegistry::System();
    auto chip = std::make_shared<SimulatedBridgeChip>();
    system.AddBridgeCamera("usb/system-cam", "Sorrelwick HD", chip, {});
    EXPECT_EQ(system.FindBridgeChip("usb/system-cam"), chip);

    BridgeOpen();
    EXPECT_EQ(WriteSensorRegister(0x44, 3), 0);
    EXPECT_EQ(chip->SensorRegister(0x44), 3);

    // With no bridge reachable a write changes nothing and a read leaves its byte.
    system.RemoveDevice("usb/system-cam");
    EXPECT_FALSE(system.FindBridgeChip("usb/system-cam"));
    // Reopening after removal finds no bridge, so the following write is dropped and the read
    // fails.
    BridgeOpen();
    EXPECT_EQ(WriteSensorRegister(0x44, 9), 0);
    EXPECT_EQ(chip->SensorRegister(0x44), 3);
    std::uint8_t value = 0x5A;
    EXPECT_EQ(ReadSensorRegister(0x44, &value), 0);
    EXPECT_EQ(value, 0x5A);
    EXPECT_TRUE(BridgeConnection::Process().TakeSensorAccessFailure());
}

// Each HID transfer is a chain of command and data reports that the chip pairs up; two
// threads whose chains interleaved, or a reconnect under a running transfer, would
// break a pair and show as a failed access.
TEST(BridgeRouteTest, ConcurrentAccessAndReconnectsKeepTransfersWhole)
{
    Fixture f;
    f.registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", f.chip, Only(&BridgeRoutes::hid));
    f.connection.BridgeOpen();
    std::atomic<bool> failed {false};
    const auto worker = [&](std::uint8_t reg) {
        for (int i = 0; i < 100; ++i) {
            f.connection.WriteSensorRegister(reg, static_cast<std::uint8_t>(i));
            std::uint8_t value = 0xFF;
            f.connection.ReadSensorRegister(reg, &value);
            // value starts at 0xFF, which no i below 100 equals, so a read that left the byte
            // untouched also counts as a failure.
            if (value != i)
                failed = true;
        }
    };
    // The two threads use different registers, so a read returning anything other than the
    // thread's own last write means a transfer chain was broken. Meanwhile the main thread reopens
    // the connection 20 times.
    std::thread first(worker, 0x20);
    std::thread second(worker, 0x21);
    for (int i = 0; i < 20; ++i)
        f.connection.BridgeOpen();
    first.join();
    second.join();
    EXPECT_FALSE(failed);
    EXPECT_FALSE(f.connection.TakeSensorAccessFailure());
}

} // namespace
