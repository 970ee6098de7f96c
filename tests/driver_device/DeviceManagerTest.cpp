// The device manager's path reading: upper-casing and the hexadecimal ids behind the markers.
#include "device/DeviceManager.h"
#include "device/HdCamera.h"

#include <gtest/gtest.h>

namespace {

// Characters that are not hex digits are skipped: "7g5" reads as 0x75 = 117, and "&PID" keeps only
// D = 13. Eight F's fill 32 bits and come back as -1, and an empty string gives 0.
TEST(DeviceManagerPaths, HexDigitsSkipWhatIsNoDigit)
{
    struct Case
    {
        std::string text;
        int value;
    };
    for (const Case& c : {Case {"EB1A", 60186}, Case {"eb1a", 60186}, Case {"7g5", 117},
             Case {"", 0}, Case {"&PID", 0xD}, Case {"FFFFFFFF", -1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, ostrelin::ParseHexDigits(c.text));
    }
}

// Only a to z are raised. The bytes 0xE4 and 0xFF pass through unchanged, and so do punctuation
// and digits.
TEST(DeviceManagerPaths, UpperCaseTouchesOnlyLatinLetters)
{
    EXPECT_EQ(std::string("USB#VID_EB1A&{ABC}_\xE4Z"),
        ostrelin::MakeUpperCase("usb#vid_eb1a&{abc}_\xE4z"));
    EXPECT_EQ(std::string("\xE4\xFF"), ostrelin::MakeUpperCase("\xE4\xFF"));
}

TEST(DeviceManagerPaths, DeviceInstanceKey)
{
    struct Case
    {
        std::string path;
        std::string key;
    };
    // The key runs from "VID_" to the first "#{" or backslash after it. A "#" alone does not end
    // it, any "@DEVICE:PNP:" head is skipped, and a path with no "VID_" gives an empty key.
    for (const Case& c : {
             Case {"\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#6&1&0&1#{GUID}\\GLOBAL",
                 "VID_EB1A&PID_2D71&MI_00#6&1&0&1"},
             Case {"@DEVICE:PNP:\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#6&1&0&1#{GUID}\\GLOBAL",
                 "VID_EB1A&PID_2D71&MI_00#6&1&0&1"},
             Case {"USB\\VID_EB1A&PID_2D71\\5&1", "VID_EB1A&PID_2D71"},
             Case {"VID_EB1A&PID_2D71#TAIL", "VID_EB1A&PID_2D71#TAIL"},
             Case {"\\\\?\\USB#HUB#1", ""},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.key, ostrelin::CHdCamera::DeviceInstanceKey(c.path));
    }
}

} // namespace
