// The decode budget: forged headers of every format fail (or load) within it, valid large
// pictures load, JPEG 2000 stops at its memory cap and time limit, thumbnails of large
// pictures decode reduced, a process under a memory limit answers "Not enough memory"
// and lives on, and a file larger than any picture is refused without being read.
#include "ForgedFiles.h"
#include "TestPictures.h"

#include "support/PeakMemory.h"
#include "support/SparseFile.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

using imagekit_test::Bytes;
using imagekit_test::MakeEmptyCodestream;
using imagekit_test::MakePng;
using imagekit_test::TempFolder;

constexpr std::uint32_t kHuge = 16000;

void Le16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
void Be16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void Be32(Bytes& b, std::uint32_t v)
{
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}

// A BMP header of width x height at bpp with an RLE8 or plain stream after it.
Bytes BmpHeader(std::uint32_t width, std::uint32_t height, int bpp, std::uint32_t compression)
{
    const std::uint32_t palette = bpp == 8 ? 256 * 4 : 0;
    Bytes b = {'B', 'M'};
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, 54 + palette);
    Le32(b, 40);
    Le32(b, width);
    Le32(b, height);
    Le16(b, 1);
    Le16(b, std::uint32_t(bpp));
    Le32(b, compression);
    for (int i = 0; i < 5; ++i)
        Le32(b, 0);
    b.resize(b.size() + palette, 0x40);
    return b;
}

// A small picture of our own encoder with its frame header's size set to width x height.
Bytes JpegClaiming(bool grey, std::uint16_t width, std::uint16_t height)
{
    CxImage picture = imagekit_test::MakeColourPicture(64, 64);
    if (grey)
        picture.GrayScale();
    Bytes jpeg;
    picture.Encode(jpeg, ImageFormat::Jpeg);
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// An RGB TIFF of width x height in one strip that holds only `rows` rows of data.
Bytes TiffClaiming(const TempFolder& folder, std::uint16_t compression, std::uint32_t width,
    std::uint32_t height, std::uint32_t rows)
{
    const std::string path = folder.File("forged" + std::to_string(compression) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<std::uint8_t> data(std::size_t(width) * 3 * rows, 0x55);
    TIFFWriteEncodedStrip(tif, 0, data.data(), tmsize_t(data.size()));
    TIFFClose(tif);
    return imagekit_test::ReadFile(path);
}

// A GIF whose screen and frame are width x height, with one short block of LZW data.
Bytes GifClaiming(std::uint16_t width, std::uint16_t height)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, width);
    Le16(b, height);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two-colour table
    b.push_back(',');
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, width);
    Le16(b, height);
    b.insert(b.end(), {0, 2, 4, 0x84, 0x8F, 0xA9, 0xCB, 0, ';'});
    return b;
}

Bytes TgaClaiming(bool rle, std::uint16_t width, std::uint16_t height)
{
    Bytes b = {0, 0, std::uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(b, width);
    Le16(b, height);
    b.insert(b.end(), {24, 0});
    b.insert(b.end(), 300, 0x81);
    return b;
}

Bytes PsdClaiming(bool rle, std::uint32_t width, std::uint32_t height)
{
    Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    Be16(b, 3);
    Be32(b, height);
    Be32(b, width);
    Be16(b, 8);
    Be16(b, 3); // RGB
    Be32(b, 0);
    Be32(b, 0);
    Be32(b, 0);
    Be16(b, rle ? 1 : 0);
    if (rle) {
        for (std::uint32_t i = 0; i < 3 * height; ++i)
            Be16(b, 2);
    }
    b.insert(b.end(), 600, 0x01);
    return b;
}

// A camera raw (DNG) of width x height 16-bit samples in one strip, of which the file holds
// only a few hundred bytes.
Bytes DngClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes b = {'I', 'I', 42, 0};
    Le32(b, 8);
    const struct
    {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    } entries[] = {
        {254, 4, 1, 0}, // full-resolution picture
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 16}, {259, 3, 1, 1}, // uncompressed
        {262, 3, 1, 32803}, // colour filter array
        {271, 2, 4, 0x006D6143}, // "Cam"
        {273, 4, 1, 0}, // strip offset, set below
        {277, 3, 1, 1}, {278, 4, 1, height}, {279, 4, 1, width * height * 2},
        {33421, 3, 2, 0x00020002}, // 2 x 2 pattern
        {33422, 1, 4, 0x02010100}, // red, green, green, blue
        {50706, 1, 4, 0x00000401}, // version 1.4
    };
    constexpr std::uint32_t count = std::size(entries);
    Le16(b, count);
    for (const auto& e : entries) {
        Le16(b, e.tag);
        Le16(b, e.type);
        Le32(b, e.count);
        Le32(b, e.tag == 273 ? 8 + 2 + 12 * count + 4 : e.value);
    }
    Le32(b, 0);
    b.resize(b.size() + 400, 0x35);
    return b;
}

