// Loading and saving through every file format: round trips, orientation, palettes,
// alpha, deep TIFF, content recognition, probes and error texts.
#include "ForgedFiles.h"
#include "TestPictures.h"

#include "support/FileModes.h"

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using imagekit_test::MakePalettePicture;
using imagekit_test::MaxDifference;
using imagekit_test::SamePixels;
using imagekit_test::TempFolder;

// A smooth picture (JPEG keeps it within a few levels) whose rows all differ.
CxImage MakeSmoothPicture(int width, int height)
{
    // Fills a 24-bit picture whose bytes run blue, green, red, each a linear ramp. At 37 x 23,
    // blue spans 40 to 184, green 20 to 152 and red 200 down to 84, so nothing wraps; larger sizes
    // wrap through the uint8_t casts.
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Addresses pixel x inside row y at three bytes a pixel; any padding after the row is
            // never touched.
            std::uint8_t* p = image.GetRow(y) + 3 * x;
            p[0] = std::uint8_t(40 + x * 4);
            // Green depends on the row alone: row 0 is 20 and row 22 is 152. The right-way-up
            // check in the round-trip test relies on this.
            p[1] = std::uint8_t(20 + y * 6);
            p[2] = std::uint8_t(200 - (x + y) * 2);
        }
    }
    return image;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before any Load reads it; an empty vector leaves an empty file, as empty.bmp needs.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// How the grey-and-alpha test checks a format's alpha after a round trip. Dropped means no alpha
// plane comes back, exact means every alpha byte matches, and thresholded means only that a plane
// exists.
enum AlphaKept
{
    kAlphaDropped,
    kAlphaExact,
    kAlphaThresholded, // a transparent palette index or a 1-bit mask
};

// One row of the format table that the round-trip, palette, grey/alpha and probe tests all iterate
// over.
struct FormatCase
{
    ImageFormatId id;
    const char* extension;
    // A tolerance above 6 also marks a format that reduces colours; the round-trip test then
    // expects an 8-bit picture back instead of a 24-bit one.
    int tolerance; // colour pictures: 0 = lossless
    bool keepsPalette; // an 8-bit colour palette comes back as 8-bit with that palette
    bool keepsGrey; // a grey picture comes back as an 8-bit grey picture
    AlphaKept alpha;
};

// Every format the kit writes that holds colour.
const FormatCase kWritable[] = {
    {ImageFormat::Bmp, "bmp", 0, true, true, kAlphaDropped},
    {ImageFormat::Jpeg, "jpg", 6, false, true, kAlphaDropped},
    {ImageFormat::Png, "png", 0, true, true, kAlphaExact},
    {ImageFormat::Tiff, "tif", 0, true, true, kAlphaExact},
    {ImageFormat::Gif, "gif", 40, true, true, kAlphaThresholded},
    {ImageFormat::Ico, "ico", 0, true, true, kAlphaExact},
    {ImageFormat::Tga, "tga", 0, true, true, kAlphaExact},
    {ImageFormat::Pcx, "pcx", 0, true, true, kAlphaDropped},
    {ImageFormat::Jp2, "jp2", 0, false, true, kAlphaExact},
    {ImageFormat::Jpc, "j2c", 0, false, true, kAlphaExact},
    {ImageFormat::Pnm, "ppm", 0, false, true, kAlphaDropped},
    {ImageFormat::Ras, "ras", 0, true, true, kAlphaDropped},
    {ImageFormat::Mng, "mng", 0, true, true, kAlphaExact},
    {ImageFormat::Ska, "ska", 40, true, true, kAlphaDropped},
};

TEST(FileFormatTest, ColourPicturesRoundTripRightWayUp)
{
    TempFolder folder;
    const CxImage original = MakeSmoothPicture(37, 23); // odd width: padded rows
    std::vector<std::string> warned;
    for (const auto& f : kWritable) {
        // Each format saves its own copy, since Save changes the picture it is called on: its type
        // follows the saved format, as the failure test shows.
        CxImage picture = original;
        // One distinct file per format, so the folder ends holding exactly as many files as the
        // table has rows, which the count below checks.
        const std::string path = folder.File(std::string("colour.") + f.extension);
        ASSERT_TRUE(picture.Save(path, f.id)) << f.extension << ": " << picture.GetLastError();
        // A warning on a successful save is recorded by extension; the list is compared once all
        // formats have run.
        if (!picture.GetLastWarning().empty())
            warned.push_back(f.extension);
        CxImage loaded;
        ASSERT_TRUE(loaded.Load(path, f.id)) << f.extension << ": " << loaded.GetLastError();
        EXPECT_EQ(loaded.GetType(), f.id);
        // Formats that reduce colours give palette pictures.
        EXPECT_EQ(loaded.GetBpp(), f.tolerance > 6 ? 8 : 24) << f.extension;
        EXPECT_LE(MaxDifference(loaded, original), f.tolerance) << f.extension;
        // Right way up: the top row is the top row, not the bottom one.
        const int top = loaded.GetPixelColor(5, 0).green;
        EXPECT_LE(std::abs(top - original.GetPixelColor(5, 0).green), f.tolerance) << f.extension;
        // Row 22 of the original has green 152 against row 0's 20. A file loaded upside down would
        // show that difference of 132 at the top, which even a tolerance of 40 cannot hide.
        EXPECT_GT(std::abs(top - original.GetPixelColor(5, 22).green), 100) << f.extension;
    }
    // Only the formats that had to reduce the colours say so.
    EXPECT_EQ(warned, (std::vector<std::string> {"gif", "ska"}));
    // The directory is counted up to a default end iterator; a temporary file left by any save
    // makes the count exceed the table's size.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}),
        std::ptrdiff_t(std::size(kWritable))); // no temporary files left behind
    // Saved files get the permissions of any new file, not a temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask can only be read by setting it, so it was set to 0 and at once restored. With a mask
    // of 022, every saved file must carry 0644.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.status().permissions(), std::filesystem::perms(0666 & ~mask))
            << entry.path();
}

