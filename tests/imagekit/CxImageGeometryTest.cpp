// Storage, copies, planes, selection and geometry of the picture object.
#include "TestPictures.h"

#include <gtest/gtest.h>

namespace {

using imagekit_test::MakeColourPicture;
using imagekit_test::MakePalettePicture;
using imagekit_test::SamePixels;

TEST(CxImageStorageTest, CreateGivesPaddedTopDownRowsAndRefusesHugeOrEmptySizes)
{
    const struct
    {
        int width, height, bpp;
        bool ok;
        int storedBpp;
        // The stride is the row length in bytes, rounded up to a multiple of 4. A width of 5 at 24
        // bits gives 15, stored as 16; at 8 bits it gives 5, stored as 8.
        std::uint32_t stride;
    } cases[] = {
        {5, 3, 24, true, 24, 16},
        {4, 3, 24, true, 24, 12},
        {5, 3, 8, true, 8, 8},
        {5, 3, 1, true, 8, 8},
        {5, 3, 4, true, 8, 8},
        {5, 3, 32, true, 24, 16},
        {0, 3, 24, false, 0, 0},
        {3, -1, 8, false, 0, 0},
        {5, 3, 16, false, 0, 0},
        {70000, 1, 8, false, 0, 0},
        {40000, 40000, 8, false, 0, 0},
    };
    for (const auto& c : cases) {
        CxImage image;
        // Depths of 1 and 4 bits are stored as 8, and 32 bits is stored as 24 with an alpha plane.
        // 16 bits, non-positive sizes, a width of 70000 and 40000 × 40000 are all refused.
        EXPECT_EQ(image.Create(c.width, c.height, c.bpp), c.ok) << c.width << "x" << c.height;
        EXPECT_EQ(image.IsValid(), c.ok);
        EXPECT_EQ(image.GetBpp(), c.storedBpp);
        EXPECT_EQ(image.GetEffWidth(), c.stride);
        if (c.ok) {
            // The depth the caller asked for is kept apart from the depth in which the pixels are
            // stored.
            EXPECT_EQ(image.GetFileBpp(), c.bpp);
            EXPECT_EQ(image.AlphaIsValid(), c.bpp == 32);
            // A positive step from row 0 to row 1 shows that rows are stored top-down.
            EXPECT_EQ(image.GetRow(1) - image.GetRow(0), std::ptrdiff_t(c.stride));
        } else {
            EXPECT_FALSE(image.GetLastError().empty());
        }
    }
}

TEST(CxImageStorageTest, CopyAndTransferCarryPixelsPaletteAndPlanes)
{
    CxImage source = MakePalettePicture(9, 4);
    source.AlphaCreate();
    source.AlphaGetPointer()[5] = 17;
    // The rectangle is given as left, top, right, bottom in bottom-up rows, so its top is greater
    // than its bottom.
    source.SelectionAddRect({1, 3, 4, 1});

    CxImage copy;
    ASSERT_TRUE(copy.Copy(source));
    EXPECT_TRUE(SamePixels(copy, source));
    // The copy owns its own pixel buffer rather than sharing the source's.
    EXPECT_NE(copy.GetBits(), source.GetBits());
    EXPECT_TRUE(std::equal(
        copy.GetPalette().begin(), copy.GetPalette().end(), source.GetPalette().begin()));
    EXPECT_EQ(copy.AlphaGetPointer()[5], 17);
    EXPECT_TRUE(copy.SelectionIsValid());

    CxImage pixelsOnly;
    // With the last two flags false, neither the alpha plane nor the selection is copied.
    pixelsOnly.Copy(source, true, false, false);
    EXPECT_FALSE(pixelsOnly.AlphaIsValid());
    EXPECT_FALSE(pixelsOnly.SelectionIsValid());

    const std::uint8_t* bits = source.GetBits();
    CxImage moved;
    // Transfer takes over the same buffer and leaves the source empty, with width 0.
    ASSERT_TRUE(moved.Transfer(source));
    EXPECT_EQ(moved.GetBits(), bits);
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(source.GetWidth(), 0);
    EXPECT_TRUE(moved.AlphaIsValid());

    // Copying an empty picture empties the destination.
    ASSERT_TRUE(copy.Copy(source));
    EXPECT_FALSE(copy.IsValid());
}

TEST(CxImageSelectionTest, RectangleAndBoxUseBottomUpRowsAndRoundTripToACrop)
{
    // The caller turns a top-down rectangle (2, 1)-(6, 4) into bottom-up rows with
    // y' = H - 1 - y, and turns the box back the same way before cropping.
    const int height = 10;
    CxImage image = MakeColourPicture(8, height);
    EXPECT_FALSE(image.SelectionIsValid());
    image.SelectionClear(0);
    EXPECT_FALSE(image.SelectionIsValid());
    // The top-down rows 1 and 4 become 10 − 1 − 1 = 8 and 10 − 1 − 4 = 5, so the rectangle passed
    // is {2, 8, 6, 5}.
    ASSERT_TRUE(image.SelectionAddRect({2, height - 1 - 1, 6, height - 1 - 4}, 255));
    ASSERT_TRUE(image.SelectionIsValid());

    // Selected pixels are exactly the top-down rows 1..3 and columns 2..5.
    const std::uint8_t* plane = image.SelectionGetPointer();
    // The plane is read with top-down row indices. The right and bottom edges are exclusive, so
    // columns 2..5 and rows 1..3 are selected.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(plane[y * 8 + x] != 0, x >= 2 && x < 6 && y >= 1 && y < 4) << x << "," << y;

    CxRect box;
    ASSERT_TRUE(image.SelectionGetBox(box));
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(height - 1 - box.top, 1);
    EXPECT_EQ(height - 1 - box.bottom, 4);

    CxImage cropped;
    // Cropping (2, 1)–(6, 4) with exclusive right and bottom edges gives 4 × 3 pixels.
    ASSERT_TRUE(
        image.Crop(box.left, height - 1 - box.top, box.right, height - 1 - box.bottom, &cropped));
    EXPECT_EQ(cropped.GetWidth(), 4);
    EXPECT_EQ(cropped.GetHeight(), 3);
    EXPECT_EQ(cropped.GetPixelColor(0, 0), image.GetPixelColor(2, 1));
    EXPECT_EQ(cropped.GetPixelColor(3, 2), image.GetPixelColor(5, 3));

    image.SelectionClear(0);
    EXPECT_FALSE(image.SelectionIsValid());
    EXPECT_FALSE(image.SelectionGetBox(box));
}

TEST(CxImageGeometryTest, CropClipsToThePictureAndRejectsEmptyAreas)
{
    CxImage image = MakeColourPicture(10, 6);
    image.AlphaCreate();
    image.AlphaGetPointer()[2 * 10 + 3] = 9;
    CxImage out;
    // The right and bottom edges are clipped to 10 × 6, which leaves 7 × 4. The alpha byte at row
    // 2, column 3 becomes the crop's first alpha byte.
    ASSERT_TRUE(image.Crop(3, 2, 50, 50, &out));
    EXPECT_EQ(out.GetWidth(), 7);
    EXPECT_EQ(out.GetHeight(), 4);
    EXPECT_EQ(out.GetPixelColor(0, 0), image.GetPixelColor(3, 2));
    EXPECT_EQ(out.AlphaGetPointer()[0], 9);
    // The edges are reordered to (2, 1)–(8, 5), which gives 6 × 4.
    ASSERT_TRUE(image.Crop(8, 5, 2, 1, &out)); // edges put in order
    EXPECT_EQ(out.GetWidth(), 6);
    EXPECT_EQ(out.GetHeight(), 4);
    // A zero width is refused, and so is an area lying wholly outside the picture.
    EXPECT_FALSE(image.Crop(4, 2, 4, 5, &out));
    EXPECT_FALSE(image.Crop(20, 20, 30, 30, &out));
    EXPECT_FALSE(image.GetLastError().empty());
    EXPECT_EQ(image.GetWidth(), 10); // a failed in-place crop leaves the picture alone
}

TEST(CxImageGeometryTest, FlipMirrorAndRotationsMoveEveryPixelAndTheAlphaPlane)
{
    const int w = 5, h = 3;
    const CxImage original = MakeColourPicture(w, h);
    CxImage withAlpha = original;
    withAlpha.AlphaCreate();
    withAlpha.AlphaGetPointer()[0] = 1; // top-left
    withAlpha.SelectionCreate();
    withAlpha.SelectionGetPointer()[0] = 200;

    CxImage flipped = withAlpha;
    ASSERT_TRUE(flipped.Flip());
    CxImage mirrored = withAlpha;
    ASSERT_TRUE(mirrored.Mirror());
    CxImage left;
    // Given a target, RotateLeft writes the result there and leaves withAlpha as it was, so the
    // later copies still start from the unrotated picture.
    ASSERT_TRUE(withAlpha.RotateLeft(&left));
    CxImage right = withAlpha;
    ASSERT_TRUE(right.RotateRight());
    ASSERT_EQ(left.GetWidth(), h);
    ASSERT_EQ(left.GetHeight(), w);
    ASSERT_EQ(right.GetWidth(), h);

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const CxRgbQuad p = original.GetPixelColor(x, y);
            EXPECT_EQ(flipped.GetPixelColor(x, h - 1 - y), p);
            EXPECT_EQ(mirrored.GetPixelColor(w - 1 - x, y), p);
            EXPECT_EQ(left.GetPixelColor(y, w - 1 - x), p); // counter-clockwise
            EXPECT_EQ(right.GetPixelColor(h - 1 - y, x), p); // clockwise
        }
    }
    // Alpha follows; by default the selection stays where it was.
    EXPECT_EQ(flipped.AlphaGetPointer()[(h - 1) * w], 1);
    EXPECT_EQ(flipped.SelectionGetPointer()[0], 200);
    EXPECT_EQ(mirrored.AlphaGetPointer()[w - 1], 1);
    // Counter-clockwise, the top-left pixel goes to column 0 of the last row: index (w − 1) × h in
    // a picture h wide.
    EXPECT_EQ(left.AlphaGetPointer()[(w - 1) * h], 1);
    // Clockwise, the top-left pixel goes to the end of the first row: index h − 1.
    EXPECT_EQ(right.AlphaGetPointer()[h - 1], 1);

    CxImage twice = withAlpha;
    // The second flag also flips the selection, and flipping twice restores both the pixels and
    // the planes.
    twice.Flip(true, true);
    EXPECT_EQ(twice.SelectionGetPointer()[(h - 1) * w], 200);
    twice.Flip(true, true);
    EXPECT_TRUE(SamePixels(twice, withAlpha));
}

