// Connecting to the bridge, the locked register and I2C entry points, and the sensor wrappers.
#include "bridge/BridgeConnection.h"

#include "bridge/ExtensionUnitTransport.h"
#include "bridge/HidBridgeTransport.h"
#include "bridge/KsRouteATransport.h"
#include "bridge/KsRouteBTransport.h"
#include "bridge/VideoDeviceSearch.h"

#include "driver/platform/SimulatedDeviceRegistry.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ostrelin {
namespace {

// Register 6 holds the I2C mode bit 0x04: SelectI2cMode clears it for mode 1 and sets it for any
// other mode, and the EEPROM path clears it with mask 0xFB.
constexpr std::uint8_t kModeRegister = 6;
constexpr std::uint8_t kModeBit = 0x04;
// Only the kernel-streaming routes read this register, as proof that the property set belongs to
// the bridge.
constexpr std::uint8_t kProbeRegister = 10;
// The mode value the sensor wrappers pass; since it is not 1, each sensor access sets the mode
// bit.
constexpr std::uint8_t kSensorMode = 2;

} // namespace

// Holds the named mutex for one transaction; Acquired() is false after a time-out.
class BridgeConnection::MutexWait
{
public:
    // A null mutex leaves acquired_ false, so a link without a named mutex refuses every locked
    // transaction instead of running unlocked.
    explicit MutexWait(platform::NamedMutex* mutex)
        : mutex_(mutex)
        , acquired_(
              mutex && mutex->Wait(kLockTimeout) == platform::NamedMutex::WaitResult::Acquired)
    { }
    // Releases only a mutex this object actually acquired; after a time-out nothing is released.
    ~MutexWait()
    {
        if (acquired_)
            mutex_->Release();
    }
    MutexWait(const MutexWait&) = delete;
    MutexWait& operator=(const MutexWait&) = delete;
    bool Acquired() const { return acquired_; }

private:
    platform::NamedMutex* mutex_;
    bool acquired_;
};

// The first link is empty (not connected, kind None, no transport), so every transfer fails until
// BridgeOpen publishes a real one.
BridgeConnection::BridgeConnection(platform::HidPort& hid, platform::VideoDevicePort& videoDevices)
    : hid_(hid)
    , videoDevices_(videoDevices)
    , link_(std::make_shared<const Link>())
{ }

BridgeConnection::~BridgeConnection() = default;

// A function-local static, so construction happens once, on first use, and C++ makes that
// initialisation thread-safe.
BridgeConnection& BridgeConnection::Process()
{
    static BridgeConnection connection(
        platform::SystemHidPort(), platform::SystemVideoDevicePort());
    return connection;
}

std::shared_ptr<const BridgeConnection::Link> BridgeConnection::Snapshot() const
{
    // Only the pointer copy is locked; the returned shared_ptr keeps the link and its transport
    // alive for the caller's whole transfer.
    std::lock_guard lock(linkMutex_);
    return link_;
}

void BridgeConnection::Publish(std::shared_ptr<const Link> link)
{
    std::shared_ptr<const Link> previous;
    {
        std::lock_guard lock(linkMutex_);
        // The old link is moved into previous and destroyed at the end of the function, after the
        // lock is released, so tearing down a transport never blocks Snapshot callers.
        previous = std::exchange(link_, std::move(link));
    }
    // The previous transport is released here, or by the last transfer still using it.
}

bool BridgeConnection::Connected() const
{
    return Snapshot()->connected;
}

BridgeTransportKind BridgeConnection::Kind() const
{
    return Snapshot()->kind;
}

// ---- connecting

// The old connection is dropped when the new one is published, not before the search:
// a transfer running meanwhile finishes on the old transport instead of failing, and
// the old transport is released by the last transfer that still uses it.
void BridgeConnection::BridgeOpen()
{
    // connectMutex_ keeps two searches from racing, so publications happen in the order the
    // connects ran.
    std::lock_guard lock(connectMutex_);
    Link link = Search();
    link.connected = link.kind != BridgeTransportKind::None;
    Publish(std::make_shared<const Link>(std::move(link)));
}