TEST(FileFormatTest, SavingOverAFileKeepsItsPermissions)
{
    TempFolder folder;
    // Both passes use the same path, so the second save goes over a file already present, now
    // prepared with the other mode.
    for (const unsigned mode : {0600u, 0664u}) {
        const std::string path = folder.File("over.png");
        test_support::MakeFileWithMode(path, mode);
        CxImage picture = MakeSmoothPicture(5, 4);
        ASSERT_TRUE(picture.Save(path, ImageFormat::Png)) << picture.GetLastError();
        // std::oct makes a failure print the mode in octal.
        EXPECT_EQ(test_support::ModeOf(path), mode) << std::oct << mode;
    }
}

TEST(FileFormatTest, PalettePicturesStayIndexedWhereTheFormatAllowsIt)
{
    TempFolder folder;
    const CxImage original = MakePalettePicture(19, 11);
    for (const auto& f : kWritable) {
        CxImage picture = original;
        const std::string path = folder.File(std::string("palette.") + f.extension);
        ASSERT_TRUE(picture.Save(path, f.id)) << f.extension;
        CxImage loaded;
        ASSERT_TRUE(loaded.Load(path, f.id)) << f.extension;
        // Formats without palette support still have to save and load the palette picture; only
        // its contents go unchecked.
        if (!f.keepsPalette)
            continue;
        EXPECT_EQ(loaded.GetBpp(), 8) << f.extension;
        // At 8 bits one byte is one index, so 19 bytes cover exactly the indices of row 3 and
        // leave out any row padding.
        EXPECT_EQ(std::memcmp(loaded.GetRow(3), original.GetRow(3), 19), 0) << f.extension;
        // Every entry of the original palette must match the loaded one in order; a longer loaded
        // palette does not fail this check.
        EXPECT_TRUE(std::equal(original.GetPalette().begin(), original.GetPalette().end(),
            loaded.GetPalette().begin()))
            << f.extension;
    }
}

TEST(FileFormatTest, GreyPicturesStayGreyAndAlphaSurvivesWhereStored)
{
    TempFolder folder;
    CxImage grey;
    grey.Create(16, 8, 8);
    // x * 16 + y with y below 8 gives 128 distinct grey levels from 0 to 247, so any remapping of
    // levels shows.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            grey.GetRow(y)[x] = std::uint8_t(x * 16 + y);
    CxImage withAlpha = MakeSmoothPicture(16, 8);
    withAlpha.AlphaCreate();
    for (int i = 0; i < 16 * 8; ++i)
        withAlpha.AlphaGetPointer()[i] = std::uint8_t(i * 2);

    for (const auto& f : kWritable) {
        const std::string path = folder.File(std::string("grey.") + f.extension);
        ASSERT_TRUE(grey.Save(path, f.id));
        CxImage loaded;
        ASSERT_TRUE(loaded.Load(path, f.id));
        EXPECT_EQ(loaded.IsGrayScale(), f.keepsGrey) << f.extension;
        // Only JPEG may drift on grey. GIF and SKA, lossy for colour, must return these grey
        // levels exactly.
        EXPECT_LE(MaxDifference(loaded, grey), f.id == ImageFormat::Jpeg ? f.tolerance : 0)
            << f.extension;

        const std::string alphaPath = folder.File(std::string("alpha.") + f.extension);
        ASSERT_TRUE(withAlpha.Save(alphaPath, f.id));
        // loaded is reused: Load replaces the grey picture from the first half of the loop.
        ASSERT_TRUE(loaded.Load(alphaPath, f.id));
        // Thresholded formats only have to bring back an alpha plane; its values are not compared.
        EXPECT_EQ(loaded.AlphaIsValid(), f.alpha != kAlphaDropped) << f.extension;
        if (f.alpha == kAlphaExact) {
            EXPECT_EQ(std::memcmp(loaded.AlphaGetPointer(), withAlpha.AlphaGetPointer(), 16 * 8), 0)
                << f.extension;
        }
    }
}

