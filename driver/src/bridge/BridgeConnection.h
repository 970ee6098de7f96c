// The bridge access layer: one connection to the bridge chip over the first route that answers.
//
// The routes are tried in the order HID, extension unit, property set A, property set
// B. Every register access and I2C transfer is serialised by the named bridge mutex,
// across threads and across the user's processes, each wait bounded by one second.
// Each operation works on a snapshot of the connection, so reconnecting while another
// thread talks to the sensor cannot pull a transport away under it, and never waits
// for a stream of transfers to pause.
#pragma once

#include "bridge/BridgeRequests.h"
#include "bridge/BridgeTransport.h"

#include "driver/platform/ComStatus.h"
#include "driver/platform/HidPort.h"
#include "driver/platform/KsPort.h"
#include "driver/platform/NamedMutex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace ostrelin {

// A sensor access whose wrapper had to answer 0 although the transfer failed.
struct SensorAccessFailure
{
    std::uint8_t registerNumber = 0;
    bool write = false;
    HRESULT status = E_FAIL;
};

class BridgeConnection
{
public:
    static constexpr const char* kMutexName = "Bridge VideoClass HidClass Library";
    static constexpr std::chrono::milliseconds kLockTimeout {1000};
    static constexpr std::uint8_t kSensorAddress = 0xBA;
    static constexpr std::uint8_t kEepromAddress = 0xA0;

    BridgeConnection(platform::HidPort& hid, platform::VideoDevicePort& videoDevices);
    ~BridgeConnection();
    BridgeConnection(const BridgeConnection&) = delete;
    BridgeConnection& operator=(const BridgeConnection&) = delete;

    // The process's connection, on the system's devices.
    static BridgeConnection& Process();

    void BridgeOpen();
    int BridgeConnect();
    void BridgeDisconnect();

    void BridgeSelectI2cMode(std::uint8_t mode, std::uint8_t flag);
    HRESULT BridgeI2cRead(
        std::uint8_t slave, std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out);
    HRESULT BridgeI2cWrite(std::uint8_t slave, std::span<const std::uint8_t> subAddress,
        std::span<const std::uint8_t> data);
    HRESULT BridgeReadRegister(std::uint8_t reg, std::uint8_t count, std::uint32_t& value);
    HRESULT BridgeWriteRegister(std::uint8_t reg, std::uint8_t count, std::uint32_t value);

    // Both answer 0 whatever happens; a failed transfer is kept for TakeSensorAccessFailure.
    int WriteSensorRegister(std::uint8_t reg, std::uint8_t value);
    // On failure the output byte keeps its previous content.
    int ReadSensorRegister(std::uint8_t reg, std::uint8_t* value);
    // The same transfers, telling whether they went through: the camera device reports a
    // sensor it cannot reach to its host instead of taking a failed read's bytes.
    bool TryWriteSensorRegister(std::uint8_t reg, std::uint8_t value);
    bool TryReadSensorRegister(std::uint8_t reg, std::uint8_t& value);
    // The latest failed sensor access since the last call, if any.
    std::optional<SensorAccessFailure> TakeSensorAccessFailure();

    bool Connected() const;
    BridgeTransportKind Kind() const;

private:
    class MutexWait;
    // One connection: what BridgeOpen found. Replaced whole, never changed in place.
    struct Link
    {
        bool connected = false;
        BridgeTransportKind kind = BridgeTransportKind::None;
        std::shared_ptr<BridgeTransport> transport;
        std::shared_ptr<platform::NamedMutex> mutex;
    };

    std::shared_ptr<const Link> Snapshot() const;
    void Publish(std::shared_ptr<const Link> link);

    Link Search();
    bool BridgeOpenHid(Link& link);
    bool BridgeOpenExtensionUnit(Link& link);
    bool BridgeOpenKsRoute(Link& link, BridgeTransportKind kind);
    static void Adopt(Link& link, std::unique_ptr<BridgeTransport> transport);

    static bool BridgeDispatchRegisterRead(const Link& link, BridgeRegisterRequest& request);
    static bool BridgeDispatchRegisterWrite(const Link& link, const BridgeRegisterRequest& request);
    static bool BridgeDispatchI2cRead(const Link& link, BridgeI2cRequest& request);
    static bool BridgeDispatchI2cWrite(const Link& link, const BridgeI2cRequest& request);

    static HRESULT ReadRegister(
        const Link& link, std::uint8_t reg, std::uint8_t count, std::uint32_t& value);
    static HRESULT WriteRegister(
        const Link& link, std::uint8_t reg, std::uint8_t count, std::uint32_t value);
    void SelectI2cMode(const Link& link, std::uint8_t mode, std::uint8_t flag);
    static bool RequestFits(const Link& link, std::size_t subLength, std::size_t count, bool read);
    // Builds the request's head: the 0xA0 mode step and address swap, or the recorded flags.
    static void PrepareI2cRequest(const Link& link, BridgeI2cRequest& request, std::uint8_t slave,
        std::uint16_t flags, std::span<const std::uint8_t> subAddress);
    static HRESULT BridgeDoI2cRead(const Link& link, std::uint8_t slave, std::uint16_t flags,
        std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out);
    static HRESULT BridgeDoI2cWrite(const Link& link, std::uint8_t slave, std::uint16_t flags,
        std::span<const std::uint8_t> subAddress, std::span<const std::uint8_t> data);
    void KeepSensorFailure(std::uint8_t reg, bool write, HRESULT status);

    platform::HidPort& hid_;
    platform::VideoDevicePort& videoDevices_;

    std::mutex connectMutex_; // one connect or disconnect at a time
    mutable std::mutex linkMutex_; // guards the pointer below only
    std::shared_ptr<const Link> link_;
    std::atomic<std::uint8_t> modeFlag_ {0};

    std::mutex failureMutex_;
    std::optional<SensorAccessFailure> sensorFailure_;
};

} // namespace ostrelin
