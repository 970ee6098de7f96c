// The image file writers: choice by extension, exact BMP and TIFF bytes, JPEG and PNG
// read back, and no file left behind by a failed save.
#include "image/ImageBuffer.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/ImageWriterRegistry.h"

#include "HostImage.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace ostrelin {
namespace {

namespace fs = std::filesystem;
using test::HostImage;

// The whole file is read as bytes. A file that cannot be opened yields an empty vector, because
// the iterator starts at end of stream.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    // Values are assembled little-endian. The top byte is widened to uint32_t before the 24-bit
    // shift, so the shift is not done on a signed int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t {bytes[at + 3]} << 24;
}

uint16_t FileU16At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Fills an image whose every sample differs from its neighbours and from the same
// sample in the other rows, so any reordering shows.
void FillPattern(HostImage& image)
{
    const HdImageHeader* h = image.header();
    // The count is computed in size_t, so width x height x channels cannot overflow int.
    const std::size_t samples = std::size_t {h->width} * h->height * h->channelCount;
    for (std::size_t i = 0; i < samples; ++i) {
        // 16-bit samples take a multiplicative pattern that fills the whole range. 8-bit samples
        // step by 7, plus one extra for each 251 samples.
        if (h->bitsPerSample == 16)
            image.set16(i, static_cast<uint16_t>(i * 40503u + 17));
        else
            image.pixels()[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
}

class ImageWriters : public ::testing::Test
{
protected:
    // Writers are registered anew for each test. The folder name joins the process id and the test
    // name, and any old copy is removed first so a test starts with an empty folder.
    void SetUp() override
    {
        RegisterImageWriters();
        folder_ = fs::temp_directory_path()
            / ("ostrelin-writers-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // The folder is removed before the writers are unregistered, undoing SetUp.
    void TearDown() override
    {
        fs::remove_all(folder_);
        UnregisterImageWriters();
    }
    fs::path Path(const std::string& name) const { return folder_ / name; }
    std::size_t FilesInFolder() const
    {
        // This counts every entry in the folder, so any stray temporary file is counted too.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    fs::path folder_;
};

TEST_F(ImageWriters, ExtensionSelectsTheWriter)
{
    struct Case
    {
        const char* path;
        const char* filter; // null: no writer
    } cases[] = {
        {"a.JPG", "JPEG files (*.jpeg;*.jpg;*.jpe)"},
        {"a.jpe", "JPEG files (*.jpeg;*.jpg;*.jpe)"},
        {"/x/y/a.Jpeg", "JPEG files (*.jpeg;*.jpg;*.jpe)"},
        {"a.tif", "TIFF Files (*.tiff;*.tif)"},
        {"a.TIFF", "TIFF Files (*.tiff;*.tif)"},
        {"a.dib", "Windows bitmap (*.bmp;*.dib)"},
        {"a.bmp", "Windows bitmap (*.bmp;*.dib)"},
        {"a.raw", "(*.raw)"},
        {"a.png", "Portable Network Graphics files (*.png)"},
        {"a.bmp.png", "Portable Network Graphics files (*.png)"},
        {"a.jp", nullptr},
        {"a.tiffx", nullptr},
        {"a.", nullptr},
        {"noextension", nullptr},
        {"a", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        CImageWriter* writer = FindImageWriter(c.path);
        const std::string found = writer ? writer->GetFilter() : "none";
        EXPECT_EQ(c.filter ? c.filter : "none", found) << c.path;
    }
    // BMP does not accept depth 16, yet a 16-bit colour image still saves to BMP through its high
    // bytes, as a later test shows.
    EXPECT_TRUE(FindImageWriter("a.png")->AcceptsDepth(16));
    EXPECT_FALSE(FindImageWriter("a.bmp")->AcceptsDepth(16));

    UnregisterImageWriters();
    // Once unregistered, even a known extension finds nothing.
    EXPECT_EQ(nullptr, FindImageWriter("a.png"));
}

TEST_F(ImageWriters, SaveRefusesUnknownExtensionsAndChannelCounts)
{
    HostImage image(4, 4, 3, 8);
    // Neither refusal may create a file, as the count below checks.
    EXPECT_FALSE(SaveImageByExtension(Path("a.jp").string(), *image.header()));
    image.header()->channelCount = 2;
    EXPECT_FALSE(SaveImageByExtension(Path("a.bmp").string(), *image.header()));
    EXPECT_EQ(0u, FilesInFolder());
}

TEST_F(ImageWriters, TiffOneStripGrey)
{
    HostImage image(100, 50, 1, 8);
    FillPattern(image);
    const fs::path path = Path("grey.tif");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    const std::vector<uint8_t> file = ReadFile(path);
    // The file is an 8-byte header, 100 x 50 = 5000 pixel bytes and a directory at 5008. The
    // directory holds a 2-byte count, 9 entries of 12 bytes and a 4-byte next offset: 5008 + 114 =
    // 5122.
    ASSERT_EQ(5122u, file.size());
    // The bytes 0x49 0x49 then 42 mark a little-endian TIFF.
    EXPECT_EQ(0x49, file[0]);
    EXPECT_EQ(0x49, file[1]);
    EXPECT_EQ(0x2A, file[2]);
    EXPECT_EQ(0x00, file[3]);
    EXPECT_EQ(5008u, U32At(file, 4));
    EXPECT_EQ(9, FileU16At(file, 5008));
    // Entry 3 (bits per sample) holds 8 itself; entry 9 (byte counts) the strip's 5000.
    EXPECT_EQ(258, FileU16At(file, 5010 + 2 * 12));
    EXPECT_EQ(8u, U32At(file, 5010 + 2 * 12 + 8));
    EXPECT_EQ(279, FileU16At(file, 5010 + 8 * 12));
    EXPECT_EQ(5000u, U32At(file, 5010 + 8 * 12 + 8));
    // A grey image needs no channel exchange, so the strip is the pixel area byte for byte.
    EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + 5008, image.pixels()))
        << "row 0 is the picture's top row and comes first";
}

TEST_F(ImageWriters, TiffTwoStripsKeepTheirCountsInTheEntry)
{
    HostImage image(100, 100, 1, 8);
    FillPattern(image);
    const fs::path path = Path("two.tiff");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    const std::vector<uint8_t> file = ReadFile(path);
    // 10000 pixel bytes follow the header. The two strip offsets follow as LONGs at 10008, so the
    // directory starts at 10016 and its entries at 10018.
    EXPECT_EQ(10016u, U32At(file, 4));
    EXPECT_EQ(8u, U32At(file, 10008));
    // The second strip starts 8100 bytes after the first: 81 rows of 100 bytes.
    EXPECT_EQ(8108u, U32At(file, 10012));
    EXPECT_EQ(81u, U32At(file, 10018 + 7 * 12 + 8)) << "rows per strip";
    EXPECT_EQ(3, FileU16At(file, 10018 + 8 * 12 + 2)) << "two counts as SHORT";
    // Two SHORT counts fit in the 4-byte value field, low half first: 8100 for 81 rows and 1900
    // for the remaining 19.
    EXPECT_EQ(8100u + 1900u * 65536u, U32At(file, 10018 + 8 * 12 + 8));
}

TEST_F(ImageWriters, TiffManyStripsPutTheirArraysBeforeTheDirectory)
{
    HostImage image(1920, 1080, 3, 8);
    FillPattern(image);
    const fs::path path = Path("hd.tif");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    const std::vector<uint8_t> file = ReadFile(path);
    // A row is 1920 x 3 = 5760 bytes and each row is its own strip. The 1080 offsets (4 bytes
    // each), 1080 counts (2 bytes each) and three bits-per-sample SHORTs (6 bytes) follow the
    // pixels, then the directory.
    const std::size_t offsetsAt = 8 + 5760 * 1080;
    const std::size_t countsAt = offsetsAt + 4 * 1080;
    const std::size_t bitsAt = countsAt + 2 * 1080;
    const std::size_t directory = bitsAt + 6;
    EXPECT_EQ(directory, U32At(file, 4));
    EXPECT_EQ(8u + 5760 * 1079, U32At(file, offsetsAt + 4 * 1079));
    EXPECT_EQ(5760, FileU16At(file, countsAt + 2 * 1079));
    EXPECT_EQ(8, FileU16At(file, bitsAt + 4));
    // With three channels, entry 2 holds the offset of the bits-per-sample array instead of a
    // value, and entry 8 the offset of the counts.
    EXPECT_EQ(bitsAt, U32At(file, directory + 2 + 2 * 12 + 8));
    EXPECT_EQ(countsAt, U32At(file, directory + 2 + 8 * 12 + 8));
    // The directory is the last thing in the file: count, nine entries and the next offset.
    EXPECT_EQ(directory + 2 + 9 * 12 + 4, file.size());
}

// libtiff's view of a written file: every sample in picture order.
std::vector<uint16_t> ReadTiff(const fs::path& path, int& width, int& height, int& channels)
{
    std::vector<uint16_t> samples;
    // Warnings are silenced so reading back adds no output to the test log.
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    // A file libtiff cannot open gives an empty result, and the size check that follows fails.
    if (!tiff)
        return samples;
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, spp = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    channels = spp;
    std::vector<uint8_t> line(TIFFScanlineSize(tiff));
    // Reading stops at the first row that fails, so a short file shows up as too few samples
    // rather than stale bytes.
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y) < 0)
            break;
        // 16-bit samples are put together low byte first from each scanline.
        for (std::size_t i = 0; i < std::size_t(w) * spp; ++i)
            samples.push_back(
                bits == 16 ? static_cast<uint16_t>(line[2 * i] | line[2 * i + 1] << 8) : line[i]);
    }
    TIFFClose(tiff);
    return samples;
}

TEST_F(ImageWriters, TiffReadsBackUprightInRedGreenBlue)
{
    struct Case
    {
        int width, height, channels, bits;
    } cases[] = {{100, 50, 1, 8}, {100, 100, 1, 8}, {33, 70, 3, 8}, {20, 9, 3, 16}, {5, 4, 4, 8},
        {300, 40, 1, 16}};
    for (const Case& c : cases) {
        HostImage image(c.width, c.height, c.channels, c.bits);
        FillPattern(image);
        const fs::path path = Path("back.tif");
        ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
        int width = 0, height = 0, channels = 0;
        const std::vector<uint16_t> read = ReadTiff(path, width, height, channels);
        ASSERT_EQ(c.width, width);
        ASSERT_EQ(c.height, height);
        ASSERT_EQ(c.channels, channels);
        ASSERT_EQ(std::size_t(c.width) * c.height * c.channels, read.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            // Red (file sample 0) is stored sample 2, blue the other way round.
            const std::size_t k = i % c.channels;
            // For three or four channels, file sample i = 0 comes from stored sample 2 and i = 2
            // from stored 0. Samples 1 and 3 keep their place, and grey maps i to itself.
            const std::size_t stored = c.channels == 1 || k == 1 || k == 3 ? i : i - k + (2 - k);
            const int expected = c.bits == 16 ? image.get16(stored) : image.pixels()[stored];
            ASSERT_EQ(expected, read[i]) << c.width << "x" << c.height << " sample " << i;
        }
    }
}

TEST_F(ImageWriters, TiffAndPngRefuseTwelveBits)
{
    HostImage image(4, 4, 1, 16);
    image.header()->bitsPerSample = 12;
    EXPECT_FALSE(SaveImageByExtension(Path("a.tif").string(), *image.header()));
    EXPECT_FALSE(SaveImageByExtension(Path("a.png").string(), *image.header()));
    // Both writers refuse before creating anything.
    EXPECT_EQ(0u, FilesInFolder());
}

TEST_F(ImageWriters, BmpPadsRowsAndStoresTheBottomRowFirst)
{
    HostImage image(10, 3, 1, 8);
    FillPattern(image);
    const fs::path path = Path("grey.bmp");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    const std::vector<uint8_t> file = ReadFile(path);
    // Rows of 10 bytes are padded to 12, a multiple of 4. The pixels start at 1078 = 14 + 40
    // header bytes + 256 palette entries of 4 bytes.
    ASSERT_EQ(12u * 3 + 1078, file.size());
    EXPECT_EQ('B', file[0]);
    EXPECT_EQ('M', file[1]);
    EXPECT_EQ(file.size(), U32At(file, 2));
    EXPECT_EQ(1078u, U32At(file, 10));
    EXPECT_EQ(3u, U32At(file, 22)) << "positive height: bottom-up rows";
    EXPECT_EQ(8, FileU16At(file, 28));
    // Palette entry 200 holds 200 in each of its three colour bytes and 0 in the fourth.
    EXPECT_EQ(0x00C8C8C8u, U32At(file, 54 + 4 * 200)) << "grey palette";
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
        // File row 0 is image row 2, because the rows are stored bottom-up.
        const uint8_t* stored = image.row(2 - fileRow);
        EXPECT_TRUE(std::equal(stored, stored + 10, file.begin() + 1078 + 12 * fileRow))
            << "file row " << fileRow;
        EXPECT_EQ(0, file[1078 + 12 * fileRow + 10]);
        EXPECT_EQ(0, file[1078 + 12 * fileRow + 11]);
    }
}

