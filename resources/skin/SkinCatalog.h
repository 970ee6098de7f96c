// The list of every skin bitmap the program loads: where it goes, its size and its look.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace skin {

// What a bitmap pictures; the painter draws each look in every state.
enum class Look : std::uint8_t
{
    PageBackground, // the tab pages behind the panels
    PanelBackground, // small panels, dialogs, headers, composite controls
    ToolBackground, // the dark tool columns
    TitleBackground, // the caption bar
    PushButton, // a flat face; the control writes the caption
    TitleButton, // a glyph on the caption bar
    ToolButton, // a 24 x 24 glyph on a tool column
    CheckBox, // the pressed state is the checked look
    RadioButton, // the pressed state is the checked look
    HeaderToggle, // the collapsible header's expand / collapse box
    SpinButton, // one half of a spin column
    ComboBox, // the closed combo with its 20-pixel drop zone at the right
    Edit, // an edit field background
    TabStrip, // the whole tab strip with one tab raised (`index`)
    SliderChannel,
    SliderActive, // the filled part left of the thumb
    SliderThumb, // its top-left pixel is the transparent key colour
    LevelsTrack, // a dark-to-light ramp
    LevelsMarker, // a small pointer hanging below the track
    HueBar, // the hue circle, red to red
    Emblem,
    Logo,
    Notice, // a placeholder picture with a line of text
    IconButton, // a light face with a glyph in the middle
    CaptionIconButton, // a light face with a glyph at the left, the caption to its right
    Mark, // a bare glyph on the panel colour
    Separator, // a thin etched line
    MeasureButton, // a light face with the measuring icon number `index`
};

enum class State : std::uint8_t
{
    Normal,
    Pressed,
    Hover,
    Disabled
};

// The symbol drawn on glyph looks (or the marker's shade and the notice's text).
enum class Glyph : std::uint8_t
{
    None,
    Minimise,
    Maximise,
    Restore,
    Close,
    Plus,
    Minus,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Check,
    Dark, // levels marker shades
    Light,
    Middle,
    RotateRight,
    RotateLeft,
    ZoomIn,
    ZoomOut,
    ZoomActual,
    ZoomFit,
    Move,
    Crop,
    Undo,
    Delete,
    Print,
    Open,
    Save,
    SaveAs,
    RawFile,
    MissingFile,
    Lock,
    Play,
    Stop,
    Record,
    Camera,
    FullScreen,
    FlipHorizontal,
    FlipVertical,
    Compare,
    Background,
};

struct Bitmap
{
    std::string_view file; // a named skin file ("panel_bg.bmp"), or empty for a resource
    std::uint16_t id; // the bitmap resource id when `file` is empty
    std::uint16_t width;
    std::uint16_t height;
    Look look;
    State state = State::Normal;
    Glyph glyph = Glyph::None;
    std::uint8_t index = 0; // the raised tab of a tab strip; the measuring icon
    std::uint32_t accent = 0; // 0xRRGGBB for this control's accent, 0 for the common one
};

// Every bitmap, named files first.
std::span<const Bitmap> Catalog();

// The path under the skin folder: "panel_bg.bmp" or "res/194.bmp".
std::string RelativePath(const Bitmap& bitmap);

} // namespace skin
