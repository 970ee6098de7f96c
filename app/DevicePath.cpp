// Parsing and translating camera device paths.
#include "app/DevicePath.h"

#include <algorithm>
#include <cctype>

namespace shell {

namespace {

// The (at most) 4 characters after `marker`; a missing marker reads from index 3, as a
// search result of -1 plus the marker's length would.
std::string IdAfter(std::string_view upper, std::string_view marker)
{
    const std::size_t found = upper.find(marker);
    const std::size_t start
        = found == std::string_view::npos ? marker.size() - 1 : found + marker.size();
    if (start >= upper.size())
        return {};
    return std::string(upper.substr(start, 4));
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first so that a longer string never matches its prefix; the characters
    // are cast to unsigned char so toupper never sees a negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
            == std::toupper(static_cast<unsigned char>(y));
    });
}

// 1 to 4 hex digits, upper-cased and padded to 4; empty when the text is not such an id.
std::string NormaliseId(std::string_view text)
{
    // Both cases of hex digit pass: "46d" becomes "046D", while "12345" or "xyz" give an empty id.
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return {};
    return std::string(4 - text.size(), '0') + UpperCase(text);
}

// "46d/825/12" -> vendor and product.
DeviceIds IdsFromProduct(std::string_view product)
{
    // With no slash, both ids are empty and the caller rejects the event.
    const std::size_t first = product.find('/');
    if (first == std::string_view::npos)
        return {};
    const std::size_t second = product.find('/', first + 1);
    const std::string_view vendor = product.substr(0, first);
    // For "46d/825/12", first is 3 and second is 7, so the model is "825". Without a second slash
    // the model runs to the end.
    const std::string_view model = product.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    return {NormaliseId(vendor), NormaliseId(model)};
}

bool HasVideoInterface(std::string_view interfaces)
{
    // Entries are ":ccssppp" per interface; class 0x0E is video.
    return interfaces.find(":0e") != std::string_view::npos
        || interfaces.find(":0E") != std::string_view::npos;
}

} // namespace

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

DeviceIds ParseDeviceIds(std::string_view devicePath)
{
    const std::string upper = UpperCase(devicePath);
    return {IdAfter(upper, "VID_"), IdAfter(upper, "PID_")};
}

int MatchBuiltinCamera(std::string_view productId, std::string_view vendorId)
{
    // The table is walked in order and the first entry matching both ids wins; note that the
    // product id is the first argument.
    for (const BuiltinCameraModel& model : kBuiltinCameraModels)
        if (EqualNoCase(model.productId, productId) && EqualNoCase(model.vendorId, vendorId))
            return model.modelCode;
    return -1;
}

std::string MakeDevicePath(
    std::string_view vendorId, std::string_view productId, std::string_view device)
{
    // The ids and the device are inserted as given, without any checks.
    std::string path = "USB#VID_";
    path += vendorId;
    path += "&PID_";
    path += productId;
    path += '#';
    path += device;
    return path;
}

std::optional<DeviceChange> TranslateUdevEvent(const UdevEvent& event)
{
    bool arrived = false;
    // Actions other than "add" and "remove" yield no change.
    if (event.action == "add")
        arrived = true;
    else if (event.action != "remove")
        return std::nullopt;

    std::string device;
    if (event.subsystem == "video4linux") {
        // ".../1-2/1-2:1.0/video4linux/video0": the USB device is two levels up.
        const std::size_t video = event.devpath.find("/video4linux/");
        if (video == std::string::npos)
            return std::nullopt;
        const std::string interfacePath = event.devpath.substr(0, video);
        const std::size_t slash = interfacePath.rfind('/');
        // For "/d/1-2/1-2:1.0/video4linux/video0", the interface path is "/d/1-2/1-2:1.0" and the
        // device is "/d/1-2". A slash at 0 would leave no device.
        if (slash == std::string::npos || slash == 0)
            return std::nullopt;
        device = interfacePath.substr(0, slash);
    } else if (event.subsystem == "usb") {
        // Interface events and USB devices without a video-class interface are dropped.
        if (event.devtype != "usb_device" || !HasVideoInterface(event.usbInterfaces))
            return std::nullopt;
        device = event.devpath;
    } else {
        return std::nullopt;
    }
    if (device.empty())
        return std::nullopt;

    DeviceIds ids {NormaliseId(event.vendorId), NormaliseId(event.modelId)};
    // PRODUCT is consulted only when either id is missing, and then it replaces both ids together.
    if ((ids.vendorId.empty() || ids.productId.empty()) && !event.product.empty())
        ids = IdsFromProduct(event.product);
    if (ids.vendorId.empty() || ids.productId.empty())
        return std::nullopt;
    // Ids "046D" and "0825" with device "/d/1-2" give "USB#VID_046D&PID_0825#/d/1-2".
    return DeviceChange {arrived, MakeDevicePath(ids.vendorId, ids.productId, device)};
}

bool DeviceChangeFilter::Accept(const DeviceChange& change)
{
    // Only the immediately previous change is compared, and the first call is always accepted. An
    // add followed by a second equal add loses the second, but add, remove, add all pass.
    if (last_ && *last_ == change)
        return false;
    last_ = change;
    return true;
}

} // namespace shell