TEST_F(ImageWriters, BmpOfSixteenBitColourUsesHighBytes)
{
    HostImage image(3, 2, 3, 16);
    FillPattern(image);
    const fs::path path = Path("wide.dib");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    const std::vector<uint8_t> file = ReadFile(path);
    // Three 24-bit pixels make 9 bytes, padded to 12. There is no palette, so the pixels start at
    // 54.
    ASSERT_EQ(12u * 2 + 54, file.size());
    EXPECT_EQ(24, FileU16At(file, 28));
    for (int s = 0; s < 9; ++s) {
        // Samples keep their stored order, and only the high byte of each is written. Image row 1
        // (samples 9 ... 17) comes first.
        EXPECT_EQ(image.get16(9 + s) >> 8, file[54 + s]) << "bottom row first";
        EXPECT_EQ(image.get16(s) >> 8, file[54 + 12 + s]);
    }
}

// libjpeg's view of a written file: width, height, components and the samples.
std::vector<uint8_t> ReadJpeg(const fs::path& path, int& width, int& height, int& components)
{
    // The whole file is decoded from memory with libjpeg's standard error manager.
    std::vector<uint8_t> data = ReadFile(path);
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), data.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    components = info.output_components;
    std::vector<uint8_t> samples(std::size_t(width) * height * components);
    while (info.output_scanline < info.output_height) {
        // Each call decodes one row straight into its place in the result.
        JSAMPROW row = samples.data() + std::size_t(info.output_scanline) * width * components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return samples;
}

