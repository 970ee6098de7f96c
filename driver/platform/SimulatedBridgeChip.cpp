// Decoding of the four wire formats onto the simulated bridge's registers and I2C bus.
#include "driver/platform/SimulatedBridgeChip.h"

#include "driver/platform/Guid.h"
#include "driver/platform/KsPort.h"

#include <algorithm>

namespace ostrelin::platform {
namespace {

// The kernel-streaming buffers start with a 24-byte header: the property set's GUID in bytes 0 to
// 15, the property id at offset 16 and the get/set flags at offset 20.
constexpr std::size_t kKsHeader = 24;
constexpr std::size_t kKsRegisterBuffer = 32;
// An I2C property buffer holds 104 bytes and its data area starts at offset 36. That leaves
// kKsI2cCapacity = 104 - 36 = 68 bytes for sub-addresses, written bytes or read bytes, and every
// larger count is refused.
constexpr std::size_t kKsI2cBuffer = 104;
constexpr std::size_t kKsI2cData = 36;
constexpr std::size_t kKsI2cCapacity = kKsI2cBuffer - kKsI2cData;

// Reads four bytes little-endian, so bytes {0x05, 0x10, 0x00, 0x00} at the offset give 0x1005.
// Callers make sure offset + 4 fits the buffer.
std::uint32_t Load32(std::span<const std::uint8_t> buffer, std::size_t offset)
{
    return std::uint32_t {buffer[offset]} | std::uint32_t {buffer[offset + 1]} << 8
        | std::uint32_t {buffer[offset + 2]} << 16 | std::uint32_t {buffer[offset + 3]} << 24;
}

} // namespace

SimulatedBridgeChip::SimulatedBridgeChip()
{
    registers_[kProbeRegister] = 0x1A; // the chip id the routes probe for
}

// ---- faults and log

bool SimulatedBridgeChip::ShouldFail(BridgeRoute route, TransferKind kind, std::uint32_t id)
{
    // A fault matches when each of its route, kind and id is either unset or equal to the call's.
    // If a matching fault still has skip left, skip is counted down and the search moves on to
    // later faults. Otherwise times is counted down, the fault is dropped at zero and the call
    // fails. Example: skip 1, times 2 lets the first matching call pass, fails the next two, then
    // is gone.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if ((it->route && *it->route != route) || (it->kind && *it->kind != kind)
            || (it->id && *it->id != id))
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Erasing invalidates the iterator, which does no harm here because the function returns
        // straight after.
        if (--it->times == 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

// Copies both spans, so the log keeps what was on the wire after the caller's buffers change.
// Callers already hold mutex_.
void SimulatedBridgeChip::Log(BridgeRoute route, TransferKind kind, std::uint32_t id,
    std::span<const std::uint8_t> sent, std::span<const std::uint8_t> received, bool ok)
{
    log_.push_back(
        {route, kind, id, {sent.begin(), sent.end()}, {received.begin(), received.end()}, ok});
}

void SimulatedBridgeChip::InjectTransferFault(const TransferFault& fault)
{
    std::lock_guard lock(mutex_);
    // A fault with times 0 could never fire, so it is not stored.
    if (fault.times > 0)
        faults_.push_back(fault);
}

void SimulatedBridgeChip::SetNack(std::uint8_t slave, bool nack)
{
    std::lock_guard lock(mutex_);
    nack_[slave] = nack;
}

void SimulatedBridgeChip::FailI2cReads(unsigned count)
{
    std::lock_guard lock(mutex_);
    // Replaces any remaining count rather than adding to it.
    failingReads_ = count;
}

void SimulatedBridgeChip::ClearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    nack_.clear();
    failingReads_ = 0;
}

std::vector<BridgeTransaction> SimulatedBridgeChip::Transactions() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void SimulatedBridgeChip::ClearTransactions()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

// ---- state access

std::uint8_t SimulatedBridgeChip::BridgeRegister(std::uint8_t reg) const
{
    std::lock_guard lock(mutex_);
    return registers_[reg];
}

void SimulatedBridgeChip::SetBridgeRegister(std::uint8_t reg, std::uint8_t value)
{
    std::lock_guard lock(mutex_);
    registers_[reg] = value;
}

std::uint8_t SimulatedBridgeChip::SensorRegister(std::uint8_t reg) const
{
    std::lock_guard lock(mutex_);
    return sensor_.Register(reg);
}

void SimulatedBridgeChip::SetSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    std::lock_guard lock(mutex_);
    sensor_.SetRegister(reg, value);
}

