// The print list's arithmetic: the refit of its pictures and the layout of the preview and
// of the printed page.
#include "picture/PrintList.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace picture_test;

PrintSettings SettingsWith(const std::vector<CxImage>& pictures, int fitMode, int percent,
    CxRect previewArea = {0, 0, 400, 574})
{
    PrintSettings s;
    s.fitMode = fitMode;
    s.fixedPercent = percent;
    s.previewArea = previewArea;
    for (const CxImage& p : pictures)
        s.images.push_back(picture::MakePrintRecord(std::make_shared<CxImage>(p), "/d/pic.bmp", s));
    s.refitPending = 1;
    s.relayoutPending = 1;
    return s;
}

void LayOutPreview(PrintSettings& s)
{
    picture::RefitPrintImages(s);
    picture::LayoutPrintPreview(s);
}

TEST(PrintLayoutTest, RefitFitsFullPicturesAndKeepsFixedOnes)
{
    // A 540 x 600 frame leaves a 500 x 500 cell for one picture.
    const CxRect frame {0, 0, 540, 600};
    struct Case
    {
        int width, height, fitMode, fixedPercent, percent;
    };
    const Case cases[] = {
        {1000, 500, 0, 100, 50}, // too wide: the width limits
        {300, 200, 0, 100, 100}, // smaller in both directions: stays at 100
        {500, 400, 0, 100, 100}, // exactly as wide: 1.0 is not above 1, min(1, 1.25) = 100
        {400, 2000, 0, 100, 25}, {1000, 500, 1, 150, 150}, // fixed multiple keeps its percent
    };
    for (const Case& c : cases) {
        PrintSettings s = SettingsWith(
            {FlatColourPicture(c.width, c.height, 0, 0, 0)}, c.fitMode, c.fixedPercent, frame);
        LayOutPreview(s);
        EXPECT_EQ(s.images[0].percent, c.percent) << c.width << "x" << c.height;
        EXPECT_EQ(s.refitPending, 0);
        EXPECT_EQ(s.images[0].refit, 0);
    }
    // A preview frame smaller than its margins fits nothing rather than mirroring.
    PrintSettings tiny = SettingsWith({FlatColourPicture(50, 50, 0, 0, 0)}, 0, 100, {0, 0, 30, 90});
    LayOutPreview(tiny);
    EXPECT_EQ(tiny.images[0].percent, 0);
}

struct Placed
{
    CxRect image, clip, caption, border;
};

void ExpectPlaced(const PrintImageRecord& r, const Placed& p, int k)
{
    EXPECT_EQ(r.previewImage, p.image) << "picture " << k;
    EXPECT_EQ(r.previewClip, p.clip) << "picture " << k;
    EXPECT_EQ(r.previewCaption, p.caption) << "picture " << k;
    EXPECT_EQ(r.previewBorder, p.border) << "picture " << k;
}

// The 400 x 574 frame of the print dialog: pictures fill (20, 60) to (380, 534).
TEST(PrintLayoutTest, OnePictureIsFittedAndCentredInTheArea)
{
    PrintSettings s = SettingsWith({FlatColourPicture(640, 480, 0, 0, 0)}, 0, 100);
    LayOutPreview(s);
    EXPECT_EQ(s.images[0].percent, 56); // 360 / 640, truncated
    ExpectPlaced(s.images[0],
        {{21, 163, 379, 431}, {21, 163, 379, 431}, {20, 537, 380, 554}, {20, 60, 380, 534}}, 0);
}

TEST(PrintLayoutTest, ThreePicturesStackInRowsWithCaptionsBelow)
{
    PrintSettings s
        = SettingsWith({FlatColourPicture(100, 50, 0, 0, 0), FlatColourPicture(100, 50, 0, 0, 0),
                           FlatColourPicture(100, 50, 0, 0, 0)},
            1, 100);
    LayOutPreview(s);
    // Rows of 474 / 3 = 158, each cell 138 high.
    const Placed expected[] = {
        {{150, 104, 250, 154}, {150, 104, 250, 154}, {20, 201, 380, 218}, {20, 60, 380, 198}},
        {{150, 262, 250, 312}, {150, 262, 250, 312}, {20, 359, 380, 376}, {20, 218, 380, 356}},
        {{150, 420, 250, 470}, {150, 420, 250, 470}, {20, 517, 380, 534}, {20, 376, 380, 514}},
    };
    for (int k = 0; k < 3; ++k)
        ExpectPlaced(s.images[std::size_t(k)], expected[k], k);
}

