// The deep TIFF writer, read back through libtiff: byte order, tags, samples, row order.
#include "picture/DeepTiffWriter.h"
#include "picture/ImageManager.h"
#include "tests/picture/PictureTestSupport.h"

#include "support/FileModes.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace picture_test;

// Every field is left at its zero value when the file cannot be opened, so ExpectTags stops at its
// first assertion instead of comparing zeros with the expected tags.
struct TiffFile
{
    bool open = false;
    bool bigEndian = false;
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
    std::uint16_t orientation = 0, samplesPerPixel = 0, bitsPerSample = 0, fillOrder = 0,
                  planar = 0, photometric = 0, sampleFormat = 0, compression = 0;
    tdir_t directories = 0;
    std::vector<std::vector<std::uint8_t>> rows; // raw scanlines as libtiff returns them
};

// Reads the tags of the first directory into the matching fields, then reads each scanline from
// top to bottom into rows, each sized by TIFFScanlineSize, and finally counts the directories. The
// return values of TIFFGetField and TIFFReadScanline are not checked, so a failed read shows up
// only as a wrong value in a later expectation.
TiffFile ReadBack(const std::string& path)
{
    TiffFile f;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return f;
    f.open = true;
    f.bigEndian = TIFFIsBigEndian(tif);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &f.orientation);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &f.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &f.fillOrder);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &f.sampleFormat);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
    for (std::uint32_t y = 0; y < f.height; ++y) {
        std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize(tif)));
        TIFFReadScanline(tif, row.data(), y, 0);
        f.rows.push_back(std::move(row));
    }
    f.directories = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return f;
}

