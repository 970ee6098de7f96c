// The skin bitmap table. Sizes are those the controls are laid out for; a row is all a
// new control needs to get its art.
#include "resources/skin/SkinCatalog.h"

#include <array>

namespace skin {
namespace {

using L = Look;
using S = State;
using G = Glyph;

// Accent passed in a row's last field (0xRRGGBB) for the caption bar's Close button and the Stop
// and Record caption buttons. A row's accent of 0 selects the common accent, so any row that wants
// its own colour must give a non-zero value here.
constexpr std::uint32_t kRecordRed = 0xC83C3C;
// Accent given to the Play caption buttons through the same last field, in the same 0xRRGGBB form
// as kRecordRed.
constexpr std::uint32_t kPlayGreen = 0x2E9E5A;

// Each row fills Bitmap's fields in declaration order: file, id, width, height, look, then state,
// glyph, index and accent, which fall back to Normal, None, 0 and 0 when a row stops early. For
// example, {{}, 289, 14, 14, L::TitleButton, S::Normal, G::Minimise} has an empty file, resource
// id 289, size 14 x 14, index 0 and accent 0. std::to_array deduces the element count, so adding
// or removing a row needs no size to be changed. Catalog() returns rows in this order, and its
// header promises named files first, so rows with a file name must stay above the resource rows.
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

