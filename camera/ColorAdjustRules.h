// The colour panel's rules apart from its widgets: the value text of a channel gain and
// which controls a camera's capabilities and current colour mode enable.
#pragma once

#include <string>

namespace camera {

// A red, green or blue gain in 1/64 units as "%5.2f" (64 shows " 1.00").
std::string ChannelGainText(int gain);

struct ColorCapabilities
{
    bool hasWhiteBalance = false;
    bool hasSaturation = false;
    bool hasColorMode = false;
    bool hasMonochrome = false;
    bool hasBayerMode = false;
    bool hasFlatField = false;
    bool exposureInRows = false;
};

struct ColorEnabling
{
    bool channelGains = false; // the three gains with White, Black and Area balance
    bool saturation = false;
    bool gammaContrast = false;
    bool colorMode = false; // the monochrome check and both mode labels
    bool colorEnhancement = false; // its check
    bool monochromeChoice = false; // the hidden monochrome radio
    bool flatFieldCalc = false; // FlatFielding and Default
    bool flatFieldToggle = false;
    bool bayerMode = false;
    friend bool operator==(const ColorEnabling&, const ColorEnabling&) = default;
};

// Saturation only means something on a colour picture: never in monochrome, and on
// cameras that count exposure in milliseconds only while colour enhancement is on.
bool SaturationEnabled(const ColorCapabilities& caps, bool colorEnhancement, bool monochrome);

// Everything disabled unless the camera runs.
ColorEnabling ColorEnablingOf(
    bool running, const ColorCapabilities& caps, bool colorEnhancement, bool monochrome);

} // namespace camera
