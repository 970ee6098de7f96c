// The string table's entries, sorted by id for a binary search.
#include "resources/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct Entry
{
    std::uint32_t id;
    std::string_view text;
};

constexpr auto kStrings = std::to_array<Entry>({
    {61505, "Fluorescence"},
    {61548, "Video"},
    {61611, "Fluorescence Color"},
});

constexpr bool IsSorted()
{
    for (std::size_t i = 1; i < kStrings.size(); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(IsSorted(), "string ids must be unique and ascending");

} // namespace

std::string_view LoadResString(std::uint32_t id)
{
    const auto found = std::lower_bound(kStrings.begin(), kStrings.end(), id,
        [](const Entry& entry, std::uint32_t key) { return entry.id < key; });
    return found != kStrings.end() && found->id == id ? found->text : std::string_view {};
}