std::uint8_t SimulatedBridgeChip::EepromByte(std::uint16_t address) const
{
    std::lock_guard lock(mutex_);
    return eeprom_.Byte(address);
}

void SimulatedBridgeChip::SetEepromByte(std::uint16_t address, std::uint8_t value)
{
    std::lock_guard lock(mutex_);
    eeprom_.SetByte(address, value);
}

// The action must not call the chip's public members, because they would try to take the
// non-recursive mutex_ a second time.
void SimulatedBridgeChip::WithSensor(const std::function<void(SimulatedSensor&)>& action)
{
    std::lock_guard lock(mutex_);
    action(sensor_);
}

// ---- the chip itself

SimulatedI2cDevice* SimulatedBridgeChip::Slave(std::uint8_t address)
{
    // A NACK set for an address overrides the device at that address. Addresses other than the
    // sensor's and the EEPROM's never answer. Called with mutex_ held.
    if (auto found = nack_.find(address); found != nack_.end() && found->second)
        return nullptr;
    if (address == SimulatedSensor::kAddress)
        return &sensor_;
    if (address == SimulatedEeprom::kAddress)
        return &eeprom_;
    return nullptr;
}

// Register 5 bit 4 reports the outcome of the last I2C transaction.
bool SimulatedBridgeChip::I2cWrite(std::uint8_t slave, std::span<const std::uint8_t> bytes)
{
    SimulatedI2cDevice* device = Slave(slave);
    if (device)
        device->Write(bytes);
    // Only the error bit changes. With register 5 at 0x01, a NACK leaves 0x11, and the next
    // acknowledged transfer clears it back to 0x01.
    registers_[kI2cStatusRegister]
        = static_cast<std::uint8_t>(device ? registers_[kI2cStatusRegister] & ~kI2cErrorBit
                                           : registers_[kI2cStatusRegister] | kI2cErrorBit);
    return device != nullptr;
}

bool SimulatedBridgeChip::I2cRead(std::uint8_t slave, std::span<std::uint8_t> out)
{
    SimulatedI2cDevice* device = Slave(slave);
    bool ok = device != nullptr;
    // The failure budget is spent only when the slave acknowledged, so a NACKed read leaves
    // failingReads_ untouched.
    if (ok && failingReads_ > 0) {
        --failingReads_;
        ok = false;
    }
    if (ok)
        device->Read(out);
    else
        std::fill(out.begin(), out.end(), std::uint8_t {0xFF}); // an idle bus reads high
    registers_[kI2cStatusRegister]
        = static_cast<std::uint8_t>(ok ? registers_[kI2cStatusRegister] & ~kI2cErrorBit
                                       : registers_[kI2cStatusRegister] | kI2cErrorBit);
    return ok;
}

bool SimulatedBridgeChip::RegisterRead(std::uint8_t reg, std::span<std::uint8_t> out)
{
    // At most four bytes, and the run must end inside the 256 registers: register 254 with two
    // bytes passes, with three bytes it is refused.
    if (out.size() > 4 || reg + out.size() > registers_.size())
        return false;
    std::copy_n(registers_.begin() + reg, out.size(), out.begin());
    return true;
}

bool SimulatedBridgeChip::RegisterWrite(std::uint8_t reg, std::span<const std::uint8_t> data)
{
    if (data.size() > 4 || reg + data.size() > registers_.size())
        return false;
    std::copy(data.begin(), data.end(), registers_.begin() + reg);
    return true;
}

// ---- HID feature reports: a command report (0x87) names what the next data report
// (0x93) carries or returns.

bool SimulatedBridgeChip::HidSetFeature(std::span<const std::uint8_t> report)
{
    std::lock_guard lock(mutex_);
    const std::uint8_t id = report.empty() ? 0 : report[0];
    // An injected fault skips decoding entirely, so a pending command stays in place for the next
    // data report.
    bool ok = !ShouldFail(BridgeRoute::Hid, TransferKind::SetFeature, id)
        && HidSetFeatureLocked(report);
    Log(BridgeRoute::Hid, TransferKind::SetFeature, id, report, {}, ok);
    return ok;
}

bool SimulatedBridgeChip::HidGetFeature(std::span<std::uint8_t> report)
{
    std::lock_guard lock(mutex_);
    const std::uint8_t id = report.empty() ? 0 : report[0];
    // The report is copied before decoding, so the log shows the request next to the answer
    // written over it.
    std::vector<std::uint8_t> sent(report.begin(), report.end());
    bool ok = !ShouldFail(BridgeRoute::Hid, TransferKind::GetFeature, id)
        && HidGetFeatureLocked(report);
    Log(BridgeRoute::Hid, TransferKind::GetFeature, id, sent, report, ok);
    return ok;
}

