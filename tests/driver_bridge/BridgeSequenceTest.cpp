// Sensor and EEPROM transfers over the HID route: exact report sequences, and every way they fail.
#include "BridgeTestSupport.h"

#include "bridge/BridgeConnection.h"

#include "driver/platform/LockClock.h"
#include "driver/platform/SimulatedDeviceRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using namespace ostrelin;
using namespace ostrelin::platform;
using bridge_test::Bytes;
using bridge_test::Call;
using bridge_test::Calls;
using std::chrono::milliseconds;

// Pins down the HID route's exact report sequences. Every bridge register access is a command
// report with id 0x87 followed by a data report with id 0x93, set for writes and fetched for
// reads. A sensor access sets the I2C mode in bridge register 6, runs the transfer, and reads
// register 5 as an error check after each I2C phase. HidBridgeTest opens a connection that must
// settle on HID and then clears the log, so each expected sequence starts at the operation's first
// report. Further tests cover failure recording, the named lock's one-second wait and size limits.
constexpr auto Set = TransferKind::SetFeature;
constexpr auto Get = TransferKind::GetFeature;

Call Command(std::initializer_list<std::uint8_t> payload)
{
    std::vector<std::uint8_t> report {0x87};
    report.insert(report.end(), payload);
    return {Set, 0x87, report};
}

// Data reports are sent 41 bytes long, as the report id, then the payload, then zeros; kDataIn
// expects the same length back.
Call DataOut(std::initializer_list<std::uint8_t> payload)
{
    auto report = Bytes({0x93}, 1);
    report.insert(report.end(), payload);
    report.resize(41, 0);
    return {Set, 0x93, report};
}

const Call kDataIn {Get, 0x93, Bytes({0x93}, 41)};

// The reports of one bridge register read and write, and of the I2C error check.
std::vector<Call> RegisterRead(std::uint8_t reg)
{
    // Command 0 asks for one byte of reg, which then comes back in the fetched data report.
    return {Command({0x00, reg, 1, 0}), kDataIn};
}
std::vector<Call> RegisterWrite(std::uint8_t reg, std::uint8_t value)
{
    // Command 1 carries zeros; the register, count 1 and value travel in the data report.
    return {Command({0x01, 0, 0, 0}), DataOut({reg, 1, value})};
}

// Fails a GetFeature after skip others have passed. In a sensor read the fetches come in the order
// mode register, check, data, check, so skip 2 hits the data report and skip 3 the second check.
TransferFault GetFeatureFault(unsigned skip)
{
    TransferFault fault;
    fault.kind = TransferKind::GetFeature;
    fault.skip = skip;
    return fault;
}

std::vector<Call> Join(std::initializer_list<std::vector<Call>> parts)
{
    std::vector<Call> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class HidBridgeTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        bridge_test::UsePrivateLockFolder();
        registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", chip,
            {.hid = true, .extensionUnit = false, .ksRouteA = false, .ksRouteB = false});
        connection.BridgeOpen();
        ASSERT_EQ(connection.Kind(), BridgeTransportKind::Hid);
        chip->ClearTransactions();
    }

    std::shared_ptr<SimulatedBridgeChip> chip = std::make_shared<SimulatedBridgeChip>();
    SimulatedDeviceRegistry registry;
    BridgeConnection connection {registry, registry};
};

// A 0x41 mode register becomes 0x45: bit 0x04 is ORed in and the other bits kept. The data report
// then carries slave 0xBA, count 2, flag 1, register 0x0C and value 0x7E, and a read of register 5
// checks the result.
TEST_F(HidBridgeTest, SensorWriteIsEightReports)
{
    chip->SetBridgeRegister(6, 0x41);
    EXPECT_EQ(connection.WriteSensorRegister(0x0C, 0x7E), 0);

    EXPECT_EQ(Calls(chip->Transactions()),
        Join({RegisterRead(6), RegisterWrite(6, 0x45),
            {Command({0x03, 0, 0, 0}), DataOut({0xBA, 2, 1, 0x0C, 0x7E})}, RegisterRead(5)}));
    EXPECT_EQ(chip->SensorRegister(0x0C), 0x7E);
    EXPECT_EQ(chip->BridgeRegister(6), 0x45);
    EXPECT_FALSE(connection.TakeSensorAccessFailure());
}