int BridgeConnection::BridgeConnect()
{
    // connectMutex_ is held across the search and the read of the current connected flag, so no
    // other connect can publish in between.
    std::lock_guard lock(connectMutex_);
    Link link = Search();
    const int found = link.kind != BridgeTransportKind::None ? 1 : 0;
    // Only BridgeOpen decides whether the layer counts as connected.
    link.connected = Snapshot()->connected && found;
    Publish(std::make_shared<const Link>(std::move(link)));
    // Example: BridgeConnect before any BridgeOpen finds the HID route and returns 1, yet the
    // published link has connected false, so the I2C entry points still refuse.
    return found;
}

void BridgeConnection::BridgeDisconnect()
{
    std::lock_guard lock(connectMutex_);
    // The published link has kind None and no transport, so every dispatch fails, while the
    // connected flag is carried over and Connected() keeps its previous answer.
    auto link = std::make_shared<Link>();
    link->connected = Snapshot()->connected;
    Publish(std::move(link));
}

BridgeConnection::Link BridgeConnection::Search()
{
    Link link;
    // Short-circuit evaluation makes the route order a priority: the first route that adopts a
    // transport stops the search.
    if (BridgeOpenHid(link) || BridgeOpenExtensionUnit(link)
        || BridgeOpenKsRoute(link, BridgeTransportKind::KsRouteA)
        || BridgeOpenKsRoute(link, BridgeTransportKind::KsRouteB))
        return link;
    // Returning a fresh Link guarantees kind None and no transport when no route answered.
    return {};
}

void BridgeConnection::Adopt(Link& link, std::unique_ptr<BridgeTransport> transport)
{
    link.kind = transport->Kind();
    link.transport = std::move(transport);
    // The mutex is opened by name, so the same bridge lock is shared by every connection that uses
    // kMutexName.
    link.mutex = platform::NamedMutex::Create(kMutexName);
}

bool BridgeConnection::BridgeOpenHid(Link& link)
{
    auto transport = HidBridgeTransport::Find(hid_);
    if (!transport)
        return false;
    Adopt(link, std::move(transport));
    return true;
}

// The bridge maker's own registration step (a registry look-up, then loading its
// component or starting its installer with raised rights) is deliberately absent: it
// would run code nobody has checked. The route is there when its nodes answer.
bool BridgeConnection::BridgeOpenExtensionUnit(Link& link)
{
    // Every video-input device is bound by its path; the first whose filter yields an extension
    // unit wins, and the filter moves into the transport together with the unit.
    for (const auto& device : ListVideoDevices(videoDevices_, platform::kVideoInputCategory)) {
        auto filter = BindVideoDeviceByPath(
            videoDevices_, platform::kVideoInputCategory, VideoDeviceKey(device));
        if (!filter)
            continue;
        auto unit = ExtensionUnitTransport::OpenExtensionUnitOnFilter(*filter);
        if (!unit)
            continue;
        Adopt(link, std::make_unique<ExtensionUnitTransport>(std::move(unit), std::move(filter)));
        return true;
    }
    return false;
}