TEST(DecodeBudgetTest, ForgedHeadersOfEveryFormatFailOrLoadWithinTheBudget)
{
    TempFolder folder;
    Bytes rleNoEnd = BmpHeader(kHuge, kHuge, 8, 1); // runs, then the data stops
    for (int i = 0; i < 20; ++i)
        rleNoEnd.insert(rleNoEnd.end(), {255, 3, 0, 0});
    Bytes rleEnded = BmpHeader(kHuge, kHuge, 8, 1); // a valid, empty (all index 0) picture
    rleEnded.insert(rleEnded.end(), {0, 1});
    Bytes rawBmp = BmpHeader(kHuge, kHuge, 24, 0);
    rawBmp.resize(rawBmp.size() + 100, 7);

    Bytes ico = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 24, 0};
    Le32(ico, 40 + 100);
    Le32(ico, 22);
    Bytes entry = BmpHeader(kHuge, 2 * kHuge, 24, 0);
    ico.insert(ico.end(), entry.begin() + 14, entry.end());
    ico.resize(ico.size() + 100, 7);

    Bytes pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = pcx[10] = std::uint8_t((kHuge - 1) & 0xFF);
    pcx[9] = pcx[11] = std::uint8_t((kHuge - 1) >> 8);
    pcx[65] = 3;
    pcx[66] = std::uint8_t(kHuge & 0xFF);
    pcx[67] = std::uint8_t(kHuge >> 8);
    pcx.insert(pcx.end(), 500, 0xFF);

    Bytes wbmp = {0, 0, 0x80 | (kHuge >> 7), kHuge & 0x7F, 0x80 | (kHuge >> 7), kHuge & 0x7F};
    wbmp.resize(200, 0xAA);
    const std::string pgxHeader = "PG ML + 8 16000 16000\n";
    Bytes pgx(pgxHeader.begin(), pgxHeader.end());
    pgx.resize(400, 1);
    const std::string pnmHeader = "P6\n16000 16000\n255\n";
    Bytes pnm(pnmHeader.begin(), pnmHeader.end());
    pnm.resize(400, 1);
    Bytes ras;
    for (std::uint32_t v : {0x59A66A95u, kHuge, kHuge, 24u, 0u, 1u, 0u, 0u})
        Be32(ras, v);
    ras.resize(400, 3);
    Bytes rasRle = ras;
    rasRle[23] = 2; // byte-encoded
    Bytes ska;
    Le16(ska, kHuge);
    Le16(ska, kHuge);
    ska.insert(ska.end(), {3, 0, 0, 0, 0});
    ska.resize(ska.size() + 768 + 100, 9);

    const Bytes shortPng = MakePng(
        kHuge, kHuge, 8, 0, [](std::uint32_t, std::uint8_t* row) { std::memset(row, 200, kHuge); },
        10);
    const Bytes shortMngPng = MakePng(
        9000, 9000, 8, 0, [](std::uint32_t, std::uint8_t* row) { std::memset(row, 200, 9000); },
        10);
    // DEFI places the picture: the library, not the PNG reader, then composes the frame.
    Bytes defi;
    imagekit_test::PutChunk(defi, "DEFI", {0, 0, 0, 0});
    const Bytes codestream = MakeEmptyCodestream(kHuge, kHuge, kHuge, kHuge);
    // 4096 tiles of 1000 components: the library's header alone would write a coding record
    // for each, gigabytes before any pixel.
    Bytes components = MakeEmptyCodestream(4096, 4096, 64, 64);
    {
        const std::size_t sizEnd = 4 + 41; // the one component's entry ends the size marker
        Bytes siz(components.begin() + 6, components.begin() + 40);
        Be16(siz, 1000);
        for (int c = 0; c < 1000; ++c)
            siz.insert(siz.end(), {7, 1, 1});
        Bytes lengthAndSiz;
        Be16(lengthAndSiz, std::uint32_t(2 + siz.size()));
        lengthAndSiz.insert(lengthAndSiz.end(), siz.begin(), siz.end());
        components.erase(components.begin() + 4, components.begin() + sizEnd);
        components.insert(components.begin() + 4, lengthAndSiz.begin(), lengthAndSiz.end());
    }
    const std::string tooLarge = "Not enough memory to open a picture of 16000 x 16000 pixels.";

    const struct
    {
        const char* name;
        Bytes data;
        ImageFormatId id;
        const char* text; // part of the error; null: the picture loads
    } cases[] = {
        {"bmp plain", rawBmp, ImageFormat::Bmp, "BMP pixel data is truncated"},
        {"bmp rle, cut", rleNoEnd, ImageFormat::Bmp, "BMP run-length data is truncated"},
        {"bmp rle, ended", rleEnded, ImageFormat::Bmp, nullptr},
        {"jpeg grey", JpegClaiming(true, kHuge, kHuge), ImageFormat::Jpeg,
            "JPEG data is truncated"},
        {"jpeg colour", JpegClaiming(false, kHuge, kHuge), ImageFormat::Jpeg,
            "JPEG data is truncated"},
        {"png", shortPng, ImageFormat::Png, "PNG data is damaged"},
        {"tiff deflate", TiffClaiming(folder, COMPRESSION_ADOBE_DEFLATE, kHuge, kHuge, 3),
            ImageFormat::Tiff, "TIFF data is damaged"},
        {"tiff packbits", TiffClaiming(folder, COMPRESSION_PACKBITS, kHuge, kHuge, 3),
            ImageFormat::Tiff, "TIFF data is damaged"},
        {"tiff plain", TiffClaiming(folder, COMPRESSION_NONE, kHuge, kHuge, 3), ImageFormat::Tiff,
            "TIFF pixel data is truncated"},
        {"gif", GifClaiming(kHuge, kHuge), ImageFormat::Gif, "GIF data is damaged"},
        {"ico", ico, ImageFormat::Ico, "BMP pixel data is truncated"},
        {"tga plain", TgaClaiming(false, kHuge, kHuge), ImageFormat::Tga,
            "TGA pixel data is truncated"},
        {"tga rle", TgaClaiming(true, kHuge, kHuge), ImageFormat::Tga,
            "TGA pixel data is truncated"},
        {"pcx", pcx, ImageFormat::Pcx, "PCX pixel data is truncated"},
        {"wbmp", wbmp, ImageFormat::Wbmp, "WBMP pixel data is truncated"},
        {"j2k", codestream, ImageFormat::Jpc, tooLarge.c_str()},
        {"jp2", imagekit_test::WrapInJp2(codestream, kHuge, kHuge), ImageFormat::Jp2,
            tooLarge.c_str()},
        {"j2k components", components, ImageFormat::Jpc,
            "Not enough memory to open a picture of 4096 x 4096 pixels."},
        {"pgx", pgx, ImageFormat::Pgx, "PGX pixel data is truncated"},
        {"pnm", pnm, ImageFormat::Pnm, "PNM pixel data is truncated"},
        {"ras", ras, ImageFormat::Ras, "Sun raster pixel data is truncated"},
        {"ras byte-encoded", rasRle, ImageFormat::Ras, "Sun raster pixel data is truncated"},
        {"mng", imagekit_test::WrapInMng(shortPng, kHuge, kHuge), ImageFormat::Mng,
            "MNG picture data is truncated"},
        // The library's own limit is 10000 pixels a side.
        {"mng placed", imagekit_test::WrapInMng(shortMngPng, 9000, 9000, defi), ImageFormat::Mng,
            "MNG picture data is truncated"},
        {"ska", ska, ImageFormat::Ska, "SKA file is truncated"},
        {"psd plain", PsdClaiming(false, kHuge, kHuge), ImageFormat::Psd,
            "PSD pixel data is truncated"},
        {"psd packbits", PsdClaiming(true, kHuge, kHuge), ImageFormat::Psd,
            "PSD pixel data is truncated"},
        {"raw", DngClaiming(kHuge, kHuge), ImageFormat::Raw, "camera raw data is damaged"},
    };
    for (const auto& c : cases) {
        CxImage image;
        const bool loaded = image.Decode(c.data, c.id);
        EXPECT_EQ(loaded, c.text == nullptr) << c.name << ": " << image.GetLastError();
        if (c.text) {
            EXPECT_NE(image.GetLastError().find(c.text), std::string::npos)
                << c.name << ": " << image.GetLastError();
            EXPECT_FALSE(image.IsValid()) << c.name;
        } else {
            EXPECT_EQ(image.GetWidth(), int(kHuge)) << c.name;
        }
    }
}