// A TIFF written straight through libtiff, as a camera would.
void WriteDeepTiff(const std::string& path, int samples, int bits, int width, int height,
    const std::function<std::uint16_t(int x, int y, int c)>& value)
{
    // ASSERT_NE in a void helper returns from it on failure, and the calling test goes on without
    // the file.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Three samples make RGB; any other count makes grey.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // Two rows a strip, so a picture of several rows spans several strips.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    std::vector<std::uint16_t> row16(std::size_t(width) * samples);
    std::vector<std::uint8_t> row8(std::size_t(width) * samples);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c) {
                row16[std::size_t(x) * samples + c] = value(x, y, c);
                // The 8-bit buffer gets the low byte of each value; which buffer is written
                // depends on bits alone.
                row8[std::size_t(x) * samples + c] = std::uint8_t(value(x, y, c));
            }
        // Scanlines go top to bottom. The sample argument 0 suits the contiguous planar layout set
        // above.
        TIFFWriteScanline(
            tif, bits == 16 ? static_cast<void*>(row16.data()) : row8.data(), std::uint32_t(y), 0);
    }
    // Closing flushes the last strip and the directory; the file is incomplete before this.
    TIFFClose(tif);
}

TEST(FileFormatTest, SixteenBitTiffsRoundToEightBitsAndRememberTheirDepth)
{
    TempFolder folder;
    const std::string rgb = folder.File("deep.tif");
    // The high byte carries the intended 8-bit level and the low byte is 0xAB, 171.
    WriteDeepTiff(rgb, 3, 16, 5, 4,
        [](int x, int y, int c) { return std::uint16_t((x * 50 + y * 7 + c * 3) * 256 + 0xAB); });
    CxImage image;
    ASSERT_TRUE(image.Load(rgb, ImageFormat::Tiff)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    // 48 is three 16-bit samples: the file's depth is remembered even though the pixels are
    // 24-bit.
    EXPECT_EQ(image.GetFileBpp(), 48);
    // Pixel (2, 3) has high bytes 121, 124 and 127 for red, green and blue. Red's full value is
    // 121 * 256 + 171 = 31147, and 31147 / 257 ≈ 121.2 gives 121. The quad lists blue first.
    EXPECT_EQ(
        image.GetPixelColor(2, 3), (CxRgbQuad {2 * 50 + 21 + 6, 2 * 50 + 21 + 3, 2 * 50 + 21, 0}));
    CxImageProbe probe;
    ASSERT_TRUE(CxImage::Probe(rgb, probe));
    // The probe reports the file's depth, not the decoded one.
    EXPECT_EQ(probe.bpp, 48);

    const std::string grey = folder.File("deepgrey.tif");
    WriteDeepTiff(
        grey, 1, 16, 3, 2, [](int x, int y, int) { return std::uint16_t((x + 10 * y) << 8); });
    ASSERT_TRUE(image.Load(grey, ImageFormat::Tiff)) << image.GetLastError();
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetFileBpp(), 16);
    // Row 1, column 2 holds (2 + 10) << 8 = 3072, and 3072 / 257 ≈ 11.95 rounds to 12.
    EXPECT_EQ(image.GetRow(1)[2], 12);
}

// The layout of a TIFF written through libtiff for the tests below.
struct TiffLayout
{
    // Used in failure messages and as the file's base name.
    const char* name;
    int samples;
    int bits;
    std::uint16_t photometric;
    bool alphaTag; // an ExtraSamples entry naming alpha
    bool tiled; // one 16 x 16 tile instead of strips
};

// Writes sample value(x, y, c) of every pixel (the low byte only for 8-bit samples); a
// palette file gets a map whose entry i is red i * 257, green (255 - i) * 257, blue 0.
void WriteTiff(const std::string& path, const TiffLayout& layout, int width, int height,
    std::uint16_t orientation, const std::function<std::uint16_t(int x, int y, int c)>& value)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    if (layout.alphaTag) {
        // The tag is written even for three samples, where no fourth sample exists to be alpha;
        // the alpha test expects such files to load opaque.
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The map is zero-filled, so blue stays 0 in every entry; only palette files write the map.
    std::vector<std::uint16_t> map(3 * 256);
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            // i * 257 spreads an 8-bit level over 16 bits: 0 maps to 0 and 255 to 65535.
            map[std::size_t(i)] = std::uint16_t(i * 257);
            map[std::size_t(256 + i)] = std::uint16_t((255 - i) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    // Only 8 and 16 bits are handled: 1 or 2 bytes a sample.
    const int bytes = layout.bits / 8;
    const auto put = [&](std::uint8_t* out, int x, int y) {
        for (int c = 0; c < layout.samples; ++c) {
            const std::uint16_t v = value(x, y, c);
            // memcpy stores the value in native byte order, the order libtiff expects of data
            // handed to it for writing.
            if (bytes == 2)
                std::memcpy(out + 2 * c, &v, 2);
            else
                out[c] = std::uint8_t(v);
        }
    };
    const std::size_t pixelBytes = std::size_t(layout.samples) * bytes;
    if (layout.tiled) {
        // A single tile at the origin covers the picture only up to 16 x 16.
        ASSERT_TRUE(width <= 16 && height <= 16);
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        // The tile buffer starts zeroed, so pixels outside the picture are written as 0.
        std::vector<std::uint8_t> tile(16 * 16 * pixelBytes);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(tile.data() + (std::size_t(y) * 16 + x) * pixelBytes, x, y);
        ASSERT_GE(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
    } else {
        // Two rows a strip, as in WriteDeepTiff.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        std::vector<std::uint8_t> row(std::size_t(width) * pixelBytes);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                put(row.data() + std::size_t(x) * pixelBytes, x, y);
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0), 0);
        }
    }
    TIFFClose(tif);
}

