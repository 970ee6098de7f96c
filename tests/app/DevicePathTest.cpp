// Device paths: the ids read out of them, the built-in model table and the translation of
// the system's device events.
#include "app/DevicePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>

namespace shell {

// GoogleTest finds these printers by argument-dependent lookup in `shell`, so a failed comparison
// prints the ids as vendor/product.
void PrintTo(const DeviceIds& ids, std::ostream* out)
{
    *out << ids.vendorId << '/' << ids.productId;
}

// Prints a change as "arrived" or "removed" followed by its path.
void PrintTo(const DeviceChange& change, std::ostream* out)
{
    *out << (change.arrived ? "arrived " : "removed ") << change.path;
}

namespace {

// Four characters are read after `VID_` and after `PID_`. A missing marker falls back to reading
// from index 3. For example, in "ABCDEF&PID_1234" the vendor is "DEF&" and the product "1234". In
// "X#VID_12" only "12" follows the marker, and the product, lacking `PID_`, reads "ID_1" from
// index 3. In "PID_" the vendor is "_" and nothing follows the marker.
TEST(DevicePathTest, ReadsTheIdsAfterTheFirstMarkers)
{
    const struct
    {
        const char* path;
        DeviceIds ids;
    } cases[] = {
        {"USB#VID_F0E1&PID_C005#6&2B1&0&2#{65e8773d-8f56-11d0}", {"F0E1", "C005"}},
        // Markers in lower case count: the path is upper-cased first.
        {"usb#vid_f0e1&pid_c00a#serial", {"F0E1", "C00A"}},
        // Only the first marker counts.
        {"USB#VID_1111&PID_2222#VID_3333&PID_4444", {"1111", "2222"}},
        // A missing marker reads from the path's fourth character on.
        {"ABCDEFGHIJ", {"DEFG", "DEFG"}},
        {"ABCDEF&PID_1234", {"DEF&", "1234"}},
        // Paths shorter than what is read give what is there, never more.
        {"ABC", {"", ""}},
        {"ABCDE", {"DE", "DE"}},
        {"", {"", ""}},
        {"X#VID_12", {"12", "ID_1"}},
        {"PID_", {"_", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParseDeviceIds(c.path), c.ids);
    }
}

// Every built-in model shares one vendor id. Matching ignores case on both ids and must be exact:
// "C00" does not match any model, and no match gives -1. The model codes are not consecutive, so
// the test lists them instead of counting up.
TEST(DevicePathTest, BuiltinTableHasElevenModelsOfOneVendorMatchedWithoutCase)
{
    std::set<int> codes;
    std::set<std::string> products;
    for (const BuiltinCameraModel& model : kBuiltinCameraModels) {
        EXPECT_STREQ(model.vendorId, kBuiltinVendorId);
        codes.insert(model.modelCode);
        products.insert(model.productId);
        EXPECT_EQ(MatchBuiltinCamera(model.productId, model.vendorId), model.modelCode);
        EXPECT_EQ(MatchBuiltinCamera(UpperCase(model.productId), "f0e1"), model.modelCode);
    }
    EXPECT_EQ(codes, (std::set<int> {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 17}));
    EXPECT_EQ(products.size(), 11u);

    EXPECT_EQ(MatchBuiltinCamera("c00a", "f0e1"), 10);
    EXPECT_EQ(MatchBuiltinCamera("C001", "F0E2"), -1); // the simulated cameras' vendor
    EXPECT_EQ(MatchBuiltinCamera("C00", "F0E1"), -1);
    EXPECT_EQ(MatchBuiltinCamera("", ""), -1);
}

// Builds an event field by field in the order the struct declares. The product and interface
// strings default to empty for events that do not need them.
UdevEvent Event(const char* action, const char* subsystem, const char* devtype, const char* devpath,
    const char* vendor, const char* model, const char* product = "", const char* interfaces = "")
{
    return {action, subsystem, devtype, devpath, vendor, model, product, interfaces};
}

// The sysfs path of a USB device. Events for a video node under it, and for the device itself,
// must translate to this same path.
constexpr const char* kUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";

// Only "add" and "remove" events pass, and only for a video node below a USB device, or for a USB
// device (not an interface) whose interface list has class 0e, the USB video class, in either
// case. The path becomes "USB#VID_" + vendor + "&PID_" + product + "#" + the USB device path, with
// the ids upper-cased. Missing ids come from PRODUCT, padded to four digits: "46d/825/12" gives
// 046D and 0825. Ids that are not hex, or absent, drop the event.
TEST(DevicePathTest, TranslatesCameraEventsIntoOnePathPerUsbDevice)
{
    const struct
    {
        const char* name;
        UdevEvent event;
        std::optional<DeviceChange> change;
    } cases[] = {
        {"video device arrives",
            Event("add", "video4linux", "",
                "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/video4linux/video0", "f0e1",
                "c005"),
            DeviceChange {true, std::string("USB#VID_F0E1&PID_C005#") + kUsb}},
        {"the same camera's USB device",
            Event("add", "usb", "usb_device", kUsb, "f0e1", "c005", "f0e1/c005/100",
                ":0e0100:0e0200:"),
            DeviceChange {true, std::string("USB#VID_F0E1&PID_C005#") + kUsb}},
        {"ids from PRODUCT when the properties are missing",
            Event("remove", "usb", "usb_device", kUsb, "", "", "46d/825/12", ":0E0100:"),
            DeviceChange {false, std::string("USB#VID_046D&PID_0825#") + kUsb}},
        {"video device leaves",
            Event("remove", "video4linux", "", "/devices/x/usb2/2-1/2-1:1.0/video4linux/video2",
                "046d", "0825"),
            DeviceChange {false, "USB#VID_046D&PID_0825#/devices/x/usb2/2-1"}},
        {"a USB device without a video interface (a mouse)",
            Event("add", "usb", "usb_device", kUsb, "046d", "c077", "46d/c077/7200", ":030102:"),
            std::nullopt},
        {"a USB interface, not the device",
            Event("add", "usb", "usb_interface", "/devices/x/usb1/1-2/1-2:1.0", "f0e1", "c005", "",
                ":0e0100:"),
            std::nullopt},
        {"configuration change",
            Event("change", "video4linux", "", "/devices/x/usb1/1-2/1-2:1.0/video4linux/video0",
                "f0e1", "c005"),
            std::nullopt},
        {"bind", Event("bind", "usb", "usb_device", kUsb, "f0e1", "c005", "", ":0e0100:"),
            std::nullopt},
        {"another subsystem", Event("add", "block", "disk", "/devices/x/block/sda", "f0e1", "c005"),
            std::nullopt},
        {"ids that are not hex",
            Event("add", "video4linux", "", "/devices/x/usb1/1-2/1-2:1.0/video4linux/video0",
                "zz&#", "c005"),
            std::nullopt},
        {"no ids at all",
            Event(
                "add", "video4linux", "", "/devices/x/usb1/1-2/1-2:1.0/video4linux/video0", "", ""),
            std::nullopt},
        {"a video device that is not below a USB device",
            Event("add", "video4linux", "", "/video4linux/video0", "f0e1", "c005"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslateUdevEvent(c.event), c.change);
    }
}

// A translated path parses back to the ids it was built from, so the device events feed straight
// into the built-in model match.
TEST(DevicePathTest, TranslatedPathsReadBackTheirIds)
{
    const auto change = TranslateUdevEvent(
        Event("add", "usb", "usb_device", kUsb, "f0e1", "c00a", "", ":0e0100:"));
    ASSERT_TRUE(change);
    const DeviceIds ids = ParseDeviceIds(change->path);
    EXPECT_EQ(MatchBuiltinCamera(ids.productId, ids.vendorId), 10);
}

// An exact repeat of the change before it is dropped. An arrival after a removal of the same path
// passes again, and a change for another path passes even right after an arrival.
TEST(DevicePathTest, RepeatFilterPassesOnlyTheFirstOfEqualChanges)
{
    DeviceChangeFilter filter;
    const DeviceChange in {true, "USB#VID_F0E1&PID_C005#a"};
    const DeviceChange out {false, "USB#VID_F0E1&PID_C005#a"};
    const DeviceChange other {true, "USB#VID_F0E1&PID_C005#b"};
    EXPECT_TRUE(filter.Accept(in));
    EXPECT_FALSE(filter.Accept(in));
    EXPECT_TRUE(filter.Accept(out));
    EXPECT_FALSE(filter.Accept(out));
    EXPECT_TRUE(filter.Accept(in)); // plugged in again
    EXPECT_TRUE(filter.Accept(other));
}

} // namespace
} // namespace shell
