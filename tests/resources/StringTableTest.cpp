// The string table: every named id resolves, ids are unique, and the texts the program
// shows word for word are exactly those.
#include "resources/StringTable.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

TEST(StringTable, EveryNamedIdHasText)
{
    for (std::uint32_t id : kAllStringIds)
        EXPECT_FALSE(LoadResString(id).empty()) << id;
}

TEST(StringTable, NamedIdsAreUnique)
{
    std::vector<std::uint32_t> ids(kAllStringIds.begin(), kAllStringIds.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(StringTable, FixedTextsAreExact)
{
    struct Case
    {
        std::uint32_t id;
        std::string_view text;
    };
    const Case cases[] = {
        {61548, "Video"},
        {61476, "Quillmoor is running!"},
        {61480, "No Camera!"},
        {57344, "Quillmoor"},
        // Leading blanks belong to the caption.
        {61475, "   Stop"},
        {61483, "Quill_moor_En_3.7.pdf"},
        // Empty fields between the line breaks are part of the document string.
        {128, "Quillmoor\n\nQuillmoor\n\n\nQuillmoor.Document\nQuillmoor Document"},
        {61617, "This picture is edited. Do you want to save?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadResString(c.id), c.text) << c.id;
}

TEST(StringTable, UnknownIdsGiveEmptyText)
{
    for (std::uint32_t id : {0u, 1u, 61445u, 61620u, kOwnStringIdLast, 0xFFFFFFFFu})
        EXPECT_TRUE(LoadResString(id).empty()) << id;
}

} // namespace