TEST(FileFormatTest, TiffAlphaComesOnlyFromAFourthSample)
{
    // Three samples with an alpha tag name no alpha sample: such files load opaque, their
    // colours intact. Four samples carry alpha in the last one, at either depth.
    const struct
    {
        TiffLayout layout;
        bool alpha;
    } cases[] = {
        {{"rgb8+tag", 3, 8, PHOTOMETRIC_RGB, true, false}, false},
        {{"rgb16+tag", 3, 16, PHOTOMETRIC_RGB, true, false}, false},
        {{"rgba8", 4, 8, PHOTOMETRIC_RGB, true, false}, true},
        {{"rgba16", 4, 16, PHOTOMETRIC_RGB, true, false}, true},
    };
    TempFolder folder;
    constexpr int kWidth = 5, kHeight = 3;
    for (const auto& c : cases) {
        // shift is 0 for the 8-bit cases and 8 for the 16-bit ones.
        const int shift = c.layout.bits - 8;
        // Samples stay within 20 to 238 for this 5 x 3 picture with four samples, so the 8-bit
        // expectations below never wrap.
        const auto sample = [](int x, int y, int s) { return 20 + x * 20 + y * 9 + s * 40; };
        const std::string path = folder.File(std::string(c.layout.name) + ".tif");
        WriteTiff(path, c.layout, kWidth, kHeight, ORIENTATION_TOPLEFT, [&](int x, int y, int s) {
            // A 16-bit sample puts the 8-bit value in the high byte and 0x7F below it. For
            // example, 20 becomes 5247, and 5247 / 257 ≈ 20.4, so rounding and taking the high
            // byte both give 20.
            return std::uint16_t((sample(x, y, s) << shift) | (shift ? 0x7F : 0));
        });
        CxImage image;
        ASSERT_TRUE(image.Load(path, ImageFormat::Tiff)) << c.layout.name << image.GetLastError();
        // ASSERT stops the test here, since a missing or unexpected plane makes the alpha checks
        // below meaningless.
        ASSERT_EQ(image.AlphaIsValid(), c.alpha) << c.layout.name;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // CxRgbQuad lists blue, green, red, so sample 2 comes first and sample 0 third.
                EXPECT_EQ(image.GetPixelColor(x, y),
                    (CxRgbQuad {std::uint8_t(sample(x, y, 2)), std::uint8_t(sample(x, y, 1)),
                        std::uint8_t(sample(x, y, 0)), 0}))
                    << c.layout.name << " at " << x << "," << y;
                if (c.alpha) {
                    // Alpha is one byte a pixel in rows of kWidth bytes, with no padding.
                    EXPECT_EQ(image.AlphaGetPointer()[y * kWidth + x], sample(x, y, 3))
                        << c.layout.name << " at " << x << "," << y;
                }
            }
    }

    // The fourth sample of CMYK is black ink: no alpha plane, and the colours as inks.
    const std::string cmyk = folder.File("cmyk.tif");
    // Cyan 0, magenta 100, yellow 200 and black 0 at every pixel. As inks that gives blue 255 -
    // 200 = 55, green 255 - 100 = 155 and red 255 - 0 = 255, the quad below.
    WriteTiff(cmyk, {"cmyk", 4, 8, PHOTOMETRIC_SEPARATED, false, false}, kWidth, kHeight,
        ORIENTATION_TOPLEFT, [](int, int, int s) { return std::uint16_t(s == 3 ? 0 : s * 100); });
    CxImage image;
    ASSERT_TRUE(image.Load(cmyk, ImageFormat::Tiff)) << image.GetLastError();
    EXPECT_FALSE(image.AlphaIsValid());
    // Any pixel would do, since all are alike.
    EXPECT_EQ(image.GetPixelColor(1, 1), (CxRgbQuad {55, 155, 255, 0}));
}

// Writes an LZW-compressed 8-bit file of `samples` samples a pixel, sample c of pixel (x, y)
// being StripSample(x, y, c); returns its bytes.
std::uint8_t StripSample(int x, int y, int c)
{
    // Values wrap through the cast; for example, pixel (1, 1), sample 2 is 7 + 13 + 202 = 222.
    return std::uint8_t(x * 7 + y * 13 + c * 101);
}

std::vector<std::uint8_t> WriteLzwTiff(
    const std::string& path, int samples, int width, int height, int rowsPerStrip)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // EXPECT rather than ASSERT, since a fatal assertion cannot sit in a function returning a
    // value. The empty result makes the caller's Decode fail.
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The caller's strip height decides how many rows each compressed strip holds.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<std::uint8_t> row(std::size_t(width) * samples);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c)
                row[std::size_t(x) * samples + c] = StripSample(x, y, c);
        EXPECT_GE(TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0), 0);
    }
    TIFFClose(tif);
    // The whole file comes back as bytes, so the test can decode from memory and damage a copy.
    return imagekit_test::ReadFile(path);
}

