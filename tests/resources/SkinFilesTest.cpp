// The generated skin folder: every bitmap the shell and the skinned controls load, at the
// size they are laid out for, as 24-bit BMP files, with distinguishable states.
#include "platform/ui/ResourceFiles.h"
#include "resources/skin/SkinCatalog.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Expected
{
    const char* file; // a named skin file, or nullptr for a numbered resource
    UINT id;
    int width;
    int height;
};

QString PathOf(const Expected& e)
{
    return e.file ? SkinPath(QString::fromLatin1(e.file))
                  : SkinPath(QStringLiteral("res/%1.bmp").arg(e.id));
}

QImage Load(const Expected& e)
{
    return e.file ? QImage(PathOf(e), "BMP") : LoadBitmapResource(e.id);
}

// The bit depth from the file's info header, so a 32-bit or paletted write is caught.
int BitsPerPixel(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return -1;
    return static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8);
}

// What the shell and the skinned controls load; the stretched backgrounds have no size
// of their own, so only their presence is required (size 0).
// clang-format off
const std::vector<Expected> kShellBitmaps = {
    {"title_bg.bmp", 0, 0, 0}, {"panel_bg.bmp", 0, 0, 0},
    {"panel_small_bg.bmp", 0, 0, 0}, {"tool_bg.bmp", 0, 0, 0},
    {nullptr, 387, 24, 24},
    {nullptr, 610, 121, 41},
    {nullptr, 194, 69, 19}, {nullptr, 195, 69, 19}, {nullptr, 196, 69, 19}, {nullptr, 197, 69, 19},
    {nullptr, 198, 39, 19}, {nullptr, 199, 39, 19}, {nullptr, 200, 39, 19}, {nullptr, 201, 39, 19},
    {nullptr, 179, 14, 14}, {nullptr, 180, 14, 14}, {nullptr, 181, 14, 14},
    {nullptr, 285, 20, 20}, {nullptr, 282, 20, 20}, {nullptr, 284, 20, 20}, {nullptr, 283, 20, 20},
    {nullptr, 289, 14, 14}, {nullptr, 286, 14, 14}, {nullptr, 288, 14, 14}, {nullptr, 287, 14, 14},
    {nullptr, 331, 14, 14}, {nullptr, 328, 14, 14}, {nullptr, 330, 14, 14}, {nullptr, 329, 14, 14},
    {nullptr, 356, 14, 14}, {nullptr, 355, 14, 14}, {nullptr, 353, 14, 14}, {nullptr, 354, 14, 14},
    {nullptr, 292, 48, 20}, {nullptr, 290, 48, 20}, {nullptr, 291, 48, 20},
    {nullptr, 660, 64, 20}, {nullptr, 661, 64, 20}, {nullptr, 662, 64, 20},
    {nullptr, 368, 159, 19}, {nullptr, 367, 159, 19}, {nullptr, 624, 159, 19}, {nullptr, 625, 159, 19},
    {nullptr, 627, 159, 19}, {nullptr, 626, 159, 19},
    {nullptr, 303, 129, 19}, {nullptr, 300, 129, 19}, {nullptr, 302, 129, 19}, {nullptr, 301, 129, 19},
    {nullptr, 307, 55, 19}, {nullptr, 304, 55, 19}, {nullptr, 306, 55, 19}, {nullptr, 305, 55, 19},
    {nullptr, 294, 49, 19}, {nullptr, 295, 49, 19},
    {nullptr, 297, 159, 19}, {nullptr, 296, 159, 19},
    {nullptr, 646, 79, 19}, {nullptr, 647, 79, 19},
    {nullptr, 360, 207, 23}, {nullptr, 361, 207, 23}, {nullptr, 362, 207, 23},
    {nullptr, 225, 16, 16}, {nullptr, 224, 16, 16},
    {nullptr, 168, 162, 14}, {nullptr, 169, 162, 14},
    {nullptr, 308, 49, 14},
    {nullptr, 645, 190, 14},
    {nullptr, 165, 7, 14},
    {nullptr, 583, 188, 10},
    {nullptr, 323, 256, 13},
    {nullptr, 325, 9, 8}, {nullptr, 326, 9, 8}, {nullptr, 687, 9, 8},
    {nullptr, 319, 36, 19}, {nullptr, 318, 36, 19},
    {nullptr, 320, 19, 19},
    {nullptr, 317, 19, 9}, {nullptr, 314, 19, 9}, {nullptr, 316, 19, 9}, {nullptr, 315, 19, 9},
    {nullptr, 313, 19, 9}, {nullptr, 310, 19, 9}, {nullptr, 312, 19, 9}, {nullptr, 311, 19, 9},
};
// clang-format on

