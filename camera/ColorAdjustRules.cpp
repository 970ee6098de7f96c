// The colour panel's rules.
#include "camera/ColorAdjustRules.h"

#include <cstdint>
#include <cstdio>

namespace camera {

std::string ChannelGainText(int gain)
{
    // The slider's position travels as a 16-bit word.
    const double value = double(std::uint16_t(gain)) / 64.0;
    // The cast keeps only the low 16 bits, so a gain of -1 reads as 65535 and shows as "1023.98",
    // while 96 shows as " 1.50"; the buffer holds even the widest of these.
    char text[32];
    std::snprintf(text, sizeof text, "%5.2f", value);
    return text;
}

bool SaturationEnabled(const ColorCapabilities& caps, bool colorEnhancement, bool monochrome)
{
    if (!caps.hasSaturation || monochrome)
        return false;
    // Past the capability and monochrome checks, cameras with exposure in rows always allow
    // saturation, and the others only while colour enhancement is on.
    return caps.exposureInRows || colorEnhancement;
}

ColorEnabling ColorEnablingOf(
    bool running, const ColorCapabilities& caps, bool colorEnhancement, bool monochrome)
{
    ColorEnabling out;
    // When the camera is not running, the default-constructed struct goes back with every flag
    // false.
    if (!running)
        return out;
    out.channelGains = caps.hasWhiteBalance;
    out.saturation = SaturationEnabled(caps, colorEnhancement, monochrome);
    out.gammaContrast = true;
    out.colorMode = caps.hasColorMode;
    // Enhancement needs the colour mode and is locked out in monochrome, as saturation is.
    out.colorEnhancement = caps.hasColorMode && !monochrome;
    out.monochromeChoice = caps.hasMonochrome;
    out.flatFieldCalc = true;
    out.flatFieldToggle = caps.hasFlatField;
    out.bayerMode = caps.hasBayerMode;
    return out;
}

} // namespace camera
