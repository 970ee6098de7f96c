// Choosing a fluorescent dye.
#include "camera/DyeChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace camera {

namespace {

bool StartsWithIgnoringCase(const std::string& entry, const std::string& text)
{
    // An entry shorter than the text cannot begin with it, and the check also keeps std::equal
    // from reading past the entry's end; an empty text matches every entry.
    if (entry.size() < text.size())
        return false;
    return std::equal(text.begin(), text.end(), entry.begin(), [](char a, char b) {
        // Each char goes through unsigned char first because std::tolower is undefined for
        // negative values other than EOF.
        return std::tolower(static_cast<unsigned char>(a))
            == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

const std::array<DyeSwatch, 7>& DyeSwatches()
{
    // A click tests the swatches in this array's order, so the order of the entries matters.
    static const std::array<DyeSwatch, 7> swatches {{
        {1399, 0x0000FF, "7-ADD(7-amino-actinomycin D)", DyeColourMode::Red},
        {1400, 0x00FF00, "Fluoro-Jade", DyeColourMode::Table},
        {1401, 0xFF0000, "Calcofluor White", DyeColourMode::Table},
        {1402, 0x00FFFF, "POPO-3", DyeColourMode::Table},
        {1403, 0xFFFF00, "Dibromobimane", DyeColourMode::Table},
        {1404, 0xFF00FF, "FuraZin-1 Em375", DyeColourMode::Magenta},
        {1405, 0xFFFFFF, "Brightfield", DyeColourMode::Table},
    }};
    return swatches;
}

std::optional<int> HuePosition(const std::vector<std::string>& hueNames, const std::string& name)
{
    // std::find stops at the first match, so later duplicates of a name are never returned.
    const auto found = std::find(hueNames.begin(), hueNames.end(), name);
    if (found == hueNames.end())
        return std::nullopt;
    return int(found - hueNames.begin());
}

int FindEntryByPrefix(const std::vector<std::string>& entries, const std::string& text, int start)
{
    const int count = int(entries.size());
    if (count == 0)
        return -1;
    // Clamping makes a start of -1 begin the search at entry 0 and treats a start past the end as
    // the last entry; with 5 entries and a start of 3, the order tried is 4, 0, 1, 2 and then 3
    // itself.
    const int first = std::clamp(start, -1, count - 1);
    for (int step = 1; step <= count; ++step) {
        const int index = (first + step) % count;
        if (StartsWithIgnoringCase(entries[std::size_t(index)], text))
            return index;
    }
    return -1;
}

std::optional<int> SliderPositionForDye(
    const DyeTableMap& table, const std::vector<std::string>& hueNames, const std::string& name)
{
    // The dye's own place in the hue list wins over any dye that shares its emission wavelength.
    if (std::optional<int> own = HuePosition(hueNames, name))
        return own;
    const auto entry = table.find(name);
    if (entry == table.end())
        return std::nullopt;
    // The search runs in the table's iteration order; the dye itself also matches here, but the
    // list lacks it, so it is passed over.
    for (const auto& [other, colour] : table)
        if (colour.emission == entry->second.emission)
            if (std::optional<int> position = HuePosition(hueNames, other))
                return position;
    return std::nullopt;
}

std::optional<FluoDyeSetting> DyeSettingFor(const DyeTableMap& table, const std::string& name,
    const FluoDyeSetting& base, int dyeIndex, int listIndex, DyeColourMode mode)
{
    const auto entry = table.find(name);
    if (entry == table.end())
        return std::nullopt;
    // Starting from a copy of base keeps every field this function does not set, the apply flag
    // among them.
    FluoDyeSetting setting = base;
    setting.dyeIndex = dyeIndex;
    setting.listIndex = listIndex;
    setting.excitationNm = entry->second.excitation;
    setting.emissionNm = entry->second.emission;
    switch (mode) {
    case DyeColourMode::Table:
        setting.red = entry->second.red;
        setting.green = entry->second.green;
        setting.blue = entry->second.blue;
        break;
    case DyeColourMode::Red:
        // The comma operator sets all three channels within the one statement.
        setting.red = 255, setting.green = 0, setting.blue = 0;
        break;
    case DyeColourMode::Magenta:
        setting.red = 255, setting.green = 0, setting.blue = 255;
        break;
    }
    return setting;
}

std::string RgbText(int red, int green, int blue)
{
    char text[48];
    // %03d pads each channel to three digits, so (5, 120, 255) gives "RGB(005,120,255)".
    std::snprintf(text, sizeof text, "RGB(%03d,%03d,%03d)", red, green, blue);
    return text;
}

bool DyeControlsEnabled(const CameraMgrParameter& record)
{
    // All four conditions must hold, so a model code of -1, a stopped camera, any other gain
    // family or exposure not counted in rows each disable the controls.
    return record.modelCode != -1 && record.stopped == 0 && record.gainFamily == 2
        && record.exposureInRows != 0;
}

} // namespace camera