    // Camera panels: radios, locks, play and capture buttons, the hue bar.
    {{}, 183, 14, 14, L::RadioButton, S::Normal, G::None, 0, 0},
    {{}, 182, 14, 14, L::RadioButton, S::Pressed, G::None, 0, 0},
    {{}, 184, 14, 14, L::RadioButton, S::Disabled, G::None, 0, 0},
    {{}, 175, 20, 20, L::IconButton, S::Normal, G::Lock, 0, 0},
    {{}, 174, 20, 20, L::IconButton, S::Pressed, G::Lock, 0, 0},
    {{}, 178, 20, 20, L::IconButton, S::Disabled, G::Lock, 0, 0},
    {{}, 177, 12, 12, L::Mark, S::Normal, G::Lock},
    {{}, 176, 12, 12, L::Mark, S::Normal, G::Lock},
    {{}, 189, 69, 19, L::CaptionIconButton, S::Normal, G::Play, 0, kPlayGreen},
    {{}, 193, 69, 19, L::CaptionIconButton, S::Pressed, G::Play, 0, kPlayGreen},
    {{}, 190, 69, 19, L::CaptionIconButton, S::Hover, G::Play, 0, kPlayGreen},
    {{}, 192, 69, 19, L::CaptionIconButton, S::Disabled, G::Play, 0, kPlayGreen},
    {{}, 380, 69, 19, L::CaptionIconButton, S::Normal, G::Stop, 0, kRecordRed},
    {{}, 381, 69, 19, L::CaptionIconButton, S::Pressed, G::Stop, 0, kRecordRed},
    {{}, 383, 69, 19, L::CaptionIconButton, S::Hover, G::Stop, 0, kRecordRed},
    {{}, 382, 69, 19, L::CaptionIconButton, S::Disabled, G::Stop, 0, kRecordRed},
    {{}, 571, 69, 19, L::CaptionIconButton, S::Normal, G::Play, 0, kPlayGreen},
    {{}, 572, 69, 19, L::CaptionIconButton, S::Pressed, G::Play, 0, kPlayGreen},
    {{}, 574, 69, 19, L::CaptionIconButton, S::Hover, G::Play, 0, kPlayGreen},
    {{}, 573, 69, 19, L::CaptionIconButton, S::Disabled, G::Play, 0, kPlayGreen},
    {{}, 575, 69, 19, L::CaptionIconButton, S::Normal, G::Stop, 0, kRecordRed},
    {{}, 576, 69, 19, L::CaptionIconButton, S::Pressed, G::Stop, 0, kRecordRed},
    {{}, 578, 69, 19, L::CaptionIconButton, S::Hover, G::Stop, 0, kRecordRed},
    {{}, 577, 69, 19, L::CaptionIconButton, S::Disabled, G::Stop, 0, kRecordRed},
    {{}, 185, 69, 19, L::CaptionIconButton, S::Normal, G::Camera, 0, 0},
    {{}, 187, 69, 19, L::CaptionIconButton, S::Pressed, G::Camera, 0, 0},
    {{}, 186, 69, 19, L::CaptionIconButton, S::Hover, G::Camera, 0, 0},
    {{}, 188, 69, 19, L::CaptionIconButton, S::Disabled, G::Camera, 0, 0},
    {{}, 220, 69, 19, L::CaptionIconButton, S::Normal, G::Camera, 0, 0},
    {{}, 222, 69, 19, L::CaptionIconButton, S::Pressed, G::Camera, 0, 0},
    {{}, 221, 69, 19, L::CaptionIconButton, S::Hover, G::Camera, 0, 0},
    {{}, 223, 69, 19, L::CaptionIconButton, S::Disabled, G::Camera, 0, 0},
    {{}, 655, 69, 19, L::CaptionIconButton, S::Normal, G::Record, 0, kRecordRed},
    {{}, 652, 69, 19, L::CaptionIconButton, S::Pressed, G::Record, 0, kRecordRed},
    {{}, 654, 69, 19, L::CaptionIconButton, S::Hover, G::Record, 0, kRecordRed},
    {{}, 653, 69, 19, L::CaptionIconButton, S::Disabled, G::Record, 0, kRecordRed},
    {{}, 651, 69, 19, L::CaptionIconButton, S::Normal, G::Stop, 0, kRecordRed},
    {{}, 656, 69, 19, L::CaptionIconButton, S::Pressed, G::Stop, 0, kRecordRed},
    {{}, 657, 69, 19, L::CaptionIconButton, S::Hover, G::Stop, 0, kRecordRed},
    {{}, 202, 24, 24, L::IconButton, S::Normal, G::Crop, 0, 0},
    {{}, 211, 24, 24, L::IconButton, S::Pressed, G::Crop, 0, 0},
    {{}, 203, 24, 24, L::IconButton, S::Hover, G::Crop, 0, 0},
    {{}, 205, 24, 24, L::IconButton, S::Disabled, G::Crop, 0, 0},
    {{}, 206, 24, 24, L::IconButton, S::Normal, G::ZoomFit, 0, 0},
    {{}, 210, 24, 24, L::IconButton, S::Pressed, G::ZoomFit, 0, 0},
    {{}, 208, 24, 24, L::IconButton, S::Hover, G::ZoomFit, 0, 0},
    {{}, 209, 24, 24, L::IconButton, S::Disabled, G::ZoomFit, 0, 0},
    {{}, 212, 69, 19, L::PushButton, S::Normal, G::None, 0, 0},
    {{}, 214, 69, 19, L::PushButton, S::Pressed, G::None, 0, 0},
    {{}, 213, 69, 19, L::PushButton, S::Hover, G::None, 0, 0},
    {{}, 215, 69, 19, L::PushButton, S::Disabled, G::None, 0, 0},
    {{}, 350, 20, 20, L::IconButton, S::Normal, G::Lock, 0, 0},
    {{}, 347, 20, 20, L::IconButton, S::Pressed, G::Lock, 0, 0},
    {{}, 349, 20, 20, L::IconButton, S::Hover, G::Lock, 0, 0},
    {{}, 348, 20, 20, L::IconButton, S::Disabled, G::Lock, 0, 0},
    {{}, 677, 79, 19, L::PushButton, S::Normal, G::None, 0, 0},
    {{}, 676, 79, 19, L::PushButton, S::Pressed, G::None, 0, 0},
    {{}, 679, 79, 19, L::PushButton, S::Hover, G::None, 0, 0},
    {{}, 678, 79, 19, L::PushButton, S::Disabled, G::None, 0, 0},
    {{}, 683, 180, 19, L::PushButton, S::Normal, G::None, 0, 0},
    {{}, 684, 180, 19, L::PushButton, S::Pressed, G::None, 0, 0},
    {{}, 686, 180, 19, L::PushButton, S::Hover, G::None, 0, 0},
    {{}, 685, 180, 19, L::PushButton, S::Disabled, G::None, 0, 0},
    {{}, 644, 190, 12, L::HueBar},

