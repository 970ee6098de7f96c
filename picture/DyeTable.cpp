// The dye table and the colour-ordered name list, built once from the compiled-in rows.
#include "picture/DyeTable.h"

#include <mutex>
#include <string_view>

namespace {

// Where a row's maxima come from (the data file's header explains each).
enum class DyeSource : std::uint8_t
{
    Established,
    Published,
    Related,
};

struct DyeRow
{
    std::string_view name;
    std::int32_t excitation;
    std::int32_t emission;
    DyeSource source;
    // A colour the row keeps whatever its emission; -1 takes the colour from the emission.
    std::array<std::int16_t, 3> colour {-1, -1, -1};
};

#include "picture/DyeTableData.inc"

struct Tables
{
    DyeTableMap table;
    std::vector<std::string> names;
};

Tables& Storage()
{
    static Tables tables;
    return tables;
}

std::once_flag builtFlag;

// 255 x part / whole, truncated.
std::int32_t Share(int part, int whole)
{
    return std::int32_t(255 * part / whole);
}

} // namespace

std::array<std::int32_t, 3> DisplayColourForEmission(int nm)
{
    if (nm <= 300)
        return {255, 0, 0};
    if (nm < 380)
        return {255, 0, Share(nm - 300, 80)};
    if (nm < 440)
        return {Share(440 - nm, 60), 0, 255};
    if (nm < 490)
        return {0, Share(nm - 440, 50), 255};
    if (nm < 510)
        return {0, 255, Share(510 - nm, 20)};
    if (nm < 580)
        return {Share(nm - 510, 70), 255, 0};
    if (nm < 645)
        return {255, Share(645 - nm, 65), 0};
    if (nm < 800)
        return {255, 0, Share(nm - 645, 155)};
    return {255, 0, 255};
}

void BuildDyeTable()
{
    std::call_once(builtFlag, [] {
        Tables& tables = Storage();
        for (const DyeRow& row : kDyeRows) {
            ChannelColor value {row.excitation, row.emission, 0, 0, 0};
            if (row.colour[0] >= 0) {
                value.red = row.colour[0];
                value.green = row.colour[1];
                value.blue = row.colour[2];
            } else {
                const auto rgb = DisplayColourForEmission(row.emission);
                value.red = rgb[0];
                value.green = rgb[1];
                value.blue = rgb[2];
            }
            tables.table[std::string(row.name)] = value;
        }
        tables.names.assign(std::begin(kDyeColourOrder), std::end(kDyeColourOrder));
    });
}

const DyeTableMap& DyeTable()
{
    BuildDyeTable();
    return Storage().table;
}

const std::vector<std::string>& DyeNameList()
{
    BuildDyeTable();
    return Storage().names;
}