// White 1-bit pictures with a black square at (100, 200) of 50 x 50 pixels: deflate packs
// them over 1000 to 1.
Bytes WhiteOneBitPng(std::uint32_t width, std::uint32_t height)
{
    return MakePng(width, height, 1, 0, [width](std::uint32_t y, std::uint8_t* row) {
        std::memset(row, 0xFF, (width + 7) / 8);
        if (y >= 200 && y < 250) {
            for (std::uint32_t x = 100; x < 150; ++x)
                row[x / 8] &= std::uint8_t(~(0x80 >> (x % 8)));
        }
    });
}

TEST(DecodeBudgetTest, ValidLargePicturesLoad)
{
    for (const auto& [width, height] : {std::pair {8000u, 8000u}, std::pair {12000u, 9000u}}) {
        const Bytes png = WhiteOneBitPng(width, height);
        EXPECT_LT(png.size(), 40000u) << width; // far more than 1000 pixels a byte
        CxImage image;
        ASSERT_TRUE(image.Decode(png, ImageFormat::Png)) << width << ": " << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), int(width));
        EXPECT_EQ(image.GetHeight(), int(height));
        EXPECT_EQ(image.GetFileBpp(), 1);
        EXPECT_EQ(image.GetPixelColor(120, 220), (CxRgbQuad {0, 0, 0, 0}));
        EXPECT_EQ(
            image.GetPixelColor(int(width) - 1, int(height) - 1), (CxRgbQuad {255, 255, 255, 0}));
    }

    // A flat grey picture of 36 megapixels in about 100 bytes of JPEG 2000.
    const Bytes j2k = MakeEmptyCodestream(6000, 6000, 6000, 6000);
    EXPECT_LT(j2k.size(), 250u);
    CxImage image;
    ASSERT_TRUE(image.Decode(j2k, ImageFormat::Jpc)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 6000);
    EXPECT_EQ(image.GetHeight(), 6000);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetRow(0)[0], 128);
    EXPECT_EQ(image.GetRow(5999)[5999], 128);
}