bool SimulatedBridgeChip::HidSetFeatureLocked(std::span<const std::uint8_t> report)
{
    if (report.empty())
        return false;
    // A command report only stores its four bytes; any command still pending is replaced.
    if (report[0] == kCommandReportId) {
        if (report.size() != kCommandReportLength)
            return false;
        hidCommand_ = std::array<std::uint8_t, 4> {report[1], report[2], report[3], report[4]};
        return true;
    }
    // A data report needs a pending command. That command is consumed before the switch, so a data
    // report that then fails decoding still requires a fresh command report.
    if (report[0] != kDataReportId || report.size() != kDataReportLength || !hidCommand_)
        return false;
    const auto command = *hidCommand_;
    hidCommand_.reset();
    const auto payload = report.subspan(1);
    switch (command[0]) {
    case 0x01: // register write: {register, count, data}
        // payload[1] is the byte count, 1 to 4, and the data follows from payload[2].
        // RegisterWrite then checks the register range.
        return payload[1] >= 1 && payload[1] <= 4
            && RegisterWrite(payload[0], payload.subspan(2, payload[1]));
    case 0x03: { // I2C write: {slave, byte count, stop flag, bytes}
        const std::size_t n = payload[1];
        // The payload is 40 bytes, so at most 37 data bytes can follow the three header bytes.
        if (n > payload.size() - 3)
            return false;
        I2cWrite(payload[0], payload.subspan(3, n));
        return true; // a NACK shows in register 5, not in the report call
    }
    default:
        return false;
    }
}

bool SimulatedBridgeChip::HidGetFeatureLocked(std::span<std::uint8_t> report)
{
    // A get with the wrong length or id, or with no pending command, leaves any pending command in
    // place.
    if (report.size() != kDataReportLength || report[0] != kDataReportId || !hidCommand_)
        return false;
    const auto command = *hidCommand_;
    hidCommand_.reset();
    auto payload = report.subspan(1);
    // The payload is zeroed first, so bytes past the requested count read back as 0.
    std::fill(payload.begin(), payload.end(), std::uint8_t {0});
    switch (command[0]) {
    case 0x00: // register read: {0, register, count, 0}
        return command[2] >= 1 && command[2] <= 4
            && RegisterRead(command[1], payload.first(command[2]));
    case 0x02: // I2C read: {2, slave, count, 1}
        // Up to the whole 40-byte payload can be read. A NACK or failed read shows as 0xFF bytes
        // and the error bit in register 5, while the report call still succeeds.
        if (command[2] > payload.size())
            return false;
        I2cRead(command[1], payload.first(command[2]));
        return true;
    default:
        return false;
    }
}

// ---- extension unit: selector 1 announces the length of the next transfer.

HRESULT SimulatedBridgeChip::ExtSetControl(
    std::uint32_t selector, std::span<const std::uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    bool ok = !ShouldFail(BridgeRoute::ExtensionUnit, TransferKind::SetControl, selector)
        && ExtSetControlLocked(selector, buffer);
    Log(BridgeRoute::ExtensionUnit, TransferKind::SetControl, selector, buffer, {}, ok);
    return ok ? S_OK : E_FAIL;
}

HRESULT SimulatedBridgeChip::ExtGetControl(std::uint32_t selector, std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> sent(buffer.begin(), buffer.end());
    bool ok = !ShouldFail(BridgeRoute::ExtensionUnit, TransferKind::GetControl, selector)
        && ExtGetControlLocked(selector, buffer);
    Log(BridgeRoute::ExtensionUnit, TransferKind::GetControl, selector, sent, buffer, ok);
    return ok ? S_OK : E_FAIL;
}

