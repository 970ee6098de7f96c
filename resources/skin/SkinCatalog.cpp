// The skin bitmap table. Sizes are those the controls are laid out for; a row is all a
// new control needs to get its art.
#include "resources/skin/SkinCatalog.h"

#include <array>

namespace skin {
namespace {

using L = Look;
using S = State;
using G = Glyph;

constexpr std::uint32_t kRecordRed = 0xC83C3C;

constexpr auto kCatalog = std::to_array<Bitmap>({
    // Backgrounds, stretched over their windows.
    {"title_bg.bmp", 0, 652, 26, L::TitleBackground},
    {"panel_bg.bmp", 0, 220, 640, L::PageBackground},
    {"panel_small_bg.bmp", 0, 220, 160, L::PanelBackground},
    {"tool_bg.bmp", 0, 40, 640, L::ToolBackground},
    // Placeholders of the thumbnail list.
    {"raw.bmp", 0, 200, 180, L::Notice, S::Normal, G::RawFile},
    {"file_not_exist.bmp", 0, 200, 180, L::Notice, S::Normal, G::MissingFile},

    // Program emblem and maker's logo.
    {{}, 387, 24, 24, L::Emblem},
    {{}, 610, 121, 41, L::Logo},

    // Common push button, OK button.
    {{}, 194, 69, 19, L::PushButton, S::Normal},
    {{}, 196, 69, 19, L::PushButton, S::Pressed},
    {{}, 195, 69, 19, L::PushButton, S::Hover},
    {{}, 197, 69, 19, L::PushButton, S::Disabled},
    {{}, 198, 39, 19, L::PushButton, S::Normal},
    {{}, 200, 39, 19, L::PushButton, S::Pressed},
    {{}, 199, 39, 19, L::PushButton, S::Hover},
    {{}, 201, 39, 19, L::PushButton, S::Disabled},

    // Check box.
    {{}, 180, 14, 14, L::CheckBox, S::Normal},
    {{}, 179, 14, 14, L::CheckBox, S::Pressed},
    {{}, 181, 14, 14, L::CheckBox, S::Disabled},

    // Caption bar: window buttons, Help and Measure.
    {{}, 289, 14, 14, L::TitleButton, S::Normal, G::Minimise},
    {{}, 286, 14, 14, L::TitleButton, S::Pressed, G::Minimise},
    {{}, 288, 14, 14, L::TitleButton, S::Hover, G::Minimise},
    {{}, 287, 14, 14, L::TitleButton, S::Disabled, G::Minimise},
    {{}, 331, 14, 14, L::TitleButton, S::Normal, G::Restore},
    {{}, 328, 14, 14, L::TitleButton, S::Pressed, G::Restore},
    {{}, 330, 14, 14, L::TitleButton, S::Hover, G::Restore},
    {{}, 329, 14, 14, L::TitleButton, S::Disabled, G::Restore},
    {{}, 356, 14, 14, L::TitleButton, S::Normal, G::Maximise},
    {{}, 355, 14, 14, L::TitleButton, S::Pressed, G::Maximise},
    {{}, 353, 14, 14, L::TitleButton, S::Hover, G::Maximise},
    {{}, 354, 14, 14, L::TitleButton, S::Disabled, G::Maximise},
    {{}, 285, 20, 20, L::TitleButton, S::Normal, G::Close, 0, kRecordRed},
    {{}, 282, 20, 20, L::TitleButton, S::Pressed, G::Close, 0, kRecordRed},
    {{}, 284, 20, 20, L::TitleButton, S::Hover, G::Close, 0, kRecordRed},
    {{}, 283, 20, 20, L::TitleButton, S::Disabled, G::Close, 0, kRecordRed},
    {{}, 292, 48, 20, L::PushButton, S::Normal},
    {{}, 290, 48, 20, L::PushButton, S::Pressed},
    {{}, 291, 48, 20, L::PushButton, S::Hover},
    {{}, 660, 64, 20, L::PushButton, S::Normal},
    {{}, 661, 64, 20, L::PushButton, S::Pressed},
    {{}, 662, 64, 20, L::PushButton, S::Hover},
    {{}, 368, 159, 19, L::Edit, S::Normal},
    {{}, 367, 159, 19, L::Edit, S::Disabled},

    // Combo boxes.
    {{}, 624, 159, 19, L::ComboBox, S::Normal},
    {{}, 625, 159, 19, L::ComboBox, S::Pressed},
    {{}, 627, 159, 19, L::ComboBox, S::Hover},
    {{}, 626, 159, 19, L::ComboBox, S::Disabled},
    {{}, 303, 129, 19, L::ComboBox, S::Normal},
    {{}, 300, 129, 19, L::ComboBox, S::Pressed},
    {{}, 302, 129, 19, L::ComboBox, S::Hover},
    {{}, 301, 129, 19, L::ComboBox, S::Disabled},
    {{}, 307, 55, 19, L::ComboBox, S::Normal},
    {{}, 304, 55, 19, L::ComboBox, S::Pressed},
    {{}, 306, 55, 19, L::ComboBox, S::Hover},
    {{}, 305, 55, 19, L::ComboBox, S::Disabled},

    // Edit backgrounds.
    {{}, 294, 49, 19, L::Edit, S::Normal},
    {{}, 295, 49, 19, L::Edit, S::Disabled},
    {{}, 297, 159, 19, L::Edit, S::Normal},
    {{}, 296, 159, 19, L::Edit, S::Disabled},
    {{}, 646, 79, 19, L::Edit, S::Normal},
    {{}, 647, 79, 19, L::Edit, S::Disabled},

    // Tab strip, one picture per raised tab.
    {{}, 360, 207, 23, L::TabStrip, S::Normal, G::None, 0},
    {{}, 361, 207, 23, L::TabStrip, S::Normal, G::None, 1},
    {{}, 362, 207, 23, L::TabStrip, S::Normal, G::None, 2},

    // Collapsible header toggle: collapsed, and the checked (expanded) look.
    {{}, 225, 16, 16, L::HeaderToggle, S::Normal, G::Plus},
    {{}, 224, 16, 16, L::HeaderToggle, S::Pressed, G::Minus},

    // Slider channels and thumb.
    {{}, 168, 162, 14, L::SliderChannel},
    {{}, 169, 162, 14, L::SliderActive},
    {{}, 308, 49, 14, L::SliderChannel},
    {{}, 645, 190, 14, L::SliderChannel},
    {{}, 165, 7, 14, L::SliderThumb},

    // Levels and range sliders.
    {{}, 583, 188, 10, L::LevelsTrack},
    {{}, 323, 256, 13, L::LevelsTrack},
    {{}, 325, 9, 8, L::LevelsMarker, S::Normal, G::Dark},
    {{}, 326, 9, 8, L::LevelsMarker, S::Normal, G::Light},
    {{}, 687, 9, 8, L::LevelsMarker, S::Normal, G::Middle},

    // Time-span entries: field, confirm button, spin halves.
    {{}, 319, 36, 19, L::Edit, S::Normal},
    {{}, 318, 36, 19, L::Edit, S::Disabled},
    {{}, 320, 19, 19, L::SpinButton, S::Normal, G::Check},
    {{}, 317, 19, 9, L::SpinButton, S::Normal, G::ArrowUp},
    {{}, 314, 19, 9, L::SpinButton, S::Pressed, G::ArrowUp},
    {{}, 316, 19, 9, L::SpinButton, S::Hover, G::ArrowUp},
    {{}, 315, 19, 9, L::SpinButton, S::Disabled, G::ArrowUp},
    {{}, 313, 19, 9, L::SpinButton, S::Normal, G::ArrowDown},
    {{}, 310, 19, 9, L::SpinButton, S::Pressed, G::ArrowDown},
    {{}, 312, 19, 9, L::SpinButton, S::Hover, G::ArrowDown},
    {{}, 311, 19, 9, L::SpinButton, S::Disabled, G::ArrowDown},
});

} // namespace

std::span<const Bitmap> Catalog()
{
    return kCatalog;
}

std::string RelativePath(const Bitmap& bitmap)
{
    if (!bitmap.file.empty())
        return std::string(bitmap.file);
    return "res/" + std::to_string(bitmap.id) + ".bmp";
}

} // namespace skin
