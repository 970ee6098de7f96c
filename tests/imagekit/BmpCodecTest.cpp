// The BMP reader and writer, which is also the pixel tools' in-memory exchange format.
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;
using imagekit_test::MakeColourPicture;
using imagekit_test::MakePalettePicture;
using imagekit_test::SamePixels;

std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    // The top byte is widened before the shift, because shifting a promoted int by 24 could
    // overflow a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// Both helpers write little-endian, low byte first, as the BMP headers need.
void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The field order matters, because the cases below fill layouts by aggregate initialisation in
// this order.
struct BmpLayout
{
    std::int32_t width = 2;
    std::int32_t height = 2;
    int bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks; // written after the 40-byte header
    std::uint32_t colorsUsed = 0;
    Bytes pixels;
    std::int64_t offsetAdjust = 0;
};

// A BMP file with a 40-byte header around raw pixel bytes.
Bytes MakeBmp(const BmpLayout& s)
{
    Bytes b = {'B', 'M'};
    // The pixels start after the 14-byte file header, the 40-byte info header, and the masks and
    // palette at 4 bytes each; a four-entry palette gives an offset of 70.
    const std::uint32_t offset = std::uint32_t(14 + 40 + s.masks.size() * 4 + s.palette.size() * 4);
    Put32(b, std::uint32_t(offset + s.pixels.size()));
    Put32(b, 0);
    // offsetAdjust moves the stored pixel offset away from where the pixels really start.
    Put32(b, std::uint32_t(offset + s.offsetAdjust));
    Put32(b, 40);
    Put32(b, std::uint32_t(s.width));
    Put32(b, std::uint32_t(s.height));
    Put16(b, 1);
    Put16(b, std::uint32_t(s.bpp));
    Put32(b, s.compression);
    Put32(b, std::uint32_t(s.pixels.size()));
    Put32(b, 0);
    Put32(b, 0);
    // A non-zero colorsUsed overrides the palette's real length, so a file can claim more colours
    // than it holds.
    Put32(b, s.colorsUsed ? s.colorsUsed : std::uint32_t(s.palette.size()));
    Put32(b, 0);
    for (auto m : s.masks)
        Put32(b, m);
    for (auto c : s.palette)
        Put32(b, c);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

TEST(BmpExchangeTest, EncodeWritesBottomUpPaddedRowsAfterTheHeaders)
{
    CxImage image = MakeColourPicture(5, 3);
    Bytes buffer;
    ASSERT_TRUE(image.Encode(buffer, ImageFormat::Bmp));
    // A 5-pixel 24-bit row is 15 bytes, padded to a multiple of 4, so 16; three rows give 48 bytes
    // after the 54-byte headers.
    ASSERT_EQ(buffer.size(), 54u + 16 * 3);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(buffer[1], 'M');
    EXPECT_EQ(Le32(buffer, 2), buffer.size());
    EXPECT_EQ(Le32(buffer, 10), 54u);
    EXPECT_EQ(Le32(buffer, 14), 40u);
    EXPECT_EQ(Le32(buffer, 18), 5u);
    EXPECT_EQ(Le32(buffer, 22), 3u); // positive height: bottom-up
    EXPECT_EQ(buffer[28], 24);
    // The first stored row is the picture's bottom row, blue first.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(buffer.data() + 54 + 16 * (2 - y), image.GetRow(y), 15), 0);

    CxImage grey;
    grey.Create(40, 40, 8);
    ASSERT_TRUE(grey.Encode(buffer, ImageFormat::Bmp));
    // The 8-bit picture carries a 256-entry palette of 4 bytes each, and its 40-byte rows need no
    // padding.
    EXPECT_EQ(Le32(buffer, 10), 54u + 1024);
    EXPECT_EQ(buffer.size(), 54u + 1024 + 40 * 40);
    // The tools' length rule tells 8-bit from 24-bit data for pictures of this size.
    EXPECT_LT(buffer.size() - 54, 40u * 40 * 3);
    CxImage colour = MakeColourPicture(40, 40);
    ASSERT_TRUE(colour.Encode(buffer, ImageFormat::Bmp));
    EXPECT_GE(buffer.size() - 54, 40u * 40 * 3);
}

TEST(BmpExchangeTest, ToolsEditTheBufferAndDecodeItBack)
{
    for (CxImage image : {MakeColourPicture(7, 5), MakePalettePicture(7, 5)}) {
        Bytes buffer;
        ASSERT_TRUE(image.Encode(buffer, ImageFormat::Bmp));
        CxImage same;
        ASSERT_TRUE(same.Decode(buffer, ImageFormat::Bmp));
        EXPECT_TRUE(SamePixels(same, image));
        EXPECT_EQ(same.GetBpp(), image.GetBpp());
        EXPECT_EQ(same.GetType(), ImageFormat::Bmp);

        // Invert every pixel byte of every row, leaving the padding alone, as a tool does.
        const std::uint32_t offset = Le32(buffer, 10);
        // rowBytes counts only pixel bytes: 21 for 7 pixels at 24 bits and 7 at 8 bits, while
        // GetEffWidth is the padded stride.
        const std::size_t rowBytes = std::size_t(7) * image.GetBpp() / 8;
        for (int row = 0; row < 5; ++row)
            for (std::size_t i = 0; i < rowBytes; ++i)
                buffer[offset + row * image.GetEffWidth() + i] ^= 0xFF;
        ASSERT_TRUE(image.Decode(buffer, ImageFormat::Bmp));
        EXPECT_EQ(image.GetRow(4)[0], std::uint8_t(~same.GetRow(4)[0]));
    }
}

TEST(BmpReaderTest, ReadsEveryDepthAndCompression)
{
    const std::vector<std::uint32_t> mono = {0x000000, 0xFFFFFF};
    const std::vector<std::uint32_t> four = {0x000000, 0x110000, 0x002200, 0x000033};
    struct Case
    {
        const char* name;
        BmpLayout layout;
        int bpp;
        int fileBpp;
        // Expected BGR of (0,0) top-left and (1,1).
        CxRgbQuad topLeft, other;
    };
    // Positive heights store the bottom row first. For "1-bit", byte 0x40 is the bottom row, with
    // x0 set to 0 and x1 set to 1, so (1,1) is white; for "RLE8", 2,3 is a run of index 3, 0,0
    // ends the line, and 0,1 ends the bitmap. The 1-bit and 4-bit files come back at 8 bits while
    // GetFileBpp keeps the file's depth.
    const Case cases[] = {
        {"1-bit", {2, 2, 1, 0, mono, {}, 0, {0x40, 0, 0, 0, 0x00, 0, 0, 0}}, 8, 1, {0, 0, 0, 0},
            {255, 255, 255, 0}},
        {"4-bit", {2, 2, 4, 0, four, {}, 0, {0x03, 0, 0, 0, 0x12, 0, 0, 0}}, 8, 4, {0, 0, 0x11, 0},
            {0x33, 0, 0, 0}},
        {"8-bit top-down", {2, -2, 8, 0, four, {}, 0, {1, 2, 0, 0, 3, 3, 0, 0}}, 8, 8,
            {0, 0, 0x11, 0}, {0x33, 0, 0, 0}},
        {"16-bit 5-5-5", {2, 2, 16, 0, {}, {}, 0, {0, 0, 0x1F, 0, 0, 0x7C, 0, 0}}, 24, 16,
            {0, 0, 255, 0}, {255, 0, 0, 0}},
        {"16-bit 5-6-5 fields",
            {2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, 0, {0, 0, 0x1F, 0x00, 0xE0, 0x07, 0, 0}},
            24, 16, {0, 255, 0, 0}, {255, 0, 0, 0}},
        {"RLE8", {2, 2, 8, 1, four, {}, 0, {2, 3, 0, 0, 1, 1, 1, 2, 0, 1}}, 8, 8, {0, 0, 0x11, 0},
            {0x33, 0, 0, 0}},
        {"RLE4", {2, 2, 4, 2, four, {}, 0, {2, 0x33, 0, 0, 2, 0x12, 0, 1}}, 8, 4, {0, 0, 0x11, 0},
            {0x33, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CxImage image;
        ASSERT_TRUE(image.Decode(MakeBmp(c.layout), ImageFormat::Bmp))
            << c.name << ": " << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp) << c.name;
        EXPECT_EQ(image.GetFileBpp(), c.fileBpp) << c.name;
        EXPECT_EQ(image.GetPixelColor(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(image.GetPixelColor(1, 1), c.other) << c.name;
    }
}

TEST(BmpReaderTest, ThirtyTwoBitFilesSplitIntoColourAndAlpha)
{
    // The 1 x 2 picture stores its bottom row first, so (0,0) takes the second group 4, 5, 6.
    BmpLayout layout {1, 2, 32, 0, {}, {}, 0, {1, 2, 3, 0, 4, 5, 6, 0}};
    CxImage image;
    ASSERT_TRUE(image.Decode(MakeBmp(layout), ImageFormat::Bmp));
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_FALSE(image.AlphaIsValid()); // all-zero fourth bytes are padding
    EXPECT_EQ(image.GetPixelColor(0, 0), (CxRgbQuad {4, 5, 6, 0}));

    layout.compression = 6; // bit fields with alpha
    layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    layout.pixels = {1, 2, 3, 128, 4, 5, 6, 255};
    ASSERT_TRUE(image.Decode(MakeBmp(layout), ImageFormat::Bmp));
    ASSERT_TRUE(image.AlphaIsValid());
    // The top row's alpha of 255 comes first, so the alpha plane starts at the top like the pixel
    // rows.
    EXPECT_EQ(image.AlphaGetPointer()[0], 255);
    EXPECT_EQ(image.AlphaGetPointer()[1], 128);
}

TEST(BmpReaderTest, MalformedFilesFailWithATextAndNeverReadOutside)
{
    // This 4 x 4 24-bit file has 12-byte rows with no padding, and every malformed case is made
    // from it.
    const Bytes good = MakeBmp({4, 4, 24, 0, {}, {}, 0, Bytes(4 * 12, 7)});
    // patched overwrites four header bytes: 10 is the pixel offset, 14 the header size, 18 the
    // width and 22 the height.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    const struct
    {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"signature only", {'B', 'M'}},
        {"truncated header", Bytes(good.begin(), good.begin() + 30)},
        {"truncated pixels", Bytes(good.begin(), good.end() - 13)},
        {"zero width", patched(18, 0)},
        {"zero height", patched(22, 0)},
        {"huge width", patched(18, 0x7FFFFFFF)},
        {"huge both",
            [&] {
                Bytes b = patched(18, 60000);
                std::memcpy(b.data() + 22, "\x60\xEA\0\0", 4);
                return b;
            }()},
        {"pixel offset past the end", patched(10, 0xFFFFFF00)},
        {"header size 7", patched(14, 7)},
        {"header size huge", patched(14, 0xFFFFFFF0)},
        {"depth 7",
            [&] {
                Bytes b = good;
                b[28] = 7;
                return b;
            }()},
        {"RLE top-down", MakeBmp({2, -2, 8, 1, {0}, {}, 0, {2, 0, 0, 1}})},
        {"RLE on 24-bit", MakeBmp({2, 2, 24, 1, {}, {}, 0, {2, 0, 0, 1}})},
    };
    for (const auto& c : cases) {
        CxImage image;
        EXPECT_FALSE(image.Decode(c.data, ImageFormat::Bmp)) << c.name;
        EXPECT_FALSE(image.IsValid()) << c.name;
        // Each failure must leave the image invalid and must give a non-empty error text.
        EXPECT_FALSE(image.GetLastError().empty()) << c.name;
    }
}

TEST(BmpReaderTest, DamagedPalettesAndRunsStayInsideThePicture)
{
    // A palette count beyond what the file holds, indices past the palette, RLE runs and
    // deltas past the right and top edges, an absolute run cut off by the end of the file.
    BmpLayout layout {3, 2, 8, 1, {0x0000FF, 0x00FF00}, {}, 0, {}};
    layout.colorsUsed = 5000;
    // Reading the pixels: a run of 200 of index 1 is clipped to the 3-pixel row, 0,0 ends the
    // line, 0,2,50,50 jumps 50 right and 50 up, and 0,9 asks for 9 absolute pixels when only two
    // bytes remain.
    layout.pixels = {200, 1, 0, 0, 0, 2, 50, 50, 0, 9, 1, 1};
    CxImage image;
    ASSERT_TRUE(image.Decode(MakeBmp(layout), ImageFormat::Bmp)) << image.GetLastError();
    EXPECT_EQ(image.GetPixelColor(0, 1), (CxRgbQuad {0, 255, 0, 0}));
    // Pixel (2,1) is index 1 too, which shows the long run filled the bottom row up to its right
    // edge and stopped there.
    EXPECT_EQ(image.GetPixelColor(2, 1), (CxRgbQuad {0, 255, 0, 0}));

    BmpLayout indices {2, 1, 8, 0, {0x0000FF}, {}, 0, {0, 255, 0, 0}};
    ASSERT_TRUE(image.Decode(MakeBmp(indices), ImageFormat::Bmp));
    // Index 255 lies past the one-entry palette, and the pixel reads as black.
    EXPECT_EQ(image.GetPixelColor(1, 0), (CxRgbQuad {0, 0, 0, 0}));
}

} // namespace
