// Zero-copy OpenCV and Qt views, conversions from and to QImage, drawing into a QPainter.
#include "TestPictures.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <QImage>
#include <QPainter>

namespace {

using imagekit_test::MakeColourPicture;
using imagekit_test::MakePalettePicture;

TEST(CxImageViewTest, MatAndQImageViewsShareThePixels)
{
    // Each picture is taken by value, so each iteration works on its own copy.
    for (CxImage picture : {MakeColourPicture(7, 5), MakePalettePicture(7, 5)}) {
        cv::Mat mat = picture.GetMatView();
        EXPECT_EQ(mat.data, picture.GetBits());
        EXPECT_EQ(mat.step[0], picture.GetEffWidth());
        EXPECT_EQ(mat.cols, 7);
        EXPECT_EQ(mat.rows, 5);
        // A 24-bit picture gives three channels, and a palette picture gives one channel of raw
        // indices.
        EXPECT_EQ(mat.channels(), picture.GetBpp() / 8);

        const QImage view = picture.GetQImageView();
        EXPECT_EQ(view.constBits(), picture.GetBits());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const CxRgbQuad c = picture.GetPixelColor(x, y);
                // The Qt view gives real colours even for the palette picture.
                ASSERT_EQ(view.pixel(x, y), qRgb(c.red, c.green, c.blue)) << x << "," << y;
            }
        }
        // Writes through the Mat reach the picture.
        mat.at<std::uint8_t>(4, 0) = 99;
        EXPECT_EQ(picture.GetRow(4)[0], 99);
    }
}

TEST(CxImageViewTest, QImageConversionsKeepColourAndAlpha)
{
    CxImage picture = MakeColourPicture(6, 4);
    picture.AlphaCreate();
    // In a picture 6 wide, index 6 + 2 is row 1, column 2, which is the pixel read back as (2, 1).
    picture.AlphaGetPointer()[6 + 2] = 10;
    const QImage copy = picture.ToQImage();
    ASSERT_EQ(copy.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(copy.pixel(2, 1)), 10);
    const CxRgbQuad c = picture.GetPixelColor(3, 2);
    // A pixel whose alpha was never written comes out opaque.
    EXPECT_EQ(copy.pixel(3, 2), qRgba(c.red, c.green, c.blue, 255));

    CxImage back;
    ASSERT_TRUE(back.CreateFromQImage(copy));
    EXPECT_TRUE(imagekit_test::SamePixels(back, picture));
    ASSERT_TRUE(back.AlphaIsValid());
    EXPECT_EQ(back.AlphaGetPointer()[8], 10);

    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(back.CreateFromQImage(rgb));
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_FALSE(back.AlphaIsValid());
    // A Format_RGB32 image gives 24 bits and no alpha plane. The quad lists blue first, so qRgb(1,
    // 2, 3) reads back as {3, 2, 1, 0}.
    EXPECT_EQ(back.GetPixelColor(2, 1), (CxRgbQuad {3, 2, 1, 0}));
    EXPECT_FALSE(back.CreateFromQImage(QImage()));
}

TEST(CxImageViewTest, DrawStretchesIntoTheTargetAndHonoursTheClip)
{
    CxImage picture;
    picture.Create(2, 2, 24);
    // The bytes are in blue, green, red order, and pixel i goes to row i / 2, column i % 2. So the
    // top row is red then green, and the bottom row is blue then white.
    const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        std::memcpy(picture.GetRow(i / 2) + 3 * (i % 2), colours[i], 3);

    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        const QRect clip(0, 0, 20, 12);
        // Each source pixel fills a 5 × 5 block starting at (4, 4). The clip ends at y = 12, so
        // rows 12 and 13 of the bottom blocks stay black.
        ASSERT_TRUE(picture.Draw(&painter, QRect(4, 4, 10, 10), &clip));
    }
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0)); // top-left quadrant: red
    EXPECT_EQ(canvas.pixel(12, 5), qRgb(0, 255, 0)); // top-right: green
    EXPECT_EQ(canvas.pixel(5, 10), qRgb(0, 0, 255)); // bottom-left: blue
    EXPECT_EQ(canvas.pixel(5, 13), qRgb(0, 0, 0)); // clipped away
    EXPECT_EQ(canvas.pixel(3, 5), qRgb(0, 0, 0)); // outside the target

    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        // At natural size the picture covers only (0, 0)–(1, 1), so (1, 1) is the white pixel and
        // (2, 2) is untouched.
        ASSERT_TRUE(picture.Draw(&painter, 0, 0)); // natural size
    }
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_FALSE(CxImage().Draw(nullptr, 0, 0));
}

} // namespace