// The twelve reports are the mode select (0x00 becomes 0x04), the address-only write and its
// check, then command 2 reading one byte from 0xBA, its data report, and a second check.
TEST_F(HidBridgeTest, SensorReadIsTwelveReports)
{
    chip->SetSensorRegister(0x43, 0x9C);
    std::uint8_t value = 0;
    EXPECT_EQ(connection.ReadSensorRegister(0x43, &value), 0);

    EXPECT_EQ(value, 0x9C);
    EXPECT_EQ(Calls(chip->Transactions()),
        Join({RegisterRead(6), RegisterWrite(6, 0x04),
            {Command({0x03, 0, 0, 0}), DataOut({0xBA, 1, 1, 0x43})}, RegisterRead(5),
            {Command({0x02, 0xBA, 1, 1}), kDataIn}, RegisterRead(5)}));
    // The sensor's byte arrives as the first payload byte, after the report id.
    const auto log = chip->Transactions();
    EXPECT_EQ(log[9].received[0], 0x93);
    EXPECT_EQ(log[9].received[1], 0x9C);
}

// Multi-byte values spread little-endian over consecutive registers: 0x20 to 0x23 read as
// 0x44332211, and a count-2 write of 0xA1B2C3D4 stores D4 and C3.
TEST_F(HidBridgeTest, RegisterDataIsThePayloadNotTheReportId)
{
    for (std::uint8_t i = 0; i < 4; ++i)
        chip->SetBridgeRegister(0x20 + i, 0x11 * (i + 1));
    std::uint32_t value = 0;
    ASSERT_EQ(connection.BridgeReadRegister(0x20, 4, value), S_OK);
    EXPECT_EQ(value, 0x44332211u);

    ASSERT_EQ(connection.BridgeWriteRegister(0x30, 2, 0xA1B2C3D4), S_OK);
    EXPECT_EQ(chip->BridgeRegister(0x30), 0xD4);
    EXPECT_EQ(chip->BridgeRegister(0x31), 0xC3);
    EXPECT_EQ(chip->BridgeRegister(0x32), 0x00); // only `count` bytes are written
}

// Mode 2 with flag 1 sets bit 0x04 of register 6. A write to 0xA0 first clears that bit and then
// sends the two sub-address bytes swapped, so 0x12, 0x34 lands at EEPROM address 0x3412.
TEST_F(HidBridgeTest, EepromSwapsItsSubAddressAfterClearingTheModeBit)
{
    connection.BridgeSelectI2cMode(2, 1);
    ASSERT_EQ(chip->BridgeRegister(6), 0x04);
    chip->ClearTransactions();

    const std::array<std::uint8_t, 2> address {0x12, 0x34};
    const std::array<std::uint8_t, 1> data {0xAB};
    ASSERT_EQ(connection.BridgeI2cWrite(0xA0, address, data), S_OK);

    EXPECT_EQ(chip->EepromByte(0x3412), 0xAB);
    EXPECT_EQ(chip->BridgeRegister(6), 0x00);
    // Mode bit cleared first, then the transfer with the address bytes exchanged.
    EXPECT_EQ(Calls(chip->Transactions()),
        Join({RegisterRead(6), RegisterWrite(6, 0x00),
            {Command({0x03, 0, 0, 0}), DataOut({0xA0, 3, 1, 0x34, 0x12, 0xAB})}, RegisterRead(5)}));

    std::array<std::uint8_t, 1> back {};
    ASSERT_EQ(connection.BridgeI2cRead(0xA0, address, back), S_OK);
    EXPECT_EQ(back[0], 0xAB);

    // Any other slave gets its sub-address as given.
    chip->ClearTransactions();
    ASSERT_EQ(connection.BridgeI2cWrite(0xBA, address, data), S_OK);
    EXPECT_EQ(Calls(chip->Transactions())[1], DataOut({0xBA, 3, 1, 0x12, 0x34, 0xAB}));
}

