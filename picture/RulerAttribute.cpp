// Reading and writing the ruler settings file.
#include "picture/RulerAttribute.h"

#include "picture/DataFolder.h"
#include "platform/ini/ProfileFile.h"

#include <string>

namespace picture {

namespace {

// Every key read and written here lives under this one section, so the reader and the writer must
// use the same name for a written file to be read back.
constexpr const char* kSection = "RulerAttribute";

} // namespace

std::filesystem::path RulerAttributePath()
{
    return std::filesystem::path(DataFolderPath()) / "MeasureAttribute.ini";
}

void ReadRulerAttributeFile(const std::filesystem::path& file, RulerAttribute& attribute)
{
    // Fallbacks come from a freshly constructed RulerAttribute, not from what `attribute` held
    // before the call. A missing key therefore resets that field to the struct's initial value.
    const RulerAttribute defaults;
    attribute.TransparentBK
        = ini::GetPrivateProfileInt(kSection, "TransparentBK", defaults.TransparentBK, file);
    // The profile call reads and returns an int, so the COLORREF default goes in as an int and the
    // result comes back through COLORREF.
    attribute.pen.color = COLORREF(
        ini::GetPrivateProfileInt(kSection, "ColorRuler", int(defaults.pen.color), file));
    attribute.brush.color
        = COLORREF(ini::GetPrivateProfileInt(kSection, "ColorBK", int(defaults.brush.color), file));
}

bool WriteRulerAttributeFile(const std::filesystem::path& file, const RulerAttribute& attribute)
{
    // Colours as the decimal of the unsigned COLORREF.
    bool written = ini::WritePrivateProfileString(
        kSection, "TransparentBK", std::to_string(attribute.TransparentBK), file);
    // The `&& written` comes after the call, so each key is still written when an earlier write
    // failed. The result is false if any of the three writes failed.
    written = ini::WritePrivateProfileString(
                  kSection, "ColorRuler", std::to_string(attribute.pen.color), file)
        && written;
    written = ini::WritePrivateProfileString(
                  kSection, "ColorBK", std::to_string(attribute.brush.color), file)
        && written;
    return written;
}

} // namespace picture