TEST(DecodeBudgetTest, JpegTwoThousandStopsAtItsMemoryCapAndItsTimeLimit)
{
    const CxDecodeBudget saved = CxImage::DecodeBudget();
    // 16 tiles of 256 x 256.
    const Bytes tiled = MakeEmptyCodestream(1024, 1024, 256, 256);
    // A valid stream of 600 KB whose 65535 layers of empty packets take seconds to read: a
    // tile cannot be stopped once begun, so the work its header announces is weighed first.
    const Bytes layered = MakeEmptyCodestream(256, 256, 256, 256, 8, 65535);
    const struct
    {
        const char* name;
        const Bytes& data;
        CxDecodeBudget budget;
        const char* text; // null: loads
    } cases[] = {
        {"default", tiled, {}, nullptr},
        {"layers", layered, {}, "takes too long to decode"},
        // The library's memory for one 256 x 256 tile is over 300 KB.
        {"memory", tiled, {CxImage::kMaxPixels, 200 << 10, 5000, 1000},
            "Not enough memory to open a picture of 1024 x 1024 pixels."},
        // A tile takes longer than a millisecond: the decode stops before the next one.
        {"time", tiled, {CxImage::kMaxPixels, 1 << 30, 1, 0}, "takes too long to decode"},
    };
    for (const auto& c : cases) {
        CxImage::SetDecodeBudget(c.budget);
        CxImage image;
        const bool loaded = image.Decode(c.data, ImageFormat::Jpc);
        CxImage::SetDecodeBudget(saved);
        EXPECT_EQ(loaded, c.text == nullptr) << c.name << ": " << image.GetLastError();
        if (c.text) {
            EXPECT_NE(image.GetLastError().find(c.text), std::string::npos)
                << c.name << ": " << image.GetLastError();
        } else {
            EXPECT_EQ(image.GetRow(1023)[1023], 128);
        }
    }
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(DecodeBudgetTest, ThumbnailsOfLargePicturesDecodeReduced)
{
    TempFolder folder;
    // 8000 x 8000 into 100 x 80: blocks of 100 x 100; the black square takes a quarter of
    // block (1, 2).
    const std::string large = folder.File("large.png");
    WriteFile(large, WhiteOneBitPng(8000, 8000));
    CxImage thumb;
    ASSERT_TRUE(thumb.LoadForCell(large, ImageFormat::Png, 100, 80)) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 80);
    EXPECT_EQ(thumb.GetHeight(), 80);
    EXPECT_EQ(thumb.GetPixelColor(1, 2).red, 191); // 255 * 3 / 4, rounded
    EXPECT_EQ(thumb.GetPixelColor(0, 2).red, 255);

    // Averages of colour and alpha, the first pixel of a palette block, TIFF strips: each
    // against the blocks of the full-size picture.
    CxImage colour = imagekit_test::MakeColourPicture(64, 48);
    ASSERT_TRUE(colour.AlphaCreate());
    for (int i = 0; i < 64 * 48; ++i)
        colour.AlphaGetPointer()[i] = std::uint8_t(i * 7);
    const CxImage palette = imagekit_test::MakePalettePicture(64, 48);
    const struct
    {
        const char* file;
        const CxImage* picture;
        ImageFormatId id;
    } cases[] = {
        {"colour.png", &colour, ImageFormat::Png},
        {"palette.png", &palette, ImageFormat::Png},
        {"colour.tif", &colour, ImageFormat::Tiff},
        {"palette.tif", &palette, ImageFormat::Tiff},
    };
    for (const auto& c : cases) {
        CxImage picture = *c.picture;
        ASSERT_TRUE(picture.Save(folder.File(c.file), c.id));
        CxImage reduced;
        ASSERT_TRUE(reduced.LoadForCell(folder.File(c.file), c.id, 16, 16)) << c.file;
        ASSERT_EQ(reduced.GetWidth(), 16) << c.file; // 64 / 4
        ASSERT_EQ(reduced.GetHeight(), 12) << c.file;
        EXPECT_EQ(reduced.GetBpp(), c.picture->GetBpp()) << c.file;
        EXPECT_EQ(reduced.AlphaIsValid(), c.picture->AlphaIsValid()) << c.file;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                if (c.picture->GetBpp() == 8) {
                    ASSERT_EQ(reduced.GetRow(y)[x], c.picture->GetRow(4 * y)[4 * x]) << c.file;
                    continue;
                }
                int sums[4] = {};
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) {
                        for (int k = 0; k < 3; ++k)
                            sums[k] += c.picture->GetRow(4 * y + dy)[3 * (4 * x + dx) + k];
                        sums[3] += c.picture->AlphaGetPointer()[(4 * y + dy) * 64 + 4 * x + dx];
                    }
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(reduced.GetRow(y)[3 * x + k], (sums[k] + 8) / 16) << c.file;
                ASSERT_EQ(reduced.AlphaGetPointer()[y * 16 + x], (sums[3] + 8) / 16) << c.file;
            }
    }

    // JPEG 2000 leaves out resolution levels: the 16000 x 16000 stream, refused at full
    // size, gives its thumbnail at 1/32 (its five wavelet levels are all it has).
    const std::string j2k = folder.File("large.j2c");
    WriteFile(j2k, MakeEmptyCodestream(kHuge, kHuge, kHuge, kHuge));
    ASSERT_TRUE(thumb.LoadForCell(j2k, ImageFormat::Jpc, 100, 80)) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 500);
    EXPECT_EQ(thumb.GetRow(499)[499], 128);
    CxImage jp2Picture = imagekit_test::MakeColourPicture(256, 256);
    ASSERT_TRUE(jp2Picture.Save(folder.File("small.jp2"), ImageFormat::Jp2));
    ASSERT_TRUE(thumb.LoadForCell(folder.File("small.jp2"), ImageFormat::Jp2, 40, 30));
    EXPECT_EQ(thumb.GetWidth(), 32); // 1/8: the largest power of two within 256 / 30
}

