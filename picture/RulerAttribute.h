// The ruler cross's settings (pen, background, transparency and tick spacings) and the
// settings file that keeps the three the user chooses between runs.
#pragma once

#include "platform/ui/WinTypes.h"

#include <array>
#include <cstdint>
#include <filesystem>

// Pen and brush styles as the ruler properties dialog stores them.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;

struct RulerPen
{
    int style = PS_SOLID;
    int width = 1; // pixels; 0 draws one pixel wide too
    COLORREF color = 0; // ColorRuler
};

struct RulerBrush
{
    UINT style = BS_NULL;
    COLORREF color = 0xFEFFFF; // ColorBK: red 255, green 255, blue 254
    std::uintptr_t hatch = 5;
};

struct RulerAttribute
{
    // Non-zero: the ruler is drawn over the picture as it is; zero fills the ruler's
    // bands and the label's background with the brush colour.
    int TransparentBK = 1;
    RulerPen pen;
    RulerBrush brush;
    // Tick spacings in screen pixels; the picture engine keeps them in step with the zoom.
    int major = 100;
    std::array<int, 10> minor {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
};

namespace picture {

// "<the user's data folder>/<program title>/MeasureAttribute.ini"; the folder is not
// created here.
std::filesystem::path RulerAttributePath();

// Section RulerAttribute: TransparentBK, ColorRuler and ColorBK. A missing file or key
// leaves the defaults.
void ReadRulerAttributeFile(const std::filesystem::path& file, RulerAttribute& attribute);
// Writes the three keys in that order; false when the file could not be written.
bool WriteRulerAttributeFile(const std::filesystem::path& file, const RulerAttribute& attribute);

} // namespace picture
