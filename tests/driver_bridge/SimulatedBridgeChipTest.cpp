// The simulated bridge chip on its own: sensor and EEPROM behaviour, bus errors, faults.
#include "BridgeTestSupport.h"

#include "driver/platform/SimulatedBridgeChip.h"

#include <gtest/gtest.h>

namespace {

using namespace ostrelin::platform;
using bridge_test::Bytes;

// Raw HID reports, as the bridge firmware receives them.
bool I2cWrite(SimulatedBridgeChip& chip, std::uint8_t slave, std::vector<std::uint8_t> bytes)
{
    // A write sends a 5-byte report starting 0x87, then a 41-byte report starting 0x93 that
    // carries the slave, the byte count and, from offset 4, the bytes; the chip refuses the 0x93
    // report without the 0x87 one before it.
    auto report = Bytes({0x93, slave, static_cast<std::uint8_t>(bytes.size()), 1}, 4);
    report.insert(report.end(), bytes.begin(), bytes.end());
    report.resize(41, 0);
    // True only if both reports were accepted; a bus error on the transfer itself does not make
    // this false.
    return chip.HidSetFeature(Bytes({0x87, 0x03}, 5)) && chip.HidSetFeature(report);
}

std::vector<std::uint8_t> I2cRead(SimulatedBridgeChip& chip, std::uint8_t slave, std::uint8_t count)
{
    // A read names the slave and count in the 0x87 report, then fetches a 41-byte report whose
    // data start at offset 1; if either report is refused the result is empty.
    auto report = Bytes({0x93}, 41);
    if (!chip.HidSetFeature(Bytes({0x87, 0x02, slave, count, 1}, 5)) || !chip.HidGetFeature(report))
        return {};
    return std::vector(report.begin() + 1, report.begin() + 1 + count);
}

bool I2cError(const SimulatedBridgeChip& chip)
{
    // Bit 0x10 of bridge register 5 is what these tests read as the outcome of the last I2C
    // transfer.
    return chip.BridgeRegister(5) & 0x10;
}

TEST(SimulatedSensorTest, ResetWhiteBalanceAndAutoExposure)
{
    SimulatedBridgeChip chip;
    const auto defaults = SimulatedSensor::Defaults();

    // Consecutive data bytes go to consecutive registers.
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {0x42, 1, 2}));
    EXPECT_EQ(chip.SensorRegister(0x42), 1);
    EXPECT_EQ(chip.SensorRegister(0x43), 2);
    // Writing the address alone sets where the following read starts.
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {0x42}));
    EXPECT_EQ(I2cRead(chip, 0xBA, 2), (std::vector<std::uint8_t> {1, 2}));

    ASSERT_TRUE(I2cWrite(chip, 0xBA, {113, 0x54}));
    EXPECT_EQ(chip.SensorRegister(0x42), 1); // only 0x55 resets
    // Writing 0x55 to register 113 puts all 256 registers back to the sensor's defaults.
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {113, 0x55}));
    for (int reg = 0; reg < 256; ++reg)
        ASSERT_EQ(chip.SensorRegister(reg), defaults[reg]) << reg;

    // While white balance runs, register 8 reads back 1 and registers 71 and 69 carry the set
    // result; finishing it clears register 8.
    chip.WithSensor([](SimulatedSensor& s) { s.SetWhiteBalanceResult(61, 44); });
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {8, 1}));
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {8}));
    EXPECT_EQ(I2cRead(chip, 0xBA, 1), std::vector<std::uint8_t> {1}); // in force
    EXPECT_EQ(chip.SensorRegister(71), 61);
    EXPECT_EQ(chip.SensorRegister(69), 44);
    chip.WithSensor([](SimulatedSensor& s) { s.FinishWhiteBalance(); });
    EXPECT_EQ(chip.SensorRegister(8), 0);

    chip.WithSensor([](SimulatedSensor& s) { s.SetAutoExposureResult(300, 100); });
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {7, 1}));
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {7, 0}));
    // What the automatic control settled on stays when it is switched off.
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {12}));
    // Registers 12 to 15 hold the exposure result high byte first: 300 is 0x012C, giving 1 and 44,
    // and 100 gives 0 and 100.
    EXPECT_EQ(I2cRead(chip, 0xBA, 4), (std::vector<std::uint8_t> {1, 44, 0, 100}));
}

