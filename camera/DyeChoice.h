// Choosing a fluorescent dye, apart from the widgets: the seven colour swatches, a dye's
// place on the hue slider, the combo box's prefix search, the fallback by emission
// wavelength for dyes the hue list lacks, and the setting sent to the camera manager.
#pragma once

#include "picture/DyeTable.h"
#include "platform/cameramgr/CameraRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace camera {

// Which colour a dye is sent with.
enum class DyeColourMode
{
    Table, // the dye's own display colour
    Red, // (255, 0, 0)
    Magenta, // (255, 0, 255)
};

struct DyeSwatch
{
    int id; // the swatch's control id
    std::uint32_t colour; // 0x00BBGGRR, as shown
    const char* dye;
    DyeColourMode mode;
};

// In the order a click tests them.
const std::array<DyeSwatch, 7>& DyeSwatches();

// The first place of `name` in the hue-ordered list (an exact byte comparison), or nothing.
std::optional<int> HuePosition(const std::vector<std::string>& hueNames, const std::string& name);

// The list control's search: the first entry, starting after `start` and wrapping round to
// it, that begins with `text` regardless of case; -1 when none does.
int FindEntryByPrefix(const std::vector<std::string>& entries, const std::string& text, int start);

// Where the slider goes for a dye picked by name: its own place in the hue list; failing
// that, the place of the first dye in table order with the same emission wavelength that
// the list holds; nothing when neither exists (the slider stays).
std::optional<int> SliderPositionForDye(
    const DyeTableMap& table, const std::vector<std::string>& hueNames, const std::string& name);

// The setting that selects `name`; nothing when the table has no such dye, so nothing is
// sent. The apply flag is kept from `base`.
std::optional<FluoDyeSetting> DyeSettingFor(const DyeTableMap& table, const std::string& name,
    const FluoDyeSetting& base, int dyeIndex, int listIndex, DyeColourMode mode);

// "RGB(%03d,%03d,%03d)".
std::string RgbText(int red, int green, int blue);

// The panel's controls work only for a running fluorescence camera (gain family 2 with
// exposure in rows); the swatches always do.
bool DyeControlsEnabled(const CameraMgrParameter& record);

} // namespace camera