TEST(SkinFiles, ShellBitmapsAreGeneratedAtTheirSizes)
{
    for (const Expected& e : kShellBitmaps) {
        const QString path = PathOf(e);
        SCOPED_TRACE(path.toStdString());
        const QImage image = Load(e);
        ASSERT_FALSE(image.isNull());
        if (e.width > 0) {
            EXPECT_EQ(image.width(), e.width);
            EXPECT_EQ(image.height(), e.height);
        }
        EXPECT_EQ(BitsPerPixel(path), 24);
    }
}

TEST(SkinFiles, EveryCatalogEntryIsWrittenAtItsSize)
{
    const QString folder = GetAppDirectory() + QStringLiteral("skin/");
    for (const skin::Bitmap& bitmap : skin::Catalog()) {
        const QString path = folder + QString::fromStdString(skin::RelativePath(bitmap));
        SCOPED_TRACE(path.toStdString());
        const QImage image(path, "BMP");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), bitmap.width);
        EXPECT_EQ(image.height(), bitmap.height);
    }
}

// Two rows for one file would silently overwrite each other's picture.
TEST(SkinFiles, CatalogNamesEachFileOnce)
{
    std::set<std::string> paths;
    for (const skin::Bitmap& bitmap : skin::Catalog())
        EXPECT_TRUE(paths.insert(skin::RelativePath(bitmap)).second) << skin::RelativePath(bitmap);
}

TEST(SkinFiles, MissingResourceLoadsAsNull)
{
    EXPECT_TRUE(LoadBitmapResource(1).isNull());
}

// A control switches between these bitmaps to show its state; two equal pictures would
// make a state invisible.
TEST(SkinFiles, StatesOfOneControlLookDifferent)
{
    const std::vector<std::vector<UINT>> sets = {
        {194, 196, 195, 197},
        {198, 200, 199, 201},
        {180, 179, 181},
        {289, 286, 288, 287},
        {331, 328, 330, 329},
        {356, 355, 353, 354},
        {285, 282, 284, 283},
        {292, 290, 291},
        {660, 661, 662},
        {624, 625, 627, 626},
        {303, 300, 302, 301},
        {307, 304, 306, 305},
        {368, 367},
        {294, 295},
        {297, 296},
        {646, 647},
        {319, 318},
        {360, 361, 362},
        {225, 224},
        {317, 314, 316, 315},
        {313, 310, 312, 311},
        {168, 169},
        {325, 326, 687},
        // The caption bar swaps these two sets on maximise and restore.
        {331, 356},
        {328, 355},
        {330, 353},
    };
    for (const auto& set : sets) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            for (std::size_t j = i + 1; j < set.size(); ++j) {
                SCOPED_TRACE(testing::Message() << set[i] << " vs " << set[j]);
                const QImage a = LoadBitmapResource(set[i]);
                const QImage b = LoadBitmapResource(set[j]);
                ASSERT_FALSE(a.isNull());
                ASSERT_FALSE(b.isNull());
                EXPECT_NE(a, b);
            }
        }
    }
}

// The slider draws its thumb through a mask built from the colour of pixel (0, 0): that
// colour may only sit at the corners, or the thumb gets holes.
TEST(SkinFiles, ThumbKeyColourOnlyAtTheCorners)
{
    const QImage thumb = LoadBitmapResource(165);
    ASSERT_FALSE(thumb.isNull());
    const QRgb key = thumb.pixel(0, 0);
    const int w = thumb.width(), h = thumb.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (!corner) {
                EXPECT_NE(thumb.pixel(x, y), key) << x << "," << y;
            }
        }
    }
}

// One strip picture covers the three tabs; the raised tab is the one drawn differently
// from the other two pictures in its third of the strip.
TEST(SkinFiles, EachTabStripRaisesItsOwnTab)
{
    const std::vector<QImage> strips
        = {LoadBitmapResource(360), LoadBitmapResource(361), LoadBitmapResource(362)};
    for (const QImage& strip : strips)
        ASSERT_FALSE(strip.isNull());
    const int third = strips[0].width() / 3;
    const auto tabOf = [&](int strip, int tab) {
        return strips[strip].copy(tab * third, 0, third, strips[strip].height());
    };
    for (int raised = 0; raised < 3; ++raised) {
        for (int tab = 0; tab < 3; ++tab) {
            SCOPED_TRACE(testing::Message() << "strip " << raised << " tab " << tab);
            if (tab == raised) {
                // Any other strip shows this tab lowered.
                EXPECT_NE(tabOf(raised, tab), tabOf((raised + 1) % 3, tab));
            } else {
                // The one strip raising neither this tab nor `raised` shows it the same.
                EXPECT_EQ(tabOf(raised, tab), tabOf(3 - raised - tab, tab));
            }
        }
    }
}

} // namespace