TEST(PrintLayoutTest, FourPicturesFillTwoColumnsAndAnOversizedOneIsClipped)
{
    PrintSettings s
        = SettingsWith({FlatColourPicture(640, 100, 0, 0, 0), FlatColourPicture(10, 10, 0, 0, 0),
                           FlatColourPicture(10, 10, 0, 0, 0), FlatColourPicture(10, 10, 0, 0, 0)},
            1, 150);
    LayOutPreview(s);
    // Cells of 175 x 217; 640 at 150 % is 960 wide and clipped to its cell from the origin.
    const Placed expected[] = {
        {{20, 93, 980, 243}, {0, 0, 195, 243}, {20, 280, 195, 297}, {20, 60, 195, 277}},
        {{285, 161, 300, 176}, {285, 161, 300, 176}, {205, 280, 380, 297}, {205, 60, 380, 277}},
        // The second row's borders, and its right picture, start a pixel higher.
        {{100, 398, 115, 413}, {100, 398, 115, 413}, {20, 516, 195, 533}, {20, 296, 195, 513}},
        {{285, 397, 300, 412}, {285, 397, 300, 412}, {205, 516, 380, 533}, {205, 296, 380, 513}},
    };
    for (int k = 0; k < 4; ++k)
        ExpectPlaced(s.images[std::size_t(k)], expected[k], k);
}

TEST(PrintLayoutTest, LayoutRunsOnlyWhenPendingAndOnlyForOneToFour)
{
    PrintSettings s = SettingsWith({FlatColourPicture(100, 50, 0, 0, 0)}, 1, 100);
    s.relayoutPending = 0;
    picture::LayoutPrintPreview(s);
    EXPECT_EQ(s.images[0].previewImage, CxRect {});
    PrintSettings five
        = SettingsWith(std::vector<CxImage>(5, FlatColourPicture(10, 10, 0, 0, 0)), 1, 100);
    LayOutPreview(five);
    EXPECT_EQ(five.images[0].previewImage, CxRect {});
    EXPECT_EQ(five.relayoutPending, 0);
}

TEST(PrintLayoutTest, PageScaleIsARatioThatNeverVanishes)
{
    const PrintSettings s = SettingsWith({}, 0, 100);
    const picture::PrintScale a4 = picture::PageScaleFor(s, 4960, 7016, 600, 600);
    EXPECT_DOUBLE_EQ(a4.sx, 12.4);
    EXPECT_DOUBLE_EQ(a4.sy, 7016.0 / 574.0);
    EXPECT_DOUBLE_EQ(a4.fx, 6.25);
    // A page smaller than the preview, and 72 dpi: below 1, never 0.
    const picture::PrintScale small = picture::PageScaleFor(s, 300, 400, 72, 72);
    EXPECT_DOUBLE_EQ(small.sx, 0.75);
    EXPECT_DOUBLE_EQ(small.fx, 0.75);
    EXPECT_DOUBLE_EQ(small.fy, 0.75);
    // Without a preview frame the dialog's frame stands in.
    PrintSettings unset;
    EXPECT_DOUBLE_EQ(picture::PageScaleFor(unset, 800, 1148, 96, 96).sx, 2.0);
}

TEST(PrintLayoutTest, PageRepeatsThePreviewScaledByThePage)
{
    PrintSettings s = SettingsWith({FlatColourPicture(640, 480, 0, 0, 0)}, 0, 100);
    LayOutPreview(s);
    const picture::PrintScale scale = picture::PageScaleFor(s, 4960, 7016, 600, 600);
    const CxRect area = picture::LayoutPrintPage(s, scale, 4960, 7016);
    EXPECT_EQ(area, (CxRect {248, 733, 4712, 6528}));
    const PrintImageRecord& r = s.images[0];
    // 358 x 268 in the preview, both times the smaller scale: 4375 x 3275, centred.
    EXPECT_EQ(r.pageImage, (CxRect {292, 1993, 4667, 5268}));
    EXPECT_EQ(r.pageClip, r.pageImage);
    EXPECT_EQ(r.pageBorder, area);
    EXPECT_EQ(r.pageCaption, (CxRect {248, 6564, 4712, 6772}));

    // On a landscape page the picture keeps its shape and stays inside its cell.
    const picture::PrintScale landscape = picture::PageScaleFor(s, 7016, 4960, 600, 600);
    const CxRect wide = picture::LayoutPrintPage(s, landscape, 7016, 4960);
    const double w = r.pageImage.right - r.pageImage.left;
    const double h = r.pageImage.bottom - r.pageImage.top;
    EXPECT_NEAR(w / h, 358.0 / 268.0, 0.01);
    EXPECT_GE(r.pageImage.left, wide.left);
    EXPECT_LE(r.pageImage.right, wide.right);
    EXPECT_LE(r.pageImage.bottom, wide.bottom);
}

} // namespace