TEST(CxImageGeometryTest, ResampleNearestKeepsPaletteAndBilinearInterpolates)
{
    CxImage palette = MakePalettePicture(8, 8);
    CxImage nearest;
    // Halving keeps the top-left pixel of each 2 × 2 block and stays at 8 bits.
    ASSERT_TRUE(palette.Resample(4, 4, CxImage::kResampleNearest, &nearest));
    EXPECT_EQ(nearest.GetBpp(), 8);
    EXPECT_EQ(nearest.GetWidth(), 4);
    // Every output pixel is one of the input's pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(nearest.GetRow(y)[x], palette.GetRow(y * 2)[x * 2]);

    CxImage smooth;
    ASSERT_TRUE(palette.Resample(16, 16, CxImage::kResampleBilinear, &smooth));
    EXPECT_EQ(smooth.GetBpp(), 24); // interpolating a colour palette needs real colours

    CxImage ramp;
    ramp.Create(2, 1, 24);
    ramp.GetRow(0)[0] = 0;
    ramp.GetRow(0)[3] = 200;
    // The expected values fit sampling at pixel centres: output x reads input x / 2 − 0.25,
    // clamped to the edges. So x = 1 lies a quarter of the way from 0 to 200, which gives 50.
    ASSERT_TRUE(ramp.Resample(4, 1, CxImage::kResampleBilinear));
    EXPECT_EQ(ramp.GetPixelColor(0, 0).blue, 0);
    EXPECT_EQ(ramp.GetPixelColor(1, 0).blue, 50);
    EXPECT_EQ(ramp.GetPixelColor(2, 0).blue, 150);
    EXPECT_EQ(ramp.GetPixelColor(3, 0).blue, 200);

    // A zero size and an unknown mode of 7 are both refused, and the picture keeps its 4-pixel
    // width.
    EXPECT_FALSE(ramp.Resample(0, 5));
    EXPECT_FALSE(ramp.Resample(5, 5, 7));
    EXPECT_EQ(ramp.GetWidth(), 4);
}

TEST(CxImageGeometryTest, OperationsOnAnEmptyPictureFailWithoutEffect)
{
    CxImage empty;
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.Mirror());
    EXPECT_FALSE(empty.RotateLeft());
    EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
    EXPECT_FALSE(empty.Resample(2, 2));
    EXPECT_FALSE(empty.Light(10));
    EXPECT_FALSE(empty.SelectionAddRect({0, 1, 1, 0}));
    EXPECT_FALSE(empty.IsInside(0, 0));
    EXPECT_FALSE(empty.IsValid());
}

} // namespace