// The child's side of the test below: a memory limit a little above what the process
// holds now, and loads that need far more.
void LoadUnderAMemoryLimit(const std::string& folder)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (160u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);

    const std::string tooLarge = "Not enough memory to open a picture of 16000 x 16000 pixels.";
    const struct
    {
        const char* file;
        ImageFormatId id;
    } refused[] = {
        {"/forged.jpg", ImageFormat::Jpeg},
        {"/forged.tif", ImageFormat::Tiff},
        {"/large.png", ImageFormat::Png},
        {"/large.j2c", ImageFormat::Jpc},
    };
    for (const auto& r : refused) {
        CxImage image;
        EXPECT_FALSE(image.Load(folder + r.file, r.id)) << r.file;
        EXPECT_EQ(image.GetLastError(), tooLarge) << r.file;
    }
    // The thumbnail never holds the whole picture.
    CxImage thumb;
    EXPECT_TRUE(thumb.LoadForCell(folder + "/large.png", ImageFormat::Png, 100, 80))
        << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 80);
    setrlimit(RLIMIT_AS, &saved);
}

TEST(DecodeBudgetTest, UnderAMemoryLimitLoadsSayNotEnoughMemoryAndTheProcessLives)
{
    if (const char* folder = std::getenv("QM_IMAGEKIT_LIMITED_FOLDER")) {
        LoadUnderAMemoryLimit(folder);
        return;
    }
    TempFolder folder;
    WriteFile(folder.File("forged.jpg"), JpegClaiming(false, kHuge, kHuge));
    WriteFile(folder.File("forged.tif"),
        TiffClaiming(folder, COMPRESSION_ADOBE_DEFLATE, kHuge, kHuge, 3));
    WriteFile(folder.File("large.png"), WhiteOneBitPng(kHuge, kHuge));
    WriteFile(folder.File("large.j2c"), MakeEmptyCodestream(kHuge, kHuge, kHuge, kHuge));

    // This test again in a child process, whose allocator (under the sanitizers) answers a
    // failed allocation with null, as the C library does, instead of stopping the process.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*e);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "")
        + ":allocator_may_return_null=1:quarantine_size_mb=0");
    environment.push_back("QM_IMAGEKIT_LIMITED_FOLDER=" + folder.path().string());
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=DecodeBudgetTest."
                         "UnderAMemoryLimitLoadsSayNotEnoughMemoryAndTheProcessLives";
    char* argv[] = {self.data(), filter.data(), nullptr};

    const std::string log = folder.File("child.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status) << "\n"
                                   << output.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.str();
    EXPECT_NE(output.str().find("[  PASSED  ] 1 test"), std::string::npos) << output.str();
}