bool SimulatedBridgeChip::ExtSetControlLocked(
    std::uint32_t selector, std::span<const std::uint8_t> b)
{
    // Selector 1 sets the length that every later set control must have. It starts at 1 and stays
    // in force until selector 1 is sent again. Example: a three-byte register write needs selector
    // 1 with value 5 first.
    if (selector == 1) {
        if (b.size() != 1)
            return false;
        extLength_ = b[0];
        return true;
    }
    // Get controls are not checked against extLength_; each must instead match the count of its
    // pending request.
    if (b.size() != extLength_)
        return false;
    switch (selector) {
    case 2: // register read request: {register, count}
        if (b.size() != 2)
            return false;
        extRegisterRead_ = std::array<std::uint8_t, 2> {b[0], b[1]};
        return true;
    case 3: // register write: {register, count, data}
        // The buffer must be exactly count + 2 bytes, so count 3 means a 5-byte control.
        return b.size() >= 2 && b[1] >= 1 && b[1] <= 4 && b.size() == b[1] + 2u
            && RegisterWrite(b[0], b.subspan(2));
    case 5: // I2C write: {slave, byte count, stop flag, bytes}
        if (b.size() < 3 || b.size() != b[1] + 3u)
            return false;
        // As on the HID route, a NACK only sets the error bit in register 5.
        I2cWrite(b[0], b.subspan(3));
        return true;
    case 4: // I2C read request: {slave, count, 1}
        if (b.size() != 3)
            return false;
        extI2cRead_ = PendingRead {b[0], b[1]};
        return true;
    default:
        return false;
    }
}

bool SimulatedBridgeChip::ExtGetControlLocked(std::uint32_t selector, std::span<std::uint8_t> b)
{
    if (selector == 2) {
        // A buffer of the wrong size keeps the request pending; a matching buffer consumes it
        // before the read.
        if (!extRegisterRead_ || b.size() != (*extRegisterRead_)[1])
            return false;
        const std::uint8_t reg = (*extRegisterRead_)[0];
        extRegisterRead_.reset();
        return RegisterRead(reg, b);
    }
    // The read request is consumed whether or not the slave answers. The outcome shows in register
    // 5 and in the 0xFF bytes, not in the result.
    if (selector == 4) {
        if (!extI2cRead_ || b.size() != extI2cRead_->count)
            return false;
        const std::uint8_t slave = extI2cRead_->slave;
        extI2cRead_.reset();
        I2cRead(slave, b);
        return true;
    }
    return false;
}

// ---- kernel-streaming property sets A and B

HRESULT SimulatedBridgeChip::KsProperty(BridgeRoute route, std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    // Kind and id come from the header before any check. A short buffer is therefore logged as a
    // set with id 0, and any flags other than exactly the get flag count as a set here.
    const bool get = buffer.size() >= kKsHeader && Load32(buffer, 20) == KsControl::kGet;
    const auto kind = get ? TransferKind::PropertyGet : TransferKind::PropertySet;
    const std::uint32_t id = buffer.size() >= kKsHeader ? Load32(buffer, 16) : 0;
    std::vector<std::uint8_t> sent(buffer.begin(), buffer.end());
    bool ok = !ShouldFail(route, kind, id) && KsPropertyLocked(route, buffer);
    // Only a get logs the buffer as received, since a set returns nothing.
    Log(route, kind, id, sent, get ? buffer : std::span<std::uint8_t> {}, ok);
    return ok ? S_OK : E_FAIL;
}

bool SimulatedBridgeChip::KsPropertyLocked(BridgeRoute route, std::span<std::uint8_t> buffer)
{
    if (buffer.size() < kKsHeader)
        return false;
    const Guid set = Guid::Load(buffer.first<16>());
    const std::uint32_t id = Load32(buffer, 16);
    const std::uint32_t flags = Load32(buffer, 20);
    if (flags != KsControl::kGet && flags != KsControl::kSet)
        return false;
    // Route A serves every id of set A, and route B serves a single property of set B. A set
    // arriving on the other route is treated as unknown.
    if (route == BridgeRoute::KsRouteA && set == kPropertySetA)
        return KsRouteAProperty(id, flags, buffer);
    if (route == BridgeRoute::KsRouteB && set == kPropertySetB && id == 0x1036)
        return KsRouteBProperty(flags, buffer);
    return false; // the filter does not know this property
}