// Checks the fixed layout the writer must produce: big-endian, a single directory, three
// contiguous unsigned RGB samples per pixel, no compression, top-left origin. Only width, height
// and sample depth vary. A failed ASSERT here returns from this helper only, and the calling test
// goes on.
void ExpectTags(const TiffFile& f, int width, int height, int bits)
{
    ASSERT_TRUE(f.open);
    EXPECT_TRUE(f.bigEndian);
    EXPECT_EQ(f.width, std::uint32_t(width));
    EXPECT_EQ(f.height, std::uint32_t(height));
    EXPECT_EQ(f.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(f.samplesPerPixel, 3);
    EXPECT_EQ(f.bitsPerSample, bits);
    EXPECT_EQ(f.fillOrder, FILLORDER_MSB2LSB);
    EXPECT_EQ(f.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(f.photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(f.sampleFormat, SAMPLEFORMAT_UINT);
    EXPECT_EQ(f.compression, COMPRESSION_NONE);
    EXPECT_EQ(f.directories, 1);
    // libtiff's default strip of 8 KiB, at least one row.
    const std::uint32_t rowBytes = std::uint32_t(width) * 3 * std::uint32_t(bits / 8);
    // For example, width 101 at 8 bits gives 303 bytes per row and 8192 / 303 = 27 rows per strip.
    // At 16 bits, a row of 3000 pixels is 18000 bytes, so the division gives 0 and the max raises
    // it to 1.
    EXPECT_EQ(f.rowsPerStrip, std::max<std::uint32_t>(1, 8192 / rowBytes));
}

// Rows of 5 and 101 pixels take 15 and 303 bytes, neither a multiple of 4, so any padding in
// memory that leaked into the file would shift every later row.
TEST(DeepTiffWriterTest, EightBitsPerSampleRowByRowWithoutSkew)
{
    TempFolder folder;
    // Widths whose rows are padded in memory, and a single row.
    for (const auto& [width, height] : {std::pair {5, 3}, std::pair {101, 4}, std::pair {7, 1}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        CxImage picture = RandomColourPicture(width, height, std::uint32_t(width));
        // A file depth of 24 selects 8-bit samples; the next test shows that 48 selects 16-bit
        // samples.
        picture.SetFileBpp(24);
        const std::string path = folder.File("out.tif");
        ASSERT_TRUE(picture::SaveTiffDeep(path, picture));
        const TiffFile f = ReadBack(path);
        ExpectTags(f, width, height, 8);
        ASSERT_EQ(f.rows.size(), std::size_t(height));
        // The picture stores each pixel as blue, green, red and the file as red, green, blue, so
        // byte 3x of a file row must equal byte 3x+2 of the same picture row.
        for (int y = 0; y < height; ++y) { // the top row first
            const std::uint8_t* in = picture.GetRow(y);
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(f.rows[std::size_t(y)][std::size_t(3 * x)], in[3 * x + 2]);
                ASSERT_EQ(f.rows[std::size_t(y)][std::size_t(3 * x + 1)], in[3 * x + 1]);
                ASSERT_EQ(f.rows[std::size_t(y)][std::size_t(3 * x + 2)], in[3 * x]);
            }
        }
    }
}

// Each 8-bit value is scaled by 256 into its 16-bit sample: 200 becomes 51200, and the pixels left
// at 0 stay 0.
TEST(DeepTiffWriterTest, FortyEightBitPicturesGetSixteenBitSamples)
{
    TempFolder folder;
    CxImage picture = FlatPicture(6, 2, 0);
    picture.SetFileBpp(48);
    std::uint8_t* top = picture.GetRow(0);
    top[0] = 10; // blue
    top[1] = 100; // green
    top[2] = 200; // red
    const std::string path = folder.File("deep.tif");
    ASSERT_TRUE(picture::SaveTiffDeep(path, picture));
    const TiffFile f = ReadBack(path);
    ExpectTags(f, 6, 2, 16);
    // libtiff returns uncompressed 16-bit samples in host order, so they compare directly even
    // though the file is big-endian.
    const auto* samples = reinterpret_cast<const std::uint16_t*>(f.rows[0].data());
    EXPECT_EQ(samples[0], 200 * 256);
    EXPECT_EQ(samples[1], 100 * 256);
    EXPECT_EQ(samples[2], 10 * 256);
    EXPECT_EQ(samples[3], 0);
    // Stored big-endian: the high byte first in the file.
    std::ifstream raw(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
    ASSERT_GE(bytes.size(), 10u);
    // "MM" opens a big-endian TIFF header; the 8 header bytes are followed by the first sample,
    // 51200, which is 0xC800 and so is stored as 200 then 0.
    EXPECT_EQ(bytes[0], 'M');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(std::uint8_t(bytes[8]), 200);
    EXPECT_EQ(std::uint8_t(bytes[9]), 0);
}

// The manager's wrapper reports 1 for a saved file and 0 for a null picture. The writer does not
// create a missing parent folder, and a failed save leaves no file beside the target.
TEST(DeepTiffWriterTest, KeepsThePictureAndLeavesNoPartialFile)
{
    TempFolder folder;
    CxImage picture = RandomColourPicture(8, 8);
    picture.AlphaCreate();
    CImageManager* m = CImageManager::NewInstance();
    EXPECT_EQ(m->SaveTiffDeep(folder.File("a.tif"), &picture), 1);
    EXPECT_TRUE(picture.AlphaIsValid()); // the displayed picture keeps its alpha plane
    EXPECT_EQ(m->SaveTiffDeep(folder.File("a.tif"), nullptr), 0);
    CImageManager::DeleteInstance(m);

    EXPECT_FALSE(picture::SaveTiffDeep(folder.File("missing/b.tif"), picture));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
    // A folder in the file's place: the write fails and nothing is left next to it.
    std::filesystem::create_directory(folder.File("c.tif"));
    // The entry inside makes c.tif a non-empty folder, which a finished file cannot be renamed
    // over.
    std::filesystem::create_directory(folder.File("c.tif/x"));
    EXPECT_FALSE(picture::SaveTiffDeep(folder.File("c.tif"), picture));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2u); // a.tif and the folder c.tif

    // Three zero samples fill one 1x1 RGB pixel; the folder "no" does not exist, so opening the
    // file fails.
    EXPECT_EQ(
        picture::WriteTiff16(folder.File("no/x.tif"), 1, 1, std::vector<std::uint16_t>(3).data()),
        picture::kTiffOpenFailed);
}

// The planted name is the target plus ".part" plus this process id. Whether that entry is a plain
// file or a symlink to another file, its content must survive, and the symlink must not be
// followed.
TEST(DeepTiffWriterTest, WhatLiesBesideTheTargetIsNeitherFollowedNorOverwritten)
{
    // An entry of another program where a save might put its temporary file: a file of its
    // own, or a link to one. Either stays as it was, and the save still lands.
    const bool asLink[] = {false, true};
    // umask can only be read by setting it, so it is set to 0 and restored at once. With a mask of
    // 022, the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const bool link : asLink) {
        SCOPED_TRACE(link ? "link" : "file");
        TempFolder folder;
        const std::string path = folder.File("out.tif");
        const std::string foreign = path + ".part" + std::to_string(::getpid());
        const std::string victim = folder.File("victim.txt");
        // In the link case the content goes into victim, and the planted name becomes a symlink to
        // it.
        std::ofstream(link ? victim : foreign) << "keep";
        if (link)
            std::filesystem::create_symlink(victim, foreign);
        CxImage picture = RandomColourPicture(4, 3);
        picture.SetFileBpp(48);
        ASSERT_TRUE(picture::SaveTiffDeep(path, picture));
        ExpectTags(ReadBack(path), 4, 3, 16);
        EXPECT_EQ(std::filesystem::is_symlink(foreign), link);
        std::ifstream kept(link ? victim : foreign);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
        // Readable by others as any new file, not private as a temporary one.
        EXPECT_EQ(
            std::filesystem::status(path).permissions(), std::filesystem::perms(0666 & ~mask));
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
            ++entries;
        // That is out.tif and the planted entry, plus victim.txt in the link case.
        EXPECT_EQ(entries, link ? 3u : 2u); // no temporary file left behind
    }
}

// Overwriting an existing file with mode 0600 must keep that mode rather than apply the umask
// default.
TEST(DeepTiffWriterTest, SavingOverAPrivateFileKeepsItPrivate)
{
    TempFolder folder;
    const std::string path = folder.File("private.tif");
    test_support::MakeFileWithMode(path, 0600);
    CxImage picture = RandomColourPicture(4, 3);
    ASSERT_TRUE(picture::SaveTiffDeep(path, picture));
    ExpectTags(ReadBack(path), 4, 3, 8);
    EXPECT_EQ(test_support::ModeOf(path), 0600u);
}

TEST(DeepTiffWriterTest, DibRowsAreWrittenTopFirst)
{
    TempFolder folder;
    // Two rows of 2 pixels, bottom-up as a BMP holds them, 2 bytes of padding each.
    const std::vector<std::uint8_t> dib = {
        1, 2, 3, 4, 5, 6, 0, 0, // bottom row
        7, 8, 9, 10, 11, 12, 0, 0, // top row
    };
    // WriteTiffDib takes bottom-up BGR rows padded to 4 bytes: 2 pixels need 6 bytes, padded to 8.
    ASSERT_EQ(
        picture::WriteTiffDib(folder.File("dib.tif"), 2, 2, dib.data()), picture::kTiffWritten);
    const TiffFile f = ReadBack(folder.File("dib.tif"));
    ExpectTags(f, 2, 2, 8);
    // The first file row is the buffer's last row with each pixel reversed, so 7,8,9 becomes 9,8,7
    // and the padding is dropped.
    EXPECT_EQ(f.rows[0], (std::vector<std::uint8_t> {9, 8, 7, 12, 11, 10}));
    EXPECT_EQ(f.rows[1], (std::vector<std::uint8_t> {3, 2, 1, 6, 5, 4}));

    std::vector<std::uint8_t> rows = dib;
    // FlipDibRows swaps rows in place and returns 0 at 24 bits per pixel. At 12 bits it returns
    // -1, and rows[0] stays 7 from the first flip.
    EXPECT_EQ(picture::FlipDibRows(2, 2, 24, rows.data()), 0);
    EXPECT_EQ(rows[0], 7);
    EXPECT_EQ(rows[8], 1);
    EXPECT_EQ(picture::FlipDibRows(2, 2, 12, rows.data()), -1);
    EXPECT_EQ(rows[0], 7);
}

} // namespace
