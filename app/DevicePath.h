// Camera device paths: the vendor and product ids read out of a path, the table of the
// camera models the program knows by id, and the translation of a system device event
// into the path form the camera manager understands ("USB#VID_vvvv&PID_pppp#<device>", the
// form the simulated cameras use as well). A path is only ever parsed here; it never
// becomes part of a command or a file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct DeviceIds
{
    std::string vendorId;
    std::string productId;
    friend bool operator==(const DeviceIds&, const DeviceIds&) = default;
};

std::string UpperCase(std::string_view text);

// The 4 characters after the first "VID_" and the first "PID_" of the upper-cased path. A
// missing marker reads from the path's fourth character on; whatever lies beyond the end of
// the path is simply not there, so the ids may be shorter than 4 characters.
DeviceIds ParseDeviceIds(std::string_view devicePath);

// The model code of the built-in model with these ids (compared without regard to case),
// -1 for none.
int MatchBuiltinCamera(std::string_view productId, std::string_view vendorId);

// The built-in models: one vendor id and a product id per model code.
struct BuiltinCameraModel
{
    const char* productId;
    const char* vendorId;
    int modelCode;
};
inline constexpr const char* kBuiltinVendorId = "F0E1";
inline constexpr BuiltinCameraModel kBuiltinCameraModels[] = {
    {"C001", kBuiltinVendorId, 1},
    {"C002", kBuiltinVendorId, 2},
    {"C003", kBuiltinVendorId, 3},
    {"C004", kBuiltinVendorId, 4},
    {"C005", kBuiltinVendorId, 5},
    {"C006", kBuiltinVendorId, 6},
    {"C007", kBuiltinVendorId, 7},
    {"C009", kBuiltinVendorId, 9},
    {"C00A", kBuiltinVendorId, 10},
    {"C00B", kBuiltinVendorId, 11},
    {"C011", kBuiltinVendorId, 17},
};

// One event of the system's device monitor, as far as the translation reads it.
struct UdevEvent
{
    std::string action; // "add", "remove", ...
    std::string subsystem; // "video4linux", "usb"
    std::string devtype; // "usb_device", "usb_interface", ...
    std::string devpath; // "/devices/pci0000:00/.../1-2" (sysfs path below /sys)
    std::string vendorId; // ID_VENDOR_ID, 4 hex digits
    std::string modelId; // ID_MODEL_ID
    std::string product; // PRODUCT of a USB device: "vid/pid/release" in short hex
    std::string usbInterfaces; // ID_USB_INTERFACES: ":0e0100:0e0200:..."
};

struct DeviceChange
{
    bool arrived = false;
    std::string path;
    friend bool operator==(const DeviceChange&, const DeviceChange&) = default;
};

// Only cameras count: a video device, or a whole USB device with a video interface. Its
// path names the USB device, so a camera's USB and video events give the same path.
std::optional<DeviceChange> TranslateUdevEvent(const UdevEvent& event);

// "USB#VID_vvvv&PID_pppp#device".
std::string MakeDevicePath(
    std::string_view vendorId, std::string_view productId, std::string_view device);

// One plug gives several system events for the same device; only the first of a run of
// equal changes goes on.
class DeviceChangeFilter
{
public:
    bool Accept(const DeviceChange& change);

private:
    std::optional<DeviceChange> last_;
};

} // namespace shell