// Pictures of several megabytes are decoded by several threads at once, strip by strip:
// one row a strip, several rows lying back to back, and rows padded in the picture (through
// a strip buffer). A damaged strip in the middle fails the whole load.
TEST(FileFormatTest, LargeTiffsDecodeEveryStripIntoItsRows)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        int samples, width, height, rowsPerStrip;
    } cases[] = {
        {"colour, a row a strip", 3, 1200, 1200, 1},
        {"colour, rows back to back", 3, 1200, 1200, 8},
        {"colour, padded rows", 3, 1201, 1200, 3},
        {"grey, padded rows", 1, 2401, 1800, 5},
        {"grey, one strip", 1, 2400, 1800, 1800},
    };
    // Each case holds about 4.3 MB of samples: 1200 * 1200 * 3 or about 2400 * 1800. The widths
    // 1201 * 3 = 3603 and 2401 give odd row lengths.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file.
        const std::string path = folder.File("large.tif");
        std::vector<std::uint8_t> bytes
            = WriteLzwTiff(path, c.samples, c.width, c.height, c.rowsPerStrip);
        CxImage image;
        ASSERT_TRUE(image.Decode(bytes, ImageFormat::Tiff)) << image.GetLastError();
        ASSERT_EQ(image.GetWidth(), c.width);
        ASSERT_EQ(image.GetHeight(), c.height);
        // A count of wrong bytes over the whole picture, so a fault reports one number instead of
        // millions of failures.
        std::int64_t wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            const std::uint8_t* row = image.GetRow(y);
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < c.samples; ++k) // the picture keeps blue first
                    wrong += row[x * c.samples + k] != StripSample(x, y, c.samples - 1 - k);
        }
        EXPECT_EQ(wrong, 0);

        // Garbage in place of two strips' codes, in the middle and near the end.
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        const std::uint32_t strips = TIFFNumberOfStrips(tif);
        // Only the one-strip grey case has fewer than four strips. The others have 1200, 150, 400
        // and 360, so only its damage check is skipped.
        if (strips < 4) {
            TIFFClose(tif);
            continue;
        }
        // For 150 strips these are strips 75 and 148.
        for (const std::uint32_t strip : {strips / 2, strips - 2}) {
            // Offsets and byte counts come from the file on disk, which holds the same bytes as
            // the vector, so they index it directly.
            const std::uint64_t at = TIFFGetStrileOffset(tif, strip);
            const std::uint64_t length = TIFFGetStrileByteCount(tif, strip);
            // Every coded byte of the strip becomes 0xFF.
            std::fill_n(bytes.begin() + std::ptrdiff_t(at), length, std::uint8_t(0xFF));
        }
        TIFFClose(tif);
        CxImage damaged;
        EXPECT_FALSE(damaged.Decode(bytes, ImageFormat::Tiff));
        EXPECT_FALSE(damaged.IsValid());
        // The message must name the damage, not just report a failure.
        EXPECT_NE(damaged.GetLastError().find("TIFF data is damaged"), std::string::npos)
            << damaged.GetLastError();
    }
}