// Top half red, bottom half blue, stored blue-green-red with row 0 on top.
void FillRedOverBlue(HostImage& image)
{
    const HdImageHeader* h = image.header();
    const int bytes = h->bitsPerSample / 8;
    for (int y = 0; y < h->height; ++y)
        for (int x = 0; x < h->width; ++x)
            for (int k = 0; k < h->channelCount; ++k) {
                // In colour, stored sample 2 is lit in the top half and sample 0 in the bottom
                // half. Sample 1 is never lit, and a fourth sample follows sample 0. In grey, the
                // top half is lit.
                const bool lit = h->channelCount == 1 ? y < h->height / 2
                                                      : (k == 2) == (y < h->height / 2) && k != 1;
                const std::size_t sample = (std::size_t(y) * h->width + x) * h->channelCount + k;
                if (bytes == 2)
                    image.set16(sample, lit ? 0xFF40 : 0x0040);
                else
                    image.pixels()[sample] = lit ? 255 : 0;
            }
}

TEST_F(ImageWriters, JpegReadsBackUpright)
{
    struct Case
    {
        int channels, bits;
    } cases[] = {{3, 8}, {3, 16}, {4, 8}, {1, 8}, {1, 16}};
    for (const Case& c : cases) {
        HostImage image(32, 16, c.channels, c.bits);
        FillRedOverBlue(image);
        const fs::path path = Path("a.jpg");
        ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
        int width = 0, height = 0, components = 0;
        const std::vector<uint8_t> read = ReadJpeg(path, width, height, components);
        ASSERT_EQ(32, width);
        ASSERT_EQ(16, height);
        // Four-channel and three-channel images both come back as three components.
        ASSERT_EQ(c.channels == 1 ? 1 : 3, components);
        // Rows 2 and 13 sit several rows from the split at row 8. The thresholds below leave room
        // for lossy compression.
        const uint8_t* top = read.data() + std::size_t(2) * width * components;
        const uint8_t* bottom = read.data() + std::size_t(13) * width * components;
        if (c.channels == 1) {
            EXPECT_GT(top[5], 240) << c.bits;
            EXPECT_LT(bottom[5], 15) << c.bits;
        } else {
            // JPEG output is red-green-blue, so top[0] is red, even though the image stores red as
            // sample 2.
            EXPECT_GT(top[0], 230) << "red on top, " << c.channels << " " << c.bits;
            EXPECT_LT(top[2], 25);
            EXPECT_LT(bottom[0], 25);
            EXPECT_GT(bottom[2], 230) << "blue below";
        }
    }
}