// sent[3] follows the report id, slave and count. It holds the mode flag only when no data follows
// the sub-address, and 1 whenever data follows, whatever the flag.
TEST_F(HidBridgeTest, ThirdByteIsTheModeFlagOnlyWithoutData)
{
    struct Case
    {
        std::uint8_t flag;
        bool withData;
        std::uint8_t third;
    };
    for (const Case& c :
        {Case {1, false, 1}, Case {0, false, 0}, Case {0, true, 1}, Case {1, true, 1}}) {
        SCOPED_TRACE(testing::Message() << "flag " << int(c.flag) << " data " << c.withData);
        connection.BridgeSelectI2cMode(2, c.flag);
        chip->ClearTransactions();
        const std::array<std::uint8_t, 1> address {0x08};
        const std::array<std::uint8_t, 1> data {0x00};
        ASSERT_EQ(connection.BridgeI2cWrite(
                      0xBA, address, c.withData ? std::span(data) : std::span(data).first(0)),
            S_OK);
        const auto log = chip->Transactions();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[1].sent[3], c.third);
    }
}

// Every failure below leaves the caller's byte at 0x5A and records one failure holding the
// register, the direction and E_FAIL, which can be taken only once. The same arrangement then also
// fails a direct I2C read.
TEST_F(HidBridgeTest, FailuresLeaveTheReadByteAndAreKept)
{
    struct Case
    {
        const char* name;
        std::function<void(HidBridgeTest&)> arrange;
    };
    const Case cases[]
        = {{"slave does not acknowledge", [](HidBridgeTest& t) { t.chip->SetNack(0xBA, true); }},
            {"read phase fails", [](HidBridgeTest& t) { t.chip->FailI2cReads(1); }},
            {"data report of the read fails",
                [](HidBridgeTest& t) { t.chip->InjectTransferFault(GetFeatureFault(2)); }},
            {"error check report fails",
                [](HidBridgeTest& t) { t.chip->InjectTransferFault(GetFeatureFault(3)); }},
            {"no transport", [](HidBridgeTest& t) {
                 t.registry.Clear();
                 t.connection.BridgeOpen();
             }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared and the camera is re-registered and reopened before each case, since
        // the no-transport case empties the registry.
        chip->ClearFaults();
        registry.Clear();
        registry.AddBridgeCamera("usb/cam0", "Sorrelwick HD", chip,
            {.hid = true, .extensionUnit = false, .ksRouteA = false, .ksRouteB = false});
        connection.BridgeOpen();
        chip->SetSensorRegister(0x01, 0x00);
        c.arrange(*this);

        std::uint8_t value = 0x5A;
        EXPECT_EQ(connection.ReadSensorRegister(0x01, &value), 0);
        EXPECT_EQ(value, 0x5A);
        const auto failure = connection.TakeSensorAccessFailure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->registerNumber, 0x01);
        EXPECT_FALSE(failure->write);
        EXPECT_EQ(failure->status, E_FAIL);
        EXPECT_FALSE(connection.TakeSensorAccessFailure()); // taken once

        std::array<std::uint8_t, 1> out {0x5A};
        const std::array<std::uint8_t, 1> address {0x01};
        // Arranged again so that counted faults such as FailI2cReads(1) are in place for this
        // second read.
        c.arrange(*this);
        connection.BridgeSelectI2cMode(2, 1); // the same reports as the wrapper's
        EXPECT_EQ(connection.BridgeI2cRead(0xBA, address, out), E_FAIL);
        EXPECT_EQ(out[0], 0x5A);
    }
}