// A complete small picture with gigabytes of nothing after it, as a sparse file: more than
// any picture within the budget takes in its format. Every read of it fails as a damaged
// file does, at once, and takes a small part of its size in memory.
TEST(DecodeBudgetTest, AFileLargerThanAnyPictureIsRefusedAsDamagedWithoutBeingRead)
{
    constexpr std::uint64_t kHugeFile = 4ull << 30;
    TempFolder folder;
    CxImage small = imagekit_test::MakeColourPicture(64, 48);
    Bytes bmp;
    ASSERT_TRUE(small.Encode(bmp, ImageFormat::Bmp));
    Bytes tiff = {'I', 'I', 42, 0};
    // The directory lies past the start a probe reads first.
    Le32(tiff, 1u << 30);
    const test_support::SparseFile hugeBmp(folder.path() / "huge.bmp", bmp, kHugeFile);
    const test_support::SparseFile hugeTiff(folder.path() / "huge.tif", tiff, kHugeFile);
    const test_support::SparseFile unnamed(folder.path() / "huge.dat", bmp, kHugeFile);
    ASSERT_TRUE(hugeBmp.Made() && hugeTiff.Made() && unnamed.Made());

    const test_support::PeakMemory peak;
    for (const auto* file : {&hugeBmp, &hugeTiff, &unnamed}) {
        const std::string path = file->Path().string();
        SCOPED_TRACE(path);
        const ImageFormatId type = CxImage::GetTypeIdFromName(GetFileExtension(path));
        CxImage picture;
        EXPECT_FALSE(picture.Load(path, type));
        EXPECT_NE(picture.GetLastError().find("damaged"), std::string::npos)
            << picture.GetLastError();
        EXPECT_FALSE(picture.LoadForCell(path, type, 100, 80));
        EXPECT_FALSE(picture.IsValid());
        CxImageProbe probe;
        EXPECT_EQ(CxImage::Probe(path, probe, type), file != &hugeTiff)
            << "the header at the start tells";
    }
    EXPECT_LT(peak.GrowthBytes(), kHugeFile / 16);
}

} // namespace