bool BridgeConnection::BridgeOpenKsRoute(Link& link, BridgeTransportKind kind)
{
    // Route A searches the video-input category; route B searches the property-set-B category.
    const platform::Guid& category = kind == BridgeTransportKind::KsRouteA
        ? platform::kVideoInputCategory
        : platform::kPropertySetBCategory;
    // The kind is set before probing because each dispatch function refuses a link whose kind is
    // None.
    link.kind = kind;
    for (const auto& device : ListVideoDevices(videoDevices_, category)) {
        std::unique_ptr<platform::KsControl> control;
        if (auto filter = BindVideoDeviceByPath(videoDevices_, category, VideoDeviceKey(device)))
            control = filter->QueryKsControl();
        if (!control)
            continue;
        if (kind == BridgeTransportKind::KsRouteA)
            link.transport = std::make_shared<KsRouteATransport>(std::move(control));
        else
            link.transport = std::make_shared<KsRouteBTransport>(std::move(control));
        // The bridge answers its probe register only when the property set is really its.
        BridgeRegisterRequest probe;
        probe.registerNumber = kProbeRegister;
        probe.count = 1;
        // The probe goes straight to dispatch without the named mutex, since the link gets its
        // mutex only once the probe passes.
        if (BridgeDispatchRegisterRead(link, probe)) {
            link.mutex = platform::NamedMutex::Create(kMutexName);
            return true;
        }
        // Drops this device's transport and moves on to the next device.
        link.transport.reset();
    }
    // Resetting the kind leaves the link looking unfound when no device answered the probe.
    link.kind = BridgeTransportKind::None;
    return false;
}

// ---- dispatch

bool BridgeConnection::BridgeDispatchRegisterRead(const Link& link, BridgeRegisterRequest& request)
{
    // Each dispatch checks kind and transport itself, so a disconnected link fails without
    // touching any transport.
    return link.kind != BridgeTransportKind::None && link.transport
        && link.transport->ReadBridgeRegister(request);
}

bool BridgeConnection::BridgeDispatchRegisterWrite(
    const Link& link, const BridgeRegisterRequest& request)
{
    return link.kind != BridgeTransportKind::None && link.transport
        && link.transport->WriteBridgeRegister(request);
}

bool BridgeConnection::BridgeDispatchI2cRead(const Link& link, BridgeI2cRequest& request)
{
    return link.kind != BridgeTransportKind::None && link.transport
        && link.transport->I2cRead(request);
}

bool BridgeConnection::BridgeDispatchI2cWrite(const Link& link, const BridgeI2cRequest& request)
{
    return link.kind != BridgeTransportKind::None && link.transport
        && link.transport->I2cWrite(request);
}

// ---- bridge registers

HRESULT BridgeConnection::BridgeReadRegister(
    std::uint8_t reg, std::uint8_t count, std::uint32_t& value)
{
    return ReadRegister(*Snapshot(), reg, count, value);
}

HRESULT BridgeConnection::BridgeWriteRegister(
    std::uint8_t reg, std::uint8_t count, std::uint32_t value)
{
    return WriteRegister(*Snapshot(), reg, count, value);
}

HRESULT BridgeConnection::ReadRegister(
    const Link& link, std::uint8_t reg, std::uint8_t count, std::uint32_t& value)
{
    // Register accesses carry 1 to 4 bytes; any other count fails before the mutex is waited on.
    if (!link.transport || count < 1 || count > 4)
        return E_FAIL;
    BridgeRegisterRequest request;
    request.registerNumber = reg;
    request.count = count;
    MutexWait wait(link.mutex.get());
    if (!wait.Acquired() || !BridgeDispatchRegisterRead(link, request))
        return E_FAIL;
    // Bytes are assembled little-endian from all four slots; the request starts zero-filled, so
    // for count 2 with data {0x34, 0x12, 0, 0} the value is 0x1234.
    value = std::uint32_t {request.data[0]} | std::uint32_t {request.data[1]} << 8
        | std::uint32_t {request.data[2]} << 16 | std::uint32_t {request.data[3]} << 24;
    return S_OK;
}

HRESULT BridgeConnection::WriteRegister(
    const Link& link, std::uint8_t reg, std::uint8_t count, std::uint32_t value)
{
    if (!link.transport || count < 1 || count > 4)
        return E_FAIL;
    BridgeRegisterRequest request;
    request.registerNumber = reg;
    request.count = count;
    // Example: value 0x11223344 with count 2 fills data as {0x44, 0x33, 0, 0}.
    for (std::size_t i = 0; i < request.data.size(); ++i)
        request.data[i] = i < count ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    MutexWait wait(link.mutex.get());
    if (!wait.Acquired() || !BridgeDispatchRegisterWrite(link, request))
        return E_FAIL;
    return S_OK;
}

