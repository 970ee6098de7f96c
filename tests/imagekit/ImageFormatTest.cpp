// The file-type table and the extension look-ups.
#include "platform/imagekit/ImageFormat.h"
#include "platform/imagekit/CxImage.h"

#include <gtest/gtest.h>

namespace {

// Each extension must give the same id through both the free function and the CxImage static, so
// the two look-ups cannot drift apart.
TEST(ImageFormatTest, ExtensionLookUpUsesTheFirstThreeCharactersWithoutCase)
{
    // Longer extensions are judged by their first three letters, so "tif2" counts as "tif" and
    // "jfif" as a JPEG name. Unknown names, "bm" and the empty string give 0.
    const struct
    {
        const char* extension;
        ImageFormatId id;
    } cases[] = {
        {"bmp", 1},
        {"BMP", 1},
        {"jpg", 3},
        {"JPEG", 3},
        {"jpe", 3},
        {"jfif", 3},
        {"gif", 2},
        {"png", 4},
        {"ico", 5},
        {"cur", 5},
        {"tif", 6},
        {"tiff", 6},
        {"tif2", 6},
        {"tga", 7},
        {"pcx", 8},
        {"wbmp", 9},
        {"wmf", 10},
        {"emf", 10},
        {"jp2", 11},
        {"j2k", 11},
        {"jpc", 12},
        {"j2c", 12},
        {"pgx", 13},
        {"pnm", 14},
        {"pgm", 14},
        {"ppm", 14},
        {"ras", 15},
        {"mng", 17},
        {"jng", 17},
        {"ska", 18},
        {"psd", 20},
        {"nef", 19},
        {"CR2", 19},
        {"dng", 19},
        {"3fr", 19},
        {"orf", 19},
        {"jbg", 0},
        {"avi", 0},
        {"txt", 0},
        {"bm", 0},
        {"", 0},
        {"b\\image", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFormatIdFromExtension(c.extension), c.id) << c.extension;
        EXPECT_EQ(CxImage::GetTypeIdFromName(c.extension), c.id) << c.extension;
    }
}

TEST(ImageFormatTest, ExtensionIsTheTextAfterTheLastDotOfTheWholePath)
{
    // Path separators get no special treatment: the search is for the last dot anywhere. A
    // trailing dot, or no dot at all, yields an empty extension.
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/pics/photo.JPG", "JPG"},
        {"/pics/archive.tar.gz", "gz"},
        {"/pics/a.b/image", "b/image"}, // a dot in a folder name counts
        {"/pics/image", ""},
        {"image.", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
}

TEST(ImageFormatTest, DialogRowsFollowTheReadableAndWritableColumns)
{
    // Open dialogs offer all 17 used rows, save dialogs 16 (no WMF/EMF).
    int readable = 0, writable = 0;
    // Rows count towards a dialog by their readable and writable flags, so 3 of the 20 rows are
    // left out of open dialogs.
    for (const auto& row : ImageFileTypes()) {
        readable += row.readable != 0;
        writable += row.writable != 0;
    }
    EXPECT_EQ(ImageFileTypes().size(), 20u);
    EXPECT_EQ(readable, 17);
    EXPECT_EQ(writable, 16);

    // Indexes are positions within one dialog, so one id can sit at different places. PNM is at 16
    // when opening but at 15 when saving, because WMF/EMF at 11 appears only in open dialogs. Id
    // -1 takes index 0, and ids not offered give -1.
    const struct
    {
        ImageFormatId id;
        bool open;
        int index;
    } cases[] = {
        {-1, true, 0},
        {1, true, 1},
        {14, true, 16},
        {14, false, 15},
        {10, true, 11},
        {10, false, -1},
        {17, true, 5},
        {16, true, -1},
        {0, true, -1},
        {15, false, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFileTypeIndex(c.id, c.open), c.index) << c.id << " open " << c.open;
        // Every index that is found must map back to the same id.
        if (c.index >= 0) {
            EXPECT_EQ(FileTypeIdAt(c.index, c.open), c.id);
        }
    }
    // Negative indexes, and indexes past the last row of each dialog (0 to 16 when opening, 0 to
    // 15 when saving), return -1.
    EXPECT_EQ(FileTypeIdAt(17, true), -1);
    EXPECT_EQ(FileTypeIdAt(16, false), -1);
    EXPECT_EQ(FileTypeIdAt(-1, true), -1);
}

TEST(ImageFormatTest, FilterPatternsAndTheDialogFilterString)
{
    // Ids with no pattern give an empty string. Id 17's row lists three patterns joined by
    // semicolons.
    EXPECT_EQ(GetFileTypeFilter(1), "*.bmp");
    EXPECT_EQ(GetFileTypeFilter(9), "*.wbmp");
    EXPECT_EQ(GetFileTypeFilter(17), "*.mng;*.jng;*.png");
    EXPECT_EQ(GetFileTypeFilter(0), "");
    EXPECT_EQ(GetFileTypeFilter(19), "");

    const std::string open = BuildFileTypeFilter(true);
    const std::string save = BuildFileTypeFilter(false);
    // Each row contributes a description and a pattern, each ending in a null character, so 17
    // rows give 34 nulls and 16 give 32.
    EXPECT_EQ(std::count(open.begin(), open.end(), '\0'), 34);
    EXPECT_EQ(std::count(save.begin(), save.end(), '\0'), 32);
    EXPECT_NE(open.find("WMF EMF files"), std::string::npos);
    EXPECT_EQ(save.find("WMF EMF files"), std::string::npos);
    // The explicit length keeps the embedded null, which would otherwise end the literal. The 22
    // characters cover "Supported files", its null and "*.bmp;".
    const std::string expectedStart = std::string("Supported files\0*.bmp;", 22);
    EXPECT_EQ(open.substr(0, expectedStart.size()), expectedStart);
    // The string ends right after the PNM row's pattern and its null (28 characters in all), with
    // no extra terminator.
    const std::string expectedEnd = std::string("PNM files\0*.pnm;*.pgm;*.ppm\0", 28);
    EXPECT_EQ(open.substr(open.size() - expectedEnd.size()), expectedEnd);
}

} // namespace