TEST(FileFormatTest, TiffOrientationTagsLoadUpright)
{
    // Stored pixel (column c, row r) of a w x h raster and where each tag shows it.
    struct Place
    {
        int x, y;
    };
    const struct
    {
        std::uint16_t orientation;
        bool transposed;
        // Captureless lambdas convert to this plain function pointer. It maps stored (c, r) of a w
        // x h raster to its place in the upright picture.
        Place (*place)(int c, int r, int w, int h);
    } orientations[] = {
        {ORIENTATION_TOPLEFT, false,
            [](int c, int r, int, int) {
                return Place {c, r};
            }},
        {ORIENTATION_TOPRIGHT, false,
            [](int c, int r, int w, int) {
                return Place {w - 1 - c, r};
            }},
        {ORIENTATION_BOTRIGHT, false,
            [](int c, int r, int w, int h) {
                return Place {w - 1 - c, h - 1 - r};
            }},
        {ORIENTATION_BOTLEFT, false,
            [](int c, int r, int, int h) {
                return Place {c, h - 1 - r};
            }},
        {ORIENTATION_LEFTTOP, true,
            [](int c, int r, int, int) {
                return Place {r, c};
            }},
        {ORIENTATION_RIGHTTOP, true,
            [](int c, int r, int, int h) {
                // With w = 3 and h = 2, stored (0, 0) shows at (1, 0), and stored (2, 1) shows at
                // (0, 2) of the 2 x 3 upright picture.
                return Place {h - 1 - r, c};
            }},
        {ORIENTATION_RIGHTBOT, true,
            [](int c, int r, int w, int h) {
                return Place {h - 1 - r, w - 1 - c};
            }},
        {ORIENTATION_LEFTBOT, true,
            [](int c, int r, int w, int) {
                return Place {r, w - 1 - c};
            }},
    };
    // One layout for each way a file is decoded: straight into the rows, through a line
    // buffer (16-bit, with alpha), through the palette, and through libtiff's RGBA reader.
    const TiffLayout layouts[] = {
        {"rgb8", 3, 8, PHOTOMETRIC_RGB, false, false},
        {"rgba16", 4, 16, PHOTOMETRIC_RGB, true, false},
        {"grey16", 1, 16, PHOTOMETRIC_MINISBLACK, false, false},
        {"palette8", 1, 8, PHOTOMETRIC_PALETTE, false, false},
        {"tiled-rgb8", 3, 8, PHOTOMETRIC_RGB, false, true},
    };
    TempFolder folder;
    // kWidth and kHeight are constexpr, so the sample lambda below reads them without capturing.
    // Its largest value is 10 + 5 * 35 + 9 = 194.
    constexpr int kWidth = 3, kHeight = 2;
    // Every sample of every stored pixel differs, so any misplaced pixel shows.
    const auto sample = [](int c, int r, int s) { return 10 + (r * kWidth + c) * 35 + s * 3; };
    for (const auto& layout : layouts) {
        const int shift = layout.bits - 8;
        for (const auto& o : orientations) {
            const std::string label
                = std::string(layout.name) + " #" + std::to_string(o.orientation);
            const std::string path = folder.File(label + ".tif");
            // A 16-bit sample of 257 v reads back as v.
            WriteTiff(path, layout, kWidth, kHeight, o.orientation, [&](int x, int y, int s) {
                // 194 * 257 = 49858 still fits 16 bits.
                return std::uint16_t(sample(x, y, s) * (shift ? 257 : 1));
            });
            CxImage image;
            ASSERT_TRUE(image.Load(path, ImageFormat::Tiff)) << label << image.GetLastError();
            // Transposing tags swap width and height: 3 x 2 stored becomes 2 x 3 shown.
            const int width = o.transposed ? kHeight : kWidth;
            ASSERT_EQ(image.GetWidth(), width) << label;
            ASSERT_EQ(image.GetHeight(), o.transposed ? kWidth : kHeight) << label;
            CxImageProbe probe;
            // The probe must report the upright size too, not the stored one.
            ASSERT_TRUE(CxImage::Probe(path, probe)) << label;
            EXPECT_EQ(probe.width, width) << label;
            EXPECT_EQ(probe.height, image.GetHeight()) << label;
            for (int r = 0; r < kHeight; ++r)
                for (int c = 0; c < kWidth; ++c) {
                    const Place at = o.place(c, r, kWidth, kHeight);
                    const std::uint8_t first = std::uint8_t(sample(c, r, 0));
                    // Palette index i shows red i, green 255 - i and blue 0 from WriteTiff's map;
                    // grey copies sample 0 into all three channels; RGB lists sample 2 first.
                    const CxRgbQuad expected = layout.photometric == PHOTOMETRIC_PALETTE
                        ? CxRgbQuad {0, std::uint8_t(255 - first), first, 0}
                        : layout.samples == 1 ? CxRgbQuad {first, first, first, 0}
                                              : CxRgbQuad {std::uint8_t(sample(c, r, 2)),
                                                  std::uint8_t(sample(c, r, 1)), first, 0};
                    EXPECT_EQ(image.GetPixelColor(at.x, at.y), expected)
                        << label << " stored " << c << "," << r;
                    if (layout.alphaTag) {
                        // Only rgba16 sets the alpha tag. Its plane is indexed with the upright
                        // width.
                        EXPECT_EQ(image.AlphaGetPointer()[at.y * width + at.x], sample(c, r, 3))
                            << label << " stored " << c << "," << r;
                    }
                }
        }
    }
}

// A 16 x 16 grey picture of 16-bit samples as a lossless JPEG 2000 code stream.
std::vector<std::uint8_t> DeepJpeg2000(const std::function<std::uint16_t(int x, int y)>& value)
{
    // One 16 x 16 component of 16-bit precision, with a sample at every pixel.
    opj_image_cmptparm_t parameters {};
    parameters.dx = parameters.dy = 1;
    parameters.w = parameters.h = 16;
    parameters.prec = 16;
    opj_image_t* image = opj_image_create(1, &parameters, OPJ_CLRSPC_GRAY);
    // The image area is set to 16 x 16 to match the component.
    image->x1 = image->y1 = 16;
    for (int i = 0; i < 256; ++i)
        image->comps[0].data[i] = value(i % 16, i / 16);
    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    coding.tcp_numlayers = 1;
    // One layer with rate 0 under distortion allocation leaves the rate unlimited.
    coding.tcp_rates[0] = 0;
    coding.cp_disto_alloc = 1;
    coding.numresolution = 3;
    // J2K writes a bare code stream, which the test decodes as ImageFormat::Jpc.
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &coding, image);
    // The process id keeps concurrent test runs from sharing the temporary file.
    const std::string path
        = std::filesystem::temp_directory_path() / ("deep" + std::to_string(::getpid()) + ".j2c");
    // OPJ_FALSE opens the stream for output.
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    opj_start_compress(codec, image, stream);
    opj_encode(codec, stream);
    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    auto bytes = imagekit_test::ReadFile(path);
    // The temporary file is removed once read; only its bytes are returned.
    std::filesystem::remove(path);
    return bytes;
}

