// The measurement tool bar's buttons, the item each tool button shows as current, and the
// rule that enables the bar (Qt-free).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace measuring {

enum class ButtonKind
{
    Check,
    Push,
};

// What a click does; the tool buttons select their tool code through the engine.
enum class ButtonAction
{
    ScaleLine,
    Calibrate,
    CalibrateTable,
    Decimal,
    MeasurementsList,
    Layer,
    ClearAll,
    Lock,
    Ruler,
    Select,
    Tool,
};

struct MeasureButton
{
    int id;
    int x, y; // dialog units
    ButtonKind kind;
    std::uint32_t tooltip; // string id
    ButtonAction action;
    int toolCode; // -1: none
    int itemCode; // -1: the button shows no item
    std::array<std::uint32_t, 4> bitmaps; // normal, pressed, hover, disabled
};

inline constexpr int kMeasureButtonCount = 25;
inline constexpr int kButtonWidth = 20; // dialog units
inline constexpr int kButtonHeight = 17;
inline constexpr int kToolBarWidth = 72;
inline constexpr int kToolBarHeight = 189;

const std::array<MeasureButton, kMeasureButtonCount>& MeasureButtons();

// Index into MeasureButtons() of the button with control id `id`.
std::optional<int> ButtonIndexForId(int id);

// The one button ticked for the library's current item while measuring, or none (not in
// measure mode, or an item no button shows: the decimals, class counting, calibration).
std::optional<int> ButtonToTick(unsigned item, bool measureMode);

// Measuring on the live overlay while the camera is stopped is the one state in which no
// tool can work.
inline bool ToolsEnabled(int measureWndMode, bool cameraStopped)
{
    return measureWndMode != 0 || !cameraStopped;
}

} // namespace measuring
