// The abstract HID class interface the bridge layer enumerates, describes and talks through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrelin::platform {

// What describing an interface yields that the bridge layer needs.
struct HidDeviceDescription
{
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
    // Report id of every value capability of the feature reports, in table order.
    std::vector<std::uint8_t> featureValueReportIds;
};

// An interface opened for reading and writing.
class HidDevice
{
public:
    virtual ~HidDevice() = default;
    // report[0] is the report id; the whole span is handed over.
    virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
    // report[0] holds the report id on entry; the device fills the rest.
    virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
};

class HidPort
{
public:
    virtual ~HidPort() = default;
    // Paths of the present HID interfaces, in enumeration order.
    virtual std::vector<std::string> EnumerateDevicePaths() = 0;
    // Opens the interface without access rights and describes it; nullopt when either fails.
    virtual std::optional<HidDeviceDescription> DescribeDevice(const std::string& path) = 0;
    // Opens an existing interface for reading and writing; null on failure.
    virtual std::unique_ptr<HidDevice> OpenDevice(const std::string& path) = 0;
};

} // namespace ostrelin::platform