TEST(FileFormatTest, SixteenBitSamplesRoundAlikeInEveryFormat)
{
    // Pairs of samples on either side of a rounding boundary: 257 k + 128 rounds down to k,
    // 257 k + 129 up to k + 1 (keeping the high byte would give k + 1 and k for k >= 128).
    const auto value = [](int x, int y) {
        // k counts pixels row by row, from 0 to 255.
        const int k = y * 16 + x;
        // For k = 255 the sum would be 65664, so it is clamped to 65535, which still gives 255.
        // For k = 200, the value 51528 has high byte 201 but must give 200.
        return std::uint16_t(std::min(257 * k + 128 + (k & 1), 65535));
    };
    auto bigEndian = [&](std::string header) {
        std::vector<std::uint8_t> b(header.begin(), header.end());
        for (int i = 0; i < 256; ++i) {
            // Two bytes a sample, high byte first.
            b.push_back(std::uint8_t(value(i % 16, i / 16) >> 8));
            b.push_back(std::uint8_t(value(i % 16, i / 16)));
        }
        return b;
    };
    const auto png = imagekit_test::MakePng(16, 16, 16, 0, [&](std::uint32_t y, std::uint8_t* row) {
        for (int x = 0; x < 16; ++x) {
            // PNG stores 16-bit samples high byte first.
            row[2 * x] = std::uint8_t(value(x, int(y)) >> 8);
            row[2 * x + 1] = std::uint8_t(value(x, int(y)));
        }
    });
    std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16,
        0, 0, 0, 16, 0, 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The same 256 big-endian samples follow the PSD header bytes.
    const auto samples = bigEndian("");
    psd.insert(psd.end(), samples.begin(), samples.end());

    TempFolder folder;
    const std::string stripTiff = folder.File("strips.tif"), tileTiff = folder.File("tiles.tif");
    // The same values go into strips through WriteDeepTiff and into one tile through WriteTiff, so
    // both TIFF layouts are covered.
    WriteDeepTiff(stripTiff, 1, 16, 16, 16, [&](int x, int y, int) { return value(x, y); });
    WriteTiff(tileTiff, {"tiles", 1, 16, PHOTOMETRIC_MINISBLACK, false, true}, 16, 16,
        ORIENTATION_TOPLEFT, [&](int x, int y, int) { return value(x, y); });
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> data;
        ImageFormatId id;
    } cases[] = {
        {"png", png, ImageFormat::Png},
        {"mng", imagekit_test::WrapInMng(png, 16, 16), ImageFormat::Mng},
        {"pnm", bigEndian("P5\n16 16\n65535\n"), ImageFormat::Pnm},
        {"pgx", bigEndian("PG ML + 16 16 16\n"), ImageFormat::Pgx},
        {"psd", psd, ImageFormat::Psd},
        {"tiff strips", imagekit_test::ReadFile(stripTiff), ImageFormat::Tiff},
        {"tiff tiles", imagekit_test::ReadFile(tileTiff), ImageFormat::Tiff},
        {"jpeg 2000", DeepJpeg2000(value), ImageFormat::Jpc},
    };
    for (const auto& c : cases) {
        CxImage image;
        // Every case is decoded from memory.
        ASSERT_TRUE(image.Decode(c.data, c.id)) << c.name << ": " << image.GetLastError();
        EXPECT_EQ(image.GetFileBpp(), 16) << c.name;
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The expected level is the rounded quotient: 257 k + 128 gives k, and 257 k + 129
                // gives k + 1.
                const int expected = (value(x, y) + 128) / 257;
                // Only green is compared.
                wrong += image.GetPixelColor(x, y).green != expected;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(FileFormatTest, TheContentDecidesWhenTheIdDoesNotFit)
{
    TempFolder folder;
    CxImage picture = MakeSmoothPicture(8, 8);
    // The name ends in .jpg, but the bytes are PNG.
    const std::string path = folder.File("really_png.jpg");
    ASSERT_TRUE(picture.Save(path, ImageFormat::Png));
    const struct
    {
        ImageFormatId requested;
    } cases[]
        = {{ImageFormat::Jpeg}, {ImageFormat::Unknown}, {ImageFormat::Bmp}, {ImageFormat::Wmf}};
    for (const auto& c : cases) {
        CxImage loaded;
        // Each requested id, including Unknown and Wmf, must give way to the content.
        ASSERT_TRUE(loaded.Load(path, c.requested)) << c.requested;
        EXPECT_EQ(loaded.GetType(), ImageFormat::Png);
        // PNG is lossless, so the pixels must match exactly.
        EXPECT_TRUE(SamePixels(loaded, picture));
    }
}

TEST(FileFormatTest, FailuresLeaveAnEmptyPictureAndAReadableText)
{
    TempFolder folder;
    CxImage picture = MakeSmoothPicture(30, 20);
    std::vector<std::uint8_t> png, jpeg;
    ASSERT_TRUE(picture.Encode(png, ImageFormat::Png));
    ASSERT_TRUE(picture.Encode(jpeg, ImageFormat::Jpeg));
    // Nine bytes that begin no known format.
    WriteBytes(folder.File("garbage.png"), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    WriteBytes(folder.File("empty.bmp"), {});
    // A valid PNG cut off after its first 60 bytes.
    WriteBytes(folder.File("cut.png"), std::vector<std::uint8_t>(png.begin(), png.begin() + 60));
    // Only the first four bytes of a valid JPEG.
    WriteBytes(
        folder.File("header.jpg"), std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 4));
    const struct
    {
        const char* file;
        ImageFormatId id;
        const char* textPart;
    } cases[] = {
        {"missing.png", ImageFormat::Png, "missing.png"},
        {"garbage.png", ImageFormat::Png, "PNG"},
        {"empty.bmp", ImageFormat::Bmp, "empty"},
        {"cut.png", ImageFormat::Png, "PNG"},
        {"header.jpg", ImageFormat::Jpeg, "JPEG"},
        {"garbage.png", ImageFormat::Unknown, "Unknown"},
    };
    for (const auto& c : cases) {
        // Each load starts from a valid picture, so the test shows that a failed load empties it.
        CxImage loaded = picture;
        // missing.png is never written.
        EXPECT_FALSE(loaded.Load(folder.File(c.file), c.id)) << c.file;
        EXPECT_FALSE(loaded.IsValid()) << c.file;
        // The text has to contain the file name, format name or problem word that textPart gives
        // for each case.
        EXPECT_NE(loaded.GetLastError().find(c.textPart), std::string::npos)
            << c.file << ": " << loaded.GetLastError();
    }

    // Saving into a folder that does not exist fails and leaves a text.
    EXPECT_FALSE(picture.Save(folder.File("no/such/folder/x.png"), ImageFormat::Png));
    EXPECT_FALSE(picture.GetLastError().empty());
    // An unknown id with an unknown extension fails and, as checked below, leaves no file behind.
    EXPECT_FALSE(picture.Save(folder.File("x.xyz"), ImageFormat::Unknown));
    // With no id the format follows the extension, here in capitals, and the picture's type
    // follows the save.
    EXPECT_TRUE(picture.Save(folder.File("by_extension.TIF")));
    EXPECT_EQ(picture.GetType(), ImageFormat::Tiff);
    CxImageProbe probe;
    EXPECT_TRUE(CxImage::Probe(folder.File("by_extension.TIF"), probe, ImageFormat::Tiff));
    EXPECT_FALSE(std::filesystem::exists(folder.File("x.xyz")));
    // Saving as Wmf, a format outside the writable table, fails.
    EXPECT_FALSE(picture.Save(folder.File("x.wmf"), ImageFormat::Wmf));
    CxImage empty;
    // A picture never created cannot be saved.
    EXPECT_FALSE(empty.Save(folder.File("empty.png"), ImageFormat::Png));
}

TEST(FileFormatTest, JpegThumbnailsDecodeAtTheLargestReductionThatStillFillsTheCell)
{
    TempFolder folder;
    const struct
    {
        int width, height, cellWidth, cellHeight, expectWidth, expectHeight;
    } cases[] = {
        {640, 480, 100, 80, 160, 120}, // fit scale 6.4: 1/4
        {480, 640, 100, 80, 60, 80}, // fit scale 8: 1/8
        {50, 40, 100, 80, 50, 40}, // never enlarged, never reduced
        {250, 100, 100, 80, 125, 50}, // fit scale 2.5: 1/2
        {640, 480, 0, 0, 640, 480}, // no cell: full size
    };
    // The fit scale is the larger of width / cellWidth and height / cellHeight. The decode takes
    // the largest reduction of 1/2, 1/4 or 1/8 whose divisor does not exceed it, so 480 x 640 in
    // 100 x 80 gives max(4.8, 8) = 8 and 1/8.
    for (const auto& c : cases) {
        // Only sizes are checked here, so the colour ramps may wrap at these widths.
        CxImage picture = MakeSmoothPicture(c.width, c.height);
        const std::string path = folder.File("thumb.jpg");
        ASSERT_TRUE(picture.Save(path, ImageFormat::Jpeg));
        CxImage loaded;
        // A cell of 0 x 0 decodes at full size.
        ASSERT_TRUE(loaded.LoadForCell(path, ImageFormat::Jpeg, c.cellWidth, c.cellHeight));
        EXPECT_EQ(loaded.GetWidth(), c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(loaded.GetHeight(), c.expectHeight) << c.width << "x" << c.height;
    }
}

TEST(FileFormatTest, ProbesReadSizeAndDepthOfEveryWritableFormat)
{
    TempFolder folder;
    CxImage colour = MakeSmoothPicture(33, 17);
    CxImage palette = MakePalettePicture(33, 17);
    for (const auto& f : kWritable) {
        // Both a 24-bit and an 8-bit palette picture go through every format, sharing one path per
        // format.
        for (CxImage* picture : {&colour, &palette}) {
            const std::string path = folder.File(std::string("probe.") + f.extension);
            ASSERT_TRUE(picture->Save(path, f.id));
            CxImageProbe probe;
            ASSERT_TRUE(CxImage::Probe(path, probe, f.id)) << f.extension;
            EXPECT_EQ(probe.type, f.id);
            EXPECT_EQ(probe.width, 33);
            EXPECT_EQ(probe.height, 17);
            // A palette picture stays 8-bit only where the format keeps palettes; otherwise the
            // file holds 24 bits.
            int expectedBpp = picture == &palette && f.keepsPalette ? 8 : 24;
            // GIF and SKA reduce colour pictures to a palette, so their files are 8-bit either
            // way.
            if (f.id == ImageFormat::Gif || f.id == ImageFormat::Ska)
                expectedBpp = 8;
            EXPECT_EQ(probe.bpp, expectedBpp) << f.extension;
        }
    }
    CxImageProbe probe;
    // A file that does not exist fails the probe, here with no format given.
    EXPECT_FALSE(CxImage::Probe(folder.File("none.png"), probe));
}

} // namespace