// libpng's view of a written file, 16-bit samples turned back to host order.
std::vector<uint8_t> ReadPng(
    const fs::path& path, png_uint_32& width, png_uint_32& height, int& bits, int& colourType)
{
    std::vector<uint8_t> samples;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return samples;
    // The read struct is created with no error callbacks.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, in);
    png_read_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bits, &colourType, nullptr, nullptr, nullptr);
    // png_set_swap turns the file's 16-bit samples low byte first, so they compare byte for byte
    // with image.pixels().
    if (bits == 16)
        png_set_swap(png);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    samples.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = samples.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return samples;
}

TEST_F(ImageWriters, PngReadsBackExactlyAndUpright)
{
    struct Case
    {
        int channels, bits, colourType;
    } cases[] = {{3, 8, PNG_COLOR_TYPE_RGB}, {3, 16, PNG_COLOR_TYPE_RGB},
        {4, 8, PNG_COLOR_TYPE_RGB_ALPHA}, {1, 8, PNG_COLOR_TYPE_GRAY},
        {1, 16, PNG_COLOR_TYPE_GRAY}};
    for (const Case& c : cases) {
        HostImage image(37, 11, c.channels, c.bits);
        FillPattern(image);
        const fs::path path = Path("a.png");
        ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
        png_uint_32 width = 0, height = 0;
        int bits = 0, colourType = -1;
        const std::vector<uint8_t> read = ReadPng(path, width, height, bits, colourType);
        ASSERT_EQ(37u, width);
        ASSERT_EQ(11u, height);
        EXPECT_EQ(c.bits, bits);
        EXPECT_EQ(c.colourType, colourType);
        const int bytes = c.bits / 8;
        // PNG is lossless, so every byte must match after the same red-and-blue exchange used for
        // TIFF.
        ASSERT_EQ(std::size_t(37) * 11 * c.channels * bytes, read.size());
        // Same samples, red and blue exchanged, row 0 on top.
        for (std::size_t i = 0; i < read.size() / bytes; ++i) {
            const std::size_t k = i % c.channels;
            const std::size_t stored = c.channels == 1 || k == 1 || k == 3 ? i : i - k + (2 - k);
            for (int b = 0; b < bytes; ++b)
                ASSERT_EQ(image.pixels()[stored * bytes + b], read[i * bytes + b])
                    << c.channels << "x" << c.bits << " sample " << i;
        }
    }
}

