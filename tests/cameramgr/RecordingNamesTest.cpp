// Which hidden files are leftovers of interrupted recordings, and the names they were meant
// to get.
#include "platform/cameramgr/RecordingRecovery.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingRecovery, TellsRecordingLeftoversByTheirHiddenName)
{
    const struct
    {
        const char* file;
        const char* intended; // null: not a recording's leftover
    } cases[] = {
        {".Cells_0001.avi.quillmoor-0123456789abcdef.tmp", "Cells_0001.avi"},
        {".my clip.avi.quillmoor-ffffffffffffffff.tmp", "my clip.avi"},
        {".a.b.avi.quillmoor-0000000000000000.tmp", "a.b.avi"},
        {".new.quillmoor-0123456789abcdef.tmp", nullptr}, // a still being written
        {".Cells_0001.jpg.quillmoor-0123456789abcdef.tmp", nullptr},
        {"Cells_0001.avi.quillmoor-0123456789abcdef.tmp", nullptr}, // not hidden
        {".Cells_0001.avi.quillmoor-0123456789ABCDEF.tmp", nullptr}, // not the writer's digits
        {".Cells_0001.avi.quillmoor-0123456789abcde.tmp", nullptr}, // too few digits
        {".Cells_0001.avi-quillmoor-0123456789abcdef.tmp", nullptr},
        {".Cells_0001.avi.quillmoor-0123456789abcdef.tmp~", nullptr},
        // Without the program's mark: another program's, or of the program's earlier naming,
        // which nothing tells apart.
        {".Cells_0001.avi.0123456789abcdef.tmp", nullptr},
        {".Cells_0001.avi.other-0123456789abcdef.tmp", nullptr},
        {"..avi.quillmoor-0123456789abcdef.tmp", nullptr}, // nothing but the extension
        {"...avi.quillmoor-0123456789abcdef.tmp", nullptr}, // would be hidden again
        {".avi.quillmoor-0123456789abcdef.tmp", nullptr},
        {".quillmoor-0123456789abcdef.tmp", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> intended = IntendedRecordingName(c.file);
        if (c.intended == nullptr) {
            EXPECT_FALSE(intended.has_value()) << c.file;
        } else {
            ASSERT_TRUE(intended.has_value()) << c.file;
            EXPECT_EQ(*intended, c.intended) << c.file;
        }
    }
}

} // namespace