// A NACKed write leaves the sensor register at its default and records a write failure, while the
// wrapper still answers 0.
TEST_F(HidBridgeTest, FailedSensorWriteAnswersZeroAndChangesNothing)
{
    chip->SetNack(0xBA, true);
    EXPECT_EQ(connection.WriteSensorRegister(0x43, 3), 0);
    EXPECT_EQ(chip->SensorRegister(0x43), SimulatedSensor::Defaults()[0x43]);
    const auto failure = connection.TakeSensorAccessFailure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->write);
}

TEST_F(HidBridgeTest, LockHeldElsewhereBeyondOneSecondFailsWithoutSending)
{
    // The lock's waits are counted on this clock from zero, which is why the first block can
    // expect exactly 3000 ms.
    VirtualLockClock clock;
    const std::array<std::uint8_t, 1> address {0x01};
    chip->SetSensorRegister(0x01, 1);
    {
        // Another program on the bridge holds the lock under its system-wide name.
        NamedMutexHold hold("Bridge VideoClass HidClass Library");
        std::uint8_t value = 0x5A;
        EXPECT_EQ(connection.ReadSensorRegister(0x01, &value), 0);
        EXPECT_EQ(value, 0x5A);
        ASSERT_TRUE(connection.TakeSensorAccessFailure());
        EXPECT_TRUE(chip->Transactions().empty());
        // The mode read, the mode write and the transfer each waited their full second.
        EXPECT_EQ(clock.Now(), milliseconds(3000));
    }
    struct Case
    {
        milliseconds held;
        HRESULT expected;
        milliseconds waited;
    };
    // A 1001 ms hold outlasts the one-second wait, so the read fails after 1000 ms with nothing
    // sent. A 999 ms hold ends inside it, so the read waits 999 ms and returns the register's 1.
    for (const Case& c : {Case {milliseconds(1001), E_FAIL, milliseconds(1000)},
             Case {milliseconds(999), S_OK, milliseconds(999)}}) {
        SCOPED_TRACE(c.held.count());
        chip->ClearTransactions();
        const auto start = clock.Now();
        NamedMutexHold hold(BridgeConnection::kMutexName, c.held);
        std::array<std::uint8_t, 1> out {0x5A};
        EXPECT_EQ(connection.BridgeI2cRead(0xBA, address, out), c.expected);
        EXPECT_EQ(out[0], c.expected == S_OK ? 1 : 0x5A);
        EXPECT_EQ(chip->Transactions().empty(), c.expected == E_FAIL);
        EXPECT_EQ(clock.Now() - start, c.waited);
    }
}

// Limits are checked before any report is sent. The 41-byte data report carries 40 payload bytes.
// A write spends three on slave, count and flag plus one sub-address byte, which leaves 36 for
// data, while a read fills all 40. Register counts of 0 and 5 are refused.
TEST_F(HidBridgeTest, OversizedRequestsAreRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        std::size_t subLength;
        std::size_t count;
        bool read;
        HRESULT expected;
    };
    const Case cases[] = {
        {"write filling the data report", 1, 36, false, S_OK},
        {"write one byte too long", 1, 37, false, E_FAIL},
        {"read filling the data report", 1, 40, true, S_OK},
        {"read one byte too long", 1, 41, true, E_FAIL},
        {"sub-address too long for the request", 65, 0, false, E_FAIL},
    };
    std::vector<std::uint8_t> address(80, 0), data(80, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chip->ClearTransactions();
        const auto sub = std::span(address).first(c.subLength);
        const HRESULT result = c.read
            ? connection.BridgeI2cRead(0xBA, sub, std::span(data).first(c.count))
            : connection.BridgeI2cWrite(0xBA, sub, std::span(data).first(c.count));
        EXPECT_EQ(result, c.expected);
        if (c.expected == E_FAIL) {
            EXPECT_TRUE(chip->Transactions().empty());
        }
    }
    std::uint32_t value = 0;
    EXPECT_EQ(connection.BridgeReadRegister(0x20, 0, value), E_FAIL);
    EXPECT_EQ(connection.BridgeReadRegister(0x20, 5, value), E_FAIL);
    EXPECT_EQ(connection.BridgeWriteRegister(0x20, 5, 0), E_FAIL);
}

} // namespace