    // Browsing and image panels: tool columns, page buttons, picture panes.
    {{}, 239, 24, 24, L::ToolButton, S::Normal, G::RotateRight, 0, 0},
    {{}, 235, 24, 24, L::ToolButton, S::Pressed, G::RotateRight, 0, 0},
    {{}, 237, 24, 24, L::ToolButton, S::Hover, G::RotateRight, 0, 0},
    {{}, 236, 24, 24, L::ToolButton, S::Disabled, G::RotateRight, 0, 0},
    {{}, 240, 24, 24, L::ToolButton, S::Normal, G::RotateLeft, 0, 0},
    {{}, 241, 24, 24, L::ToolButton, S::Pressed, G::RotateLeft, 0, 0},
    {{}, 242, 24, 24, L::ToolButton, S::Hover, G::RotateLeft, 0, 0},
    {{}, 243, 24, 24, L::ToolButton, S::Disabled, G::RotateLeft, 0, 0},
    {{}, 247, 24, 24, L::ToolButton, S::Normal, G::ZoomIn, 0, 0},
    {{}, 244, 24, 24, L::ToolButton, S::Pressed, G::ZoomIn, 0, 0},
    {{}, 246, 24, 24, L::ToolButton, S::Hover, G::ZoomIn, 0, 0},
    {{}, 245, 24, 24, L::ToolButton, S::Disabled, G::ZoomIn, 0, 0},
    {{}, 251, 24, 24, L::ToolButton, S::Normal, G::ZoomOut, 0, 0},
    {{}, 248, 24, 24, L::ToolButton, S::Pressed, G::ZoomOut, 0, 0},
    {{}, 250, 24, 24, L::ToolButton, S::Hover, G::ZoomOut, 0, 0},
    {{}, 249, 24, 24, L::ToolButton, S::Disabled, G::ZoomOut, 0, 0},
    {{}, 255, 24, 24, L::ToolButton, S::Normal, G::ZoomActual, 0, 0},
    {{}, 252, 24, 24, L::ToolButton, S::Pressed, G::ZoomActual, 0, 0},
    {{}, 254, 24, 24, L::ToolButton, S::Hover, G::ZoomActual, 0, 0},
    {{}, 253, 24, 24, L::ToolButton, S::Disabled, G::ZoomActual, 0, 0},
    {{}, 259, 24, 24, L::ToolButton, S::Normal, G::ZoomFit, 0, 0},
    {{}, 256, 24, 24, L::ToolButton, S::Pressed, G::ZoomFit, 0, 0},
    {{}, 258, 24, 24, L::ToolButton, S::Hover, G::ZoomFit, 0, 0},
    {{}, 257, 24, 24, L::ToolButton, S::Disabled, G::ZoomFit, 0, 0},
    {{}, 393, 24, 24, L::ToolButton, S::Normal, G::Move, 0, 0},
    {{}, 394, 24, 24, L::ToolButton, S::Pressed, G::Move, 0, 0},
    {{}, 396, 24, 24, L::ToolButton, S::Hover, G::Move, 0, 0},
    {{}, 395, 24, 24, L::ToolButton, S::Disabled, G::Move, 0, 0},
    {{}, 263, 24, 24, L::ToolButton, S::Normal, G::Crop, 0, 0},
    {{}, 260, 24, 24, L::ToolButton, S::Pressed, G::Crop, 0, 0},
    {{}, 262, 24, 24, L::ToolButton, S::Hover, G::Crop, 0, 0},
    {{}, 261, 24, 24, L::ToolButton, S::Disabled, G::Crop, 0, 0},
    {{}, 366, 24, 24, L::ToolButton, S::Normal, G::Undo, 0, 0},
    {{}, 363, 24, 24, L::ToolButton, S::Pressed, G::Undo, 0, 0},
    {{}, 365, 24, 24, L::ToolButton, S::Hover, G::Undo, 0, 0},
    {{}, 364, 24, 24, L::ToolButton, S::Disabled, G::Undo, 0, 0},
    {{}, 267, 24, 24, L::ToolButton, S::Normal, G::Delete, 0, 0},
    {{}, 264, 24, 24, L::ToolButton, S::Pressed, G::Delete, 0, 0},
    {{}, 266, 24, 24, L::ToolButton, S::Hover, G::Delete, 0, 0},
    {{}, 265, 24, 24, L::ToolButton, S::Disabled, G::Delete, 0, 0},
    {{}, 271, 24, 24, L::ToolButton, S::Normal, G::Print, 0, 0},
    {{}, 268, 24, 24, L::ToolButton, S::Pressed, G::Print, 0, 0},
    {{}, 270, 24, 24, L::ToolButton, S::Hover, G::Print, 0, 0},
    {{}, 269, 24, 24, L::ToolButton, S::Disabled, G::Print, 0, 0},
    {{}, 615, 24, 24, L::ToolButton, S::Normal, G::Open, 0, 0},
    {{}, 616, 24, 24, L::ToolButton, S::Pressed, G::Open, 0, 0},
    {{}, 618, 24, 24, L::ToolButton, S::Hover, G::Open, 0, 0},
    {{}, 617, 24, 24, L::ToolButton, S::Disabled, G::Open, 0, 0},
    {{}, 275, 24, 24, L::ToolButton, S::Normal, G::Save, 0, 0},
    {{}, 272, 24, 24, L::ToolButton, S::Pressed, G::Save, 0, 0},
    {{}, 274, 24, 24, L::ToolButton, S::Hover, G::Save, 0, 0},
    {{}, 273, 24, 24, L::ToolButton, S::Disabled, G::Save, 0, 0},
    {{}, 279, 24, 24, L::ToolButton, S::Normal, G::SaveAs, 0, 0},
    {{}, 276, 24, 24, L::ToolButton, S::Pressed, G::SaveAs, 0, 0},
    {{}, 278, 24, 24, L::ToolButton, S::Hover, G::SaveAs, 0, 0},
    {{}, 277, 24, 24, L::ToolButton, S::Disabled, G::SaveAs, 0, 0},
    {{}, 611, 24, 24, L::ToolButton, S::Normal, G::FullScreen, 0, 0},
    {{}, 612, 24, 24, L::ToolButton, S::Pressed, G::FullScreen, 0, 0},
    {{}, 614, 24, 24, L::ToolButton, S::Hover, G::FullScreen, 0, 0},
    {{}, 613, 24, 24, L::ToolButton, S::Disabled, G::FullScreen, 0, 0},
    {{}, 594, 24, 24, L::ToolButton, S::Normal, G::FlipHorizontal, 0, 0},
    {{}, 591, 24, 24, L::ToolButton, S::Pressed, G::FlipHorizontal, 0, 0},
    {{}, 593, 24, 24, L::ToolButton, S::Hover, G::FlipHorizontal, 0, 0},
    {{}, 592, 24, 24, L::ToolButton, S::Disabled, G::FlipHorizontal, 0, 0},
    {{}, 587, 24, 24, L::ToolButton, S::Normal, G::FlipVertical, 0, 0},
    {{}, 588, 24, 24, L::ToolButton, S::Pressed, G::FlipVertical, 0, 0},
    {{}, 590, 24, 24, L::ToolButton, S::Hover, G::FlipVertical, 0, 0},
    {{}, 589, 24, 24, L::ToolButton, S::Disabled, G::FlipVertical, 0, 0},
    {{}, 601, 24, 24, L::ToolButton, S::Normal, G::Compare, 0, 0},
    {{}, 598, 24, 24, L::ToolButton, S::Pressed, G::Compare, 0, 0},
    {{}, 600, 24, 24, L::ToolButton, S::Hover, G::Compare, 0, 0},
    {{}, 599, 24, 24, L::ToolButton, S::Disabled, G::Compare, 0, 0},
    {{}, 619, 24, 24, L::ToolButton, S::Normal, G::Background, 0, 0},
    {{}, 620, 24, 24, L::ToolButton, S::Pressed, G::Background, 0, 0},
    {{}, 622, 24, 24, L::ToolButton, S::Hover, G::Background, 0, 0},
    {{}, 621, 24, 24, L::ToolButton, S::Disabled, G::Background, 0, 0},
    {{}, 230, 21, 25, L::IconButton, S::Normal, G::ArrowLeft, 0, 0},
    {{}, 227, 21, 25, L::IconButton, S::Pressed, G::ArrowLeft, 0, 0},
    {{}, 228, 21, 25, L::IconButton, S::Hover, G::ArrowLeft, 0, 0},
    {{}, 229, 21, 25, L::IconButton, S::Disabled, G::ArrowLeft, 0, 0},
    {{}, 234, 21, 25, L::IconButton, S::Normal, G::ArrowRight, 0, 0},
    {{}, 231, 21, 25, L::IconButton, S::Pressed, G::ArrowRight, 0, 0},
    {{}, 233, 21, 25, L::IconButton, S::Hover, G::ArrowRight, 0, 0},
    {{}, 232, 21, 25, L::IconButton, S::Disabled, G::ArrowRight, 0, 0},
    {{}, 639, 120, 19, L::PushButton, S::Normal, G::None, 0, 0},
    {{}, 636, 120, 19, L::PushButton, S::Pressed, G::None, 0, 0},
    {{}, 638, 120, 19, L::PushButton, S::Hover, G::None, 0, 0},
    {{}, 637, 120, 19, L::PushButton, S::Disabled, G::None, 0, 0},
    {{}, 694, 40, 27, L::PushButton, S::Normal, G::None, 0, 0},
    {{}, 696, 40, 27, L::PushButton, S::Pressed, G::None, 0, 0},
    {{}, 695, 40, 27, L::PushButton, S::Disabled, G::None, 0, 0},
    {{}, 697, 14, 14, L::IconButton, S::Normal, G::Close, 0, 0},
    {{}, 699, 14, 14, L::IconButton, S::Pressed, G::Close, 0, 0},
    {{}, 703, 14, 14, L::IconButton, S::Disabled, G::Close, 0, 0},
    {{}, 299, 155, 167, L::Edit, S::Normal},
    {{}, 298, 155, 167, L::Edit, S::Disabled},
    {{}, 378, 200, 180, L::Notice, S::Normal, G::MissingFile},
    {{}, 640, 121, 41, L::Logo},
    {{}, 164, 200, 2, L::Separator},
});

} // namespace

// Returns a view over the constexpr table, which has static storage duration. The span therefore
// stays valid for the whole run and can be kept by callers. Every call returns the same rows in
// the same order.
std::span<const Bitmap> Catalog()
{
    // The std::array converts implicitly to a read-only span covering all of its rows. No rows are
    // copied.
    return kCatalog;
}

// Builds the path under the skin folder from whichever of the two naming fields a row uses. A row
// with a file name is found by that name, and any other row is found by its numeric resource id.
std::string RelativePath(const Bitmap& bitmap)
{
    // A non-empty file name wins, and the row's id is then ignored (the named rows in the table
    // all carry id 0). The string_view is copied into an owned std::string, so the result does not
    // depend on the view's storage.
    if (!bitmap.file.empty())
        return std::string(bitmap.file);
    // With an empty file name, the path is built from the resource id under "res/". For example,
    // id 194 gives "res/194.bmp" and id 660 gives "res/660.bmp".
    return "res/" + std::to_string(bitmap.id) + ".bmp";
}

} // namespace skin