TEST(SimulatedBridgeChipTest, EepromTakesTwoAddressBytesHighFirst)
{
    SimulatedBridgeChip chip;
    // The first two bytes form address 0x0102 and the data bytes fill 0x0102 and 0x0103.
    ASSERT_TRUE(I2cWrite(chip, 0xA0, {0x01, 0x02, 0xAA, 0xBB}));
    EXPECT_EQ(chip.EepromByte(0x0102), 0xAA);
    EXPECT_EQ(chip.EepromByte(0x0103), 0xBB);
    ASSERT_TRUE(I2cWrite(chip, 0xA0, {0x01, 0x03}));
    EXPECT_EQ(I2cRead(chip, 0xA0, 1), std::vector<std::uint8_t> {0xBB});
}

TEST(SimulatedBridgeChipTest, BusErrorBitFollowsTheLastTransfer)
{
    SimulatedBridgeChip chip;
    ASSERT_TRUE(I2cWrite(chip, 0x42, {0x00})); // the report itself goes through
    EXPECT_TRUE(I2cError(chip));
    ASSERT_TRUE(I2cWrite(chip, 0xBA, {0x00}));
    EXPECT_FALSE(I2cError(chip));

    // A slave that does not acknowledge reads as 0xFF and sets the error bit.
    chip.SetNack(0xBA, true);
    EXPECT_EQ(I2cRead(chip, 0xBA, 1), std::vector<std::uint8_t> {0xFF});
    EXPECT_TRUE(I2cError(chip));
    chip.SetNack(0xBA, false);

    // Only the next read fails; the one after succeeds and clears the bit.
    chip.FailI2cReads(1);
    I2cRead(chip, 0xBA, 1);
    EXPECT_TRUE(I2cError(chip));
    I2cRead(chip, 0xBA, 1);
    EXPECT_FALSE(I2cError(chip));
}

TEST(SimulatedBridgeChipTest, ReportsOutOfSequenceAndInjectedFaultsFail)
{
    SimulatedBridgeChip chip;
    // A data report needs a command before it, a command report its exact length.
    EXPECT_FALSE(chip.HidSetFeature(Bytes({0x93, 0xBA, 1, 1, 0}, 41)));
    EXPECT_FALSE(chip.HidSetFeature(Bytes({0x87, 0x03}, 41)));

    // The fault lets the first 0x93 SetFeature pass, fails the next two, then stops, so the first
    // and fourth writes succeed.
    TransferFault fault;
    fault.kind = TransferKind::SetFeature;
    fault.id = 0x93;
    fault.skip = 1;
    fault.times = 2;
    chip.InjectTransferFault(fault);
    // The log is cleared after the fault is set so that it holds just these four writes.
    chip.ClearTransactions();
    const bool results[] = {I2cWrite(chip, 0xBA, {0x42, 1}), I2cWrite(chip, 0xBA, {0x42, 2}),
        I2cWrite(chip, 0xBA, {0x42, 3}), I2cWrite(chip, 0xBA, {0x42, 4})};
    EXPECT_TRUE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
    EXPECT_TRUE(results[3]);
    EXPECT_EQ(chip.SensorRegister(0x42), 4);
    const auto log = chip.Transactions();
    // Two entries per write, the command report then the data report, so the data reports sit at
    // indices 1, 3, 5 and 7.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_TRUE(log[0].succeeded); // the command reports are not matched
    EXPECT_FALSE(log[3].succeeded);
    EXPECT_FALSE(log[5].succeeded);
    EXPECT_TRUE(log[7].succeeded);
}

} // namespace