// ---- I2C

void BridgeConnection::BridgeSelectI2cMode(std::uint8_t mode, std::uint8_t flag)
{
    SelectI2cMode(*Snapshot(), mode, flag);
}

void BridgeConnection::SelectI2cMode(const Link& link, std::uint8_t mode, std::uint8_t flag)
{
    // A link that BridgeOpen did not mark connected leaves both the register and modeFlag_
    // untouched.
    if (!link.connected)
        return;
    // Two separate locked transactions; a failed read still writes, starting from 0.
    std::uint32_t value = 0;
    ReadRegister(link, kModeRegister, 1, value);
    // Example: register value 0x01 becomes 0x05 for mode 2; 0x05 becomes 0x01 for mode 1.
    value = mode == 1 ? (value & ~std::uint32_t {kModeBit}) : (value | kModeBit);
    WriteRegister(link, kModeRegister, 1, value & 0xFF);
    // modeFlag_ belongs to the connection, not the link, so it survives reconnects and is read by
    // every later I2C call.
    modeFlag_ = flag ? BridgeI2cRequest::kModeFlag : 0;
}

HRESULT BridgeConnection::BridgeI2cRead(
    std::uint8_t slave, std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out)
{
    const auto link = Snapshot();
    if (!link->connected)
        return E_FAIL;
    // The flags passed are whatever modeFlag_ holds when the transfer starts.
    return BridgeDoI2cRead(*link, slave, modeFlag_, subAddress, out);
}

HRESULT BridgeConnection::BridgeI2cWrite(std::uint8_t slave,
    std::span<const std::uint8_t> subAddress, std::span<const std::uint8_t> data)
{
    const auto link = Snapshot();
    if (!link->connected)
        return E_FAIL;
    return BridgeDoI2cWrite(*link, slave, modeFlag_, subAddress, data);
}

bool BridgeConnection::RequestFits(
    const Link& link, std::size_t subLength, std::size_t count, bool read)
{
    // The 64-byte caps of the request are checked before the route's own limit.
    return subLength <= BridgeI2cRequest::kCapacity && count <= BridgeI2cRequest::kCapacity
        && link.transport->Fits(subLength, count, read);
}

void BridgeConnection::PrepareI2cRequest(const Link& link, BridgeI2cRequest& request,
    std::uint8_t slave, std::uint16_t flags, std::span<const std::uint8_t> subAddress)
{
    // The request is reset to all zeros, so no field from an earlier use reaches the transport.
    request = {};
    request.slave = slave;
    if (slave == kEepromAddress) {
        // The EEPROM is reached with the mode bit clear. This step comes before the
        // transfer's own lock, so it is taken as two locked transactions of its own
        // rather than letting another thread's reports interleave with it.
        std::uint32_t mode = 0;
        if (Succeeded(ReadRegister(link, kModeRegister, 1, mode)))
            WriteRegister(link, kModeRegister, 1, mode & 0xFB);
        // The EEPROM gets no flags at all, so the recorded mode flag is dropped for it.
        request.flags = 0;
    } else {
        request.flags = flags;
    }
    if (!subAddress.empty()) {
        request.flags |= BridgeI2cRequest::kHasSubAddress;
        // The cast is lossless because RequestFits has already capped the sub-address at 64 bytes.
        request.subLength = static_cast<std::uint8_t>(subAddress.size());
        std::ranges::copy(subAddress, request.subAddress.begin());
        // The EEPROM takes its 16-bit address high byte first; callers give it low first.
        if (slave == kEepromAddress && subAddress.size() >= 2)
            std::swap(request.subAddress[0], request.subAddress[1]);
    }
}

