// The bridge layer's entry points on the process's one connection.
#pragma once

#include "bridge/BridgeConnection.h"

namespace ostrelin {

// Each wrapper forwards to the single process-wide connection; the first call of any of them
// constructs it on the system's HID and video-device ports.
inline void BridgeOpen()
{
    BridgeConnection::Process().BridgeOpen();
}
// Returns 1 when a route was found and 0 otherwise; the layer counts as connected only when a
// BridgeOpen had already connected it.
inline int BridgeConnect()
{
    return BridgeConnection::Process().BridgeConnect();
}
inline void BridgeDisconnect()
{
    BridgeConnection::Process().BridgeDisconnect();
}

inline void BridgeSelectI2cMode(std::uint8_t mode, std::uint8_t flag)
{
    BridgeConnection::Process().BridgeSelectI2cMode(mode, flag);
}

inline HRESULT BridgeI2cRead(
    std::uint8_t slave, std::span<const std::uint8_t> subAddress, std::span<std::uint8_t> out)
{
    return BridgeConnection::Process().BridgeI2cRead(slave, subAddress, out);
}

inline HRESULT BridgeI2cWrite(std::uint8_t slave, std::span<const std::uint8_t> subAddress,
    std::span<const std::uint8_t> data)
{
    return BridgeConnection::Process().BridgeI2cWrite(slave, subAddress, data);
}

inline HRESULT BridgeReadRegister(std::uint8_t reg, std::uint8_t count, std::uint32_t& value)
{
    return BridgeConnection::Process().BridgeReadRegister(reg, count, value);
}

inline HRESULT BridgeWriteRegister(std::uint8_t reg, std::uint8_t count, std::uint32_t value)
{
    return BridgeConnection::Process().BridgeWriteRegister(reg, count, value);
}

// Returns 0 even when the transfer fails; the failure is only kept for TakeSensorAccessFailure.
inline int WriteSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    return BridgeConnection::Process().WriteSensorRegister(reg, value);
}

inline int ReadSensorRegister(std::uint8_t reg, std::uint8_t* value)
{
    return BridgeConnection::Process().ReadSensorRegister(reg, value);
}

// True when the transfer went through; a failed read leaves `value` as it was.
inline bool TryWriteSensorRegister(std::uint8_t reg, std::uint8_t value)
{
    return BridgeConnection::Process().TryWriteSensorRegister(reg, value);
}

// Prefer this pair when the caller must act on a failure; the int wrappers above always answer 0
// whatever happens.
inline bool TryReadSensorRegister(std::uint8_t reg, std::uint8_t& value)
{
    return BridgeConnection::Process().TryReadSensorRegister(reg, value);
}

} // namespace ostrelin
