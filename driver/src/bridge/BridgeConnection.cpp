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

constexpr std::uint8_t kModeRegister = 6;
constexpr std::uint8_t kModeBit = 0x04;
constexpr std::uint8_t kProbeRegister = 10;
constexpr std::uint8_t kSensorMode = 2;

} // namespace

// Holds the named mutex for one transaction; Acquired() is false after a time-out.
class BridgeConnection::MutexWait
{
public:
    explicit MutexWait(platform::NamedMutex* mutex)
        : mutex_(mutex)
        , acquired_(
              mutex && mutex->Wait(kLockTimeout) == platform::NamedMutex::WaitResult::Acquired)
    { }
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

BridgeConnection::BridgeConnection(platform::HidPort& hid, platform::VideoDevicePort& videoDevices)
    : hid_(hid)
    , videoDevices_(videoDevices)
{ }

BridgeConnection::~BridgeConnection()
{
    BridgeDisconnectLocked();
}

BridgeConnection& BridgeConnection::Process()
{
    static BridgeConnection connection(
        platform::SystemHidPort(), platform::SystemVideoDevicePort());
    return connection;
}

bool BridgeConnection::Connected() const
{
    std::shared_lock lock(state_);
    return connected_;
}

BridgeTransportKind BridgeConnection::Kind() const
{
    std::shared_lock lock(state_);
    return kind_;
}

// ---- connecting

void BridgeConnection::BridgeOpen()
{
    std::unique_lock lock(state_);
    if (connected_)
        BridgeDisconnectLocked();
    connected_ = BridgeConnectLocked() == 1;
}

int BridgeConnection::BridgeConnect()
{
    std::unique_lock lock(state_);
    return BridgeConnectLocked();
}

void BridgeConnection::BridgeDisconnect()
{
    std::unique_lock lock(state_);
    BridgeDisconnectLocked();
}

int BridgeConnection::BridgeConnectLocked()
{
    if (kind_ != BridgeTransportKind::None)
        BridgeDisconnectLocked();
    if (BridgeOpenHid() || BridgeOpenExtensionUnit()
        || BridgeOpenKsRoute(BridgeTransportKind::KsRouteA)
        || BridgeOpenKsRoute(BridgeTransportKind::KsRouteB))
        return 1;
    return 0;
}

void BridgeConnection::BridgeDisconnectLocked()
{
    transport_.reset();
    mutex_.reset();
    kind_ = BridgeTransportKind::None;
    connected_ = false;
}

void BridgeConnection::Adopt(std::unique_ptr<BridgeTransport> transport)
{
    kind_ = transport->Kind();
    transport_ = std::move(transport);
    mutex_ = platform::NamedMutex::Create(kMutexName);
}

int BridgeConnection::BridgeOpenHid()
{
    auto transport = HidBridgeTransport::Find(hid_);
    if (!transport)
        return 0;
    Adopt(std::move(transport));
    return 1;
}

// The bridge maker's own registration step (a registry look-up, then loading its
// component or starting its installer with raised rights) is deliberately absent: it
// would run code nobody has checked. The route is there when its nodes answer.
int BridgeConnection::BridgeOpenExtensionUnit()
{
    for (const auto& device : ListVideoDevices(videoDevices_, platform::kVideoInputCategory)) {
        auto filter = BindVideoDeviceByPath(
            videoDevices_, platform::kVideoInputCategory, VideoDeviceKey(device));
        if (!filter)
            continue;
        auto unit = ExtensionUnitTransport::OpenExtensionUnitOnFilter(*filter);
        if (!unit)
            continue;
        Adopt(std::make_unique<ExtensionUnitTransport>(std::move(unit), std::move(filter)));
        return 1;
    }
    return 0;
}

int BridgeConnection::BridgeOpenKsRoute(BridgeTransportKind kind)
{
    const platform::Guid& category = kind == BridgeTransportKind::KsRouteA
        ? platform::kVideoInputCategory
        : platform::kPropertySetBCategory;
    kind_ = kind;
    for (const auto& device : ListVideoDevices(videoDevices_, category)) {
        std::unique_ptr<platform::KsControl> control;
        if (auto filter = BindVideoDeviceByPath(videoDevices_, category, VideoDeviceKey(device)))
            control = filter->QueryKsControl();
        if (!control)
            continue;
        if (kind == BridgeTransportKind::KsRouteA)
            transport_ = std::make_unique<KsRouteATransport>(std::move(control));
        else
            transport_ = std::make_unique<KsRouteBTransport>(std::move(control));
        // The bridge answers its probe register only when the property set is really its.
        BridgeRegisterRequest probe;
        probe.registerNumber = kProbeRegister;
        probe.count = 1;
        if (BridgeDispatchRegisterRead(probe)) {
            mutex_ = platform::NamedMutex::Create(kMutexName);
            return 1;
        }
        transport_.reset();
    }
    kind_ = BridgeTransportKind::None;
    return 0;
}

// ---- dispatch (the caller holds the state lock)

bool BridgeConnection::BridgeDispatchRegisterRead(BridgeRegisterRequest& request)
{
    return kind_ != BridgeTransportKind::None && transport_
        && transport_->ReadBridgeRegister(request);
}

bool BridgeConnection::BridgeDispatchRegisterWrite(const BridgeRegisterRequest& request)
{
    return kind_ != BridgeTransportKind::None && transport_
        && transport_->WriteBridgeRegister(request);
}

bool BridgeConnection::BridgeDispatchI2cRead(BridgeI2cRequest& request)
{
    return kind_ != BridgeTransportKind::None && transport_ && transport_->I2cRead(request);
}

bool BridgeConnection::BridgeDispatchI2cWrite(const BridgeI2cRequest& request)
{
    return kind_ != BridgeTransportKind::None && transport_ && transport_->I2cWrite(request);
}

// ---- bridge registers

HRESULT BridgeConnection::BridgeReadRegister(
    std::uint8_t reg, std::uint8_t count, std::uint32_t& value)
{
    std::shared_lock lock(state_);
    return ReadRegisterLocked(reg, count, value);
}

HRESULT BridgeConnection::BridgeWriteRegister(
    std::uint8_t reg, std::uint8_t count, std::uint32_t value)
{
    std::shared_lock lock(state_);
    return WriteRegisterLocked(reg, count, value);
}

HRESULT BridgeConnection::ReadRegisterLocked(
    std::uint8_t reg, std::uint8_t count, std::uint32_t& value)
{
    if (!transport_ || count < 1 || count > 4)
        return E_FAIL;
    BridgeRegisterRequest request;
    request.registerNumber = reg;
    request.count = count;
    MutexWait wait(mutex_.get());
    if (!wait.Acquired() || !BridgeDispatchRegisterRead(request))
        return E_FAIL;
    value = std::uint32_t {request.data[0]} | std::uint32_t {request.data[1]} << 8
        | std::uint32_t {request.data[2]} << 16 | std::uint32_t {request.data[3]} << 24;
    return S_OK;
}

HRESULT BridgeConnection::WriteRegisterLocked(
    std::uint8_t reg, std::uint8_t count, std::uint32_t value)
{
    if (!transport_ || count < 1 || count > 4)
        return E_FAIL;
    BridgeRegisterRequest request;
    request.registerNumber = reg;
    request.count = count;
    for (std::size_t i = 0; i < request.data.size(); ++i)
        request.data[i] = i < count ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    MutexWait wait(mutex_.get());
    if (!wait.Acquired() || !BridgeDispatchRegisterWrite(request))
        return E_FAIL;
    return S_OK;
}

// ---- I2C

void BridgeConnection::BridgeSelectI2cMode(std::uint8_t mode, std::uint8_t flag)
{
    std::shared_lock lock(state_);
    SelectI2cModeLocked(mode, flag);
}

void BridgeConnection::SelectI2cModeLocked(std::uint8_t mode, std::uint8_t flag)
{
    if (!connected_)
        return;
    // Two separate locked transactions; a failed read still writes, starting from 0.
    std::uint32_t value = 0;
    ReadRegisterLocked(kModeRegister, 1, value);
    value = mode == 1 ? (value & ~std::uint32_t {kModeBit}) : (value | kModeBit);
    WriteRegisterLocked(kModeRegister, 1, value & 0xFF);
    modeFlag_ = flag ? BridgeI2cRequest::kModeFlag : 0;
}

HRESULT BridgeConnection::BridgeI2cRead(
    std::uint8_t slave, std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out)
{
    std::shared_lock lock(state_);
    if (!connected_)
        return E_FAIL;
    return BridgeDoI2cRead(slave, modeFlag_, subAddress, out);
}

HRESULT BridgeConnection::BridgeI2cWrite(std::uint8_t slave,
    std::span<const std::uint8_t> subAddress, std::span<const std::uint8_t> data)
{
    std::shared_lock lock(state_);
    if (!connected_)
        return E_FAIL;
    return BridgeDoI2cWrite(slave, modeFlag_, subAddress, data);
}

bool BridgeConnection::RequestFits(std::size_t subLength, std::size_t count, bool read) const
{
    return subLength <= BridgeI2cRequest::kCapacity && count <= BridgeI2cRequest::kCapacity
        && transport_->Fits(subLength, count, read);
}

void BridgeConnection::PrepareI2cRequest(BridgeI2cRequest& request, std::uint8_t slave,
    std::uint16_t flags, std::span<const std::uint8_t> subAddress)
{
    request = {};
    request.slave = slave;
    if (slave == kEepromAddress) {
        // The EEPROM is reached with the mode bit clear. Unlike the sensor path this step
        // is not inside the transfer's lock, so it is taken as two locked transactions
        // of its own rather than letting another thread's reports interleave.
        std::uint32_t mode = 0;
        if (Succeeded(ReadRegisterLocked(kModeRegister, 1, mode)))
            WriteRegisterLocked(kModeRegister, 1, mode & 0xFB);
        request.flags = 0;
    } else {
        request.flags = flags;
    }
    if (!subAddress.empty()) {
        request.flags |= BridgeI2cRequest::kHasSubAddress;
        request.subLength = static_cast<std::uint8_t>(subAddress.size());
        std::ranges::copy(subAddress, request.subAddress.begin());
        // The EEPROM takes its 16-bit address high byte first; callers give it low first.
        if (slave == kEepromAddress && subAddress.size() >= 2)
            std::swap(request.subAddress[0], request.subAddress[1]);
    }
}

HRESULT BridgeConnection::BridgeDoI2cRead(std::uint8_t slave, std::uint16_t flags,
    std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out)
{
    if (!transport_ || !RequestFits(subAddress.size(), out.size(), true))
        return E_FAIL;
    BridgeI2cRequest request;
    PrepareI2cRequest(request, slave, flags, subAddress);
    request.count = static_cast<std::uint8_t>(out.size());
    MutexWait wait(mutex_.get());
    if (!wait.Acquired() || !BridgeDispatchI2cRead(request))
        return E_FAIL;
    std::copy_n(request.data.begin(), out.size(), out.begin());
    return S_OK;
}

HRESULT BridgeConnection::BridgeDoI2cWrite(std::uint8_t slave, std::uint16_t flags,
    std::span<const std::uint8_t> subAddress, std::span<const std::uint8_t> data)
{
    if (!transport_ || !RequestFits(subAddress.size(), data.size(), false))
        return E_FAIL;
    BridgeI2cRequest request;
    PrepareI2cRequest(request, slave, flags, subAddress);
    request.count = static_cast<std::uint8_t>(data.size());
    std::ranges::copy(data, request.data.begin());
    MutexWait wait(mutex_.get());
    if (!wait.Acquired() || !BridgeDispatchI2cWrite(request))
        return E_FAIL;
    return S_OK;
}

// ---- sensor registers

int BridgeConnection::WriteSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    HRESULT status = E_FAIL;
    {
        std::shared_lock lock(state_);
        SelectI2cModeLocked(kSensorMode, 1);
        if (connected_) {
            const std::array<std::uint8_t, 1> subAddress {reg};
            const std::array<std::uint8_t, 1> data {value};
            status = BridgeDoI2cWrite(kSensorAddress, modeFlag_, subAddress, data);
        }
    }
    if (!Succeeded(status))
        KeepSensorFailure(reg, true, status);
    return 0;
}

int BridgeConnection::ReadSensorRegister(std::uint8_t reg, std::uint8_t* value)
{
    HRESULT status = E_FAIL;
    {
        std::shared_lock lock(state_);
        SelectI2cModeLocked(kSensorMode, 1);
        if (connected_) {
            const std::array<std::uint8_t, 1> subAddress {reg};
            std::array<std::uint8_t, 1> data {};
            status = BridgeDoI2cRead(kSensorAddress, modeFlag_, subAddress, data);
            if (Succeeded(status) && value)
                *value = data[0];
        }
    }
    if (!Succeeded(status))
        KeepSensorFailure(reg, false, status);
    return 0;
}

void BridgeConnection::KeepSensorFailure(std::uint8_t reg, bool write, HRESULT status)
{
    std::lock_guard lock(failureMutex_);
    sensorFailure_ = SensorAccessFailure {reg, write, status};
}

std::optional<SensorAccessFailure> BridgeConnection::TakeSensorAccessFailure()
{
    std::lock_guard lock(failureMutex_);
    return std::exchange(sensorFailure_, std::nullopt);
}

} // namespace ostrelin