HRESULT BridgeConnection::BridgeDoI2cRead(const Link& link, std::uint8_t slave, std::uint16_t flags,
    std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out)
{
    // The transport check must come first because RequestFits dereferences link.transport.
    if (!link.transport || !RequestFits(link, subAddress.size(), out.size(), true))
        return E_FAIL;
    BridgeI2cRequest request;
    PrepareI2cRequest(link, request, slave, flags, subAddress);
    request.count = static_cast<std::uint8_t>(out.size());
    // The lock is taken only after PrepareI2cRequest, whose EEPROM step waits on and releases this
    // same mutex in its own transactions.
    MutexWait wait(link.mutex.get());
    if (!wait.Acquired() || !BridgeDispatchI2cRead(link, request))
        return E_FAIL;
    // Only out.size() bytes are copied back; the rest of the 64-byte buffer is ignored.
    std::copy_n(request.data.begin(), out.size(), out.begin());
    return S_OK;
}

HRESULT BridgeConnection::BridgeDoI2cWrite(const Link& link, std::uint8_t slave,
    std::uint16_t flags, std::span<const std::uint8_t> subAddress,
    std::span<const std::uint8_t> data)
{
    if (!link.transport || !RequestFits(link, subAddress.size(), data.size(), false))
        return E_FAIL;
    BridgeI2cRequest request;
    PrepareI2cRequest(link, request, slave, flags, subAddress);
    request.count = static_cast<std::uint8_t>(data.size());
    std::ranges::copy(data, request.data.begin());
    MutexWait wait(link.mutex.get());
    if (!wait.Acquired() || !BridgeDispatchI2cWrite(link, request))
        return E_FAIL;
    return S_OK;
}

// ---- sensor registers

int BridgeConnection::WriteSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    // The result is discarded; TryWriteSensorRegister has already recorded any failure.
    TryWriteSensorRegister(reg, value);
    return 0;
}

int BridgeConnection::ReadSensorRegister(std::uint8_t reg, std::uint8_t* value)
{
    // Reading into a local keeps *value unchanged on failure and lets a null pointer through
    // without a write.
    std::uint8_t read = 0;
    if (TryReadSensorRegister(reg, read) && value)
        *value = read;
    return 0;
}

bool BridgeConnection::TryWriteSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    const auto link = Snapshot();
    // Every sensor access first sets the mode bit and modeFlag_, costing two extra register
    // transactions; an unconnected link skips that step and also skips the transfer below.
    SelectI2cMode(*link, kSensorMode, 1);
    HRESULT status = E_FAIL;
    if (link->connected) {
        const std::array<std::uint8_t, 1> subAddress {reg};
        const std::array<std::uint8_t, 1> data {value};
        status = BridgeDoI2cWrite(*link, kSensorAddress, modeFlag_, subAddress, data);
    }
    // A link that is not connected also counts as a failure, recorded with E_FAIL.
    if (!Succeeded(status))
        KeepSensorFailure(reg, true, status);
    return Succeeded(status);
}

bool BridgeConnection::TryReadSensorRegister(std::uint8_t reg, std::uint8_t& value)
{
    const auto link = Snapshot();
    SelectI2cMode(*link, kSensorMode, 1);
    HRESULT status = E_FAIL;
    if (link->connected) {
        const std::array<std::uint8_t, 1> subAddress {reg};
        std::array<std::uint8_t, 1> data {};
        status = BridgeDoI2cRead(*link, kSensorAddress, modeFlag_, subAddress, data);
        if (Succeeded(status))
            value = data[0];
    }
    if (!Succeeded(status))
        KeepSensorFailure(reg, false, status);
    return Succeeded(status);
}

void BridgeConnection::KeepSensorFailure(std::uint8_t reg, bool write, HRESULT status)
{
    std::lock_guard lock(failureMutex_);
    // Only the latest failure is kept; an earlier one not yet taken is overwritten.
    sensorFailure_ = SensorAccessFailure {reg, write, status};
}

std::optional<SensorAccessFailure> BridgeConnection::TakeSensorAccessFailure()
{
    std::lock_guard lock(failureMutex_);
    // The exchange clears the slot, so each failure is reported at most once.
    return std::exchange(sensorFailure_, std::nullopt);
}

} // namespace ostrelin