TEST_F(ImageWriters, RawRepeatsTheHeadAndThePixels)
{
    HostImage image(6, 2, 3, 8, 512);
    FillPattern(image);
    // Byte 100 lies past the header but inside the 512-byte head. Its presence in the file shows
    // that the whole head is written, not just the header.
    image.buffer[100] = 0x5A; // a byte of the head beyond the header
    const fs::path path = Path("a.raw");
    ASSERT_TRUE(SaveImageByExtension(path.string(), *image.header()));
    // For a host image the file is the whole buffer: head, then pixels.
    EXPECT_EQ(image.buffer, ReadFile(path));

    // The library's own images keep header and pixels apart: header, zeros, pixels.
    ImageHandle own = CreateImage(6, 2, 8, 3, 512, 0);
    ASSERT_NE(nullptr, own);
    std::copy(image.pixels(), image.pixels() + 36, own->Header()->pixels);
    ASSERT_TRUE(SaveImageByExtension(path.string(), *own->Header()));
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(512u + 36, file.size());
    EXPECT_EQ(0, std::memcmp(file.data(), own->Header(), sizeof(HdImageHeader)));
    EXPECT_EQ(0, file[511]);
    EXPECT_TRUE(std::equal(file.begin() + 512, file.end(), image.pixels()));
}

TEST_F(ImageWriters, FailedSavesReportFalseAndLeaveNoFile)
{
    HostImage image(256, 256, 3, 8);
    FillPattern(image);
    for (const char* name : {"a.raw", "a.bmp", "a.jpg", "a.tif", "a.png"}) {
        // Each writer must return false when the target folder is missing.
        EXPECT_FALSE(SaveImageByExtension((folder_ / "missing" / name).string(), *image.header()))
            << name << ": folder does not exist";
    }

    // A file-size limit makes every write past it fail, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    rlimit limited = saved;
    limited.rlim_cur = 4000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    std::vector<std::string> written;
    for (const char* name : {"a.raw", "a.bmp", "a.jpg", "a.tif", "a.png"}) {
        const fs::path path = Path(name);
        {
            // Each target first holds "old". A failed save must leave that content in place.
            std::ofstream old(path, std::ios::binary);
            old << "old";
        }
        if (SaveImageByExtension(path.string(), *image.header()))
            written.push_back(name);
        const std::vector<uint8_t> kept = ReadFile(path);
        EXPECT_EQ("old", std::string(kept.begin(), kept.end()))
            << name << ": the previous file stays whole";
    }
    // The original limit and signal action are restored before the remaining checks, so later
    // tests write normally.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &saved));
    std::signal(SIGXFSZ, SIG_DFL);
    // The streamed message is evaluated only when the check fails, so front() is reached only when
    // some save succeeded.
    EXPECT_TRUE(written.empty()) << written.front() << " reported success";
    // The folder holds just the five "old" files, so nothing else created during a save remains.
    EXPECT_EQ(5u, FilesInFolder()) << "no temporary file left behind";
}

} // namespace
} // namespace ostrelin