bool SimulatedBridgeChip::KsRouteAProperty(
    std::uint32_t id, std::uint32_t flags, std::span<std::uint8_t> buffer)
{
    const bool get = flags == KsControl::kGet;
    switch (id) {
    // Set only. The value 0x0602 selects register 6 with two bytes. The selection is not consumed,
    // so later 0x1006 calls keep using it.
    case 0x1005: { // select register: offset 24 = register * 256 + size code
        if (get || buffer.size() != kKsRegisterBuffer)
            return false;
        const std::uint32_t value = Load32(buffer, 24);
        const std::uint8_t code = value & 0xFF;
        if (code != 1 && code != 2 && code != 4)
            return false;
        ksaSelection_ = std::pair<std::uint8_t, std::uint8_t> {(value >> 8) & 0xFF, code};
        return true;
    }
    case 0x1006: { // value of the selected register at offset 24
        if (buffer.size() != kKsRegisterBuffer || !ksaSelection_)
            return false;
        const auto [reg, size] = *ksaSelection_;
        if (!get)
            return RegisterWrite(reg, buffer.subspan(24, size));
        // All four value bytes are cleared, so a one- or two-byte register reads back with zero
        // upper bytes.
        std::fill_n(buffer.begin() + 24, 4, std::uint8_t {0});
        return RegisterRead(reg, buffer.subspan(24, size));
    }
    case 0x1029: { // I2C read set-up: {slave, sub-address length, count, sub-address}
        if (get || buffer.size() != kKsI2cBuffer)
            return false;
        const std::uint32_t slave = Load32(buffer, 24) & 0xFF;
        const std::uint32_t subLength = Load32(buffer, 28);
        const std::uint32_t count = Load32(buffer, 32);
        if (subLength > kKsI2cCapacity || count > kKsI2cCapacity)
            return false;
        // The sub-address goes out first as an I2C write. If the slave does not acknowledge it,
        // the property fails and no read is left pending. With no sub-address, the read is only
        // recorded.
        if (subLength > 0
            && !I2cWrite(static_cast<std::uint8_t>(slave), buffer.subspan(kKsI2cData, subLength)))
            return false;
        ksaI2cRead_
            = PendingRead {static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(count)};
        return true;
    }
    case 0x102A: {
        if (buffer.size() != kKsI2cBuffer)
            return false;
        // Unlike the HID and extension-unit routes, this route reports a failed read as a failed
        // property. The pending read is consumed either way.
        if (get) { // I2C read: the data from offset 36
            if (!ksaI2cRead_)
                return false;
            const PendingRead read = *ksaI2cRead_;
            ksaI2cRead_.reset();
            return I2cRead(read.slave, buffer.subspan(kKsI2cData, read.count));
        }
        const std::uint32_t n = Load32(buffer, 28);
        if (n > kKsI2cCapacity)
            return false;
        // A set writes the number of bytes given at offset 28, taken from offset 36, to the slave
        // in the low byte of offset 24.
        return I2cWrite(Load32(buffer, 24) & 0xFF, buffer.subspan(kKsI2cData, n));
    }
    default:
        return false;
    }
}

bool SimulatedBridgeChip::KsRouteBProperty(std::uint32_t flags, std::span<std::uint8_t> buffer)
{
    if (buffer.size() != kKsI2cBuffer)
        return false;
    const std::uint32_t address = Load32(buffer, 24);
    const std::uint32_t toWrite = Load32(buffer, 28);
    const std::uint32_t toRead = Load32(buffer, 32);
    if (toWrite > kKsI2cCapacity || toRead > kKsI2cCapacity)
        return false;
    auto bytes = buffer.subspan(kKsI2cData);
    // Address 0xFF reaches the bridge's own registers, with the first data byte naming the
    // register. A get must write exactly that byte and read 1 to 4 bytes. A set writes 1 to 4
    // bytes after it, so toWrite 3 stores two bytes from that register.
    if (address == 0xFF) { // the bridge itself
        if (toWrite < 1)
            return false;
        const std::uint8_t reg = bytes[0];
        if (flags == KsControl::kGet) {
            if (toWrite != 1 || toRead < 1 || toRead > 4)
                return false;
            std::fill(bytes.begin(), bytes.end(), std::uint8_t {0});
            return RegisterRead(reg, bytes.first(toRead));
        }
        return toWrite >= 2 && toWrite <= 5 && RegisterWrite(reg, bytes.subspan(1, toWrite - 1));
    }
    // Any other address above 0xFF is refused; addresses below it are I2C slaves.
    if (address > 0xFF)
        return false;
    const auto slave = static_cast<std::uint8_t>(address);
    if (flags == KsControl::kSet)
        return I2cWrite(slave, bytes.first(toWrite));
    // A get first writes the toWrite bytes, such as a sub-address, and stops if they are not
    // acknowledged. The data area is then zeroed, so bytes past toRead read back as 0.
    if (toWrite > 0 && !I2cWrite(slave, bytes.first(toWrite)))
        return false;
    std::fill(bytes.begin(), bytes.end(), std::uint8_t {0});
    return I2cRead(slave, bytes.first(toRead));
}

} // namespace ostrelin::platform
