// The largest file of each picture format and the read bounded by it: real coders given
// noise at a format's deepest layout stay within its allowance, and a read takes a file up
// to the bound and refuses one a byte larger without reading it, by the bound of the name's
// format or of a content's format that allows more.
#include "platform/imagekit/PictureFileLimit.h"

#include "support/SparseFile.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using imagekit::MaxPictureFileBytes;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Test pictures are 256 x 256, which is 65536 pixels, the count every bound is computed for.
constexpr int kSide = 256;
constexpr std::uint64_t kPixels = std::uint64_t(kSide) * kSide;
// Headers of the coded test pictures, which the slack covers in the bound.
constexpr std::uint64_t kHeaderBytes = 4096;

// Uniform noise from a fixed seed, which hardly compresses. The upper bound is exclusive, so
// 16-bit samples span 0 to 65535 and 8-bit ones 0 to 255.
cv::Mat Noise(int type)
{
    cv::Mat picture(kSide, kSide, type);
    cv::RNG rng(17);
    rng.fill(picture, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256);
    return picture;
}

// A failed encode is only recorded here. The empty result it returns is caught by the caller's
// ASSERT on an empty file.
Bytes Encoded(const std::string& extension, const cv::Mat& picture, std::vector<int> params = {})
{
    Bytes out;
    EXPECT_TRUE(cv::imencode(extension, picture, out, params)) << extension;
    return out;
}

// Plain-text PPM of 16-bit samples, every one written at full width.
Bytes PlainPpm16()
{
    // Each sample is written as 65535 plus a space, six bytes. The body is therefore 65536 * 3 * 6
    // = 1179648 bytes, with every sample at full width.
    std::string text = "P3\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n65535\n";
    for (std::uint64_t sample = 0; sample < kPixels * 3; ++sample)
        text += "65535 ";
    return Bytes(text.begin(), text.end());
}

struct CodedCase
{
    const char* what;
    ImageFormatId id;
    std::function<Bytes()> encode;
    // Of the format's deepest layout, the part the coded picture fills (its samples).
    double share;
};

TEST(PictureFileLimit, RealCodersOnNoiseStayWithinTheirFormatsAllowance)
{
    // Each case codes noise with OpenCV in a deep layout of its format; share scales the format's
    // allowance to the part that layout fills.
    const CodedCase cases[] = {
        {"32-bit BMP", ImageFormat::Bmp, [] { return Encoded(".bmp", Noise(CV_8UC4)); }, 1.0},
        {"16-bit RGBA PNG", ImageFormat::Png, [] { return Encoded(".png", Noise(CV_16UC4)); }, 1.0},
        {"16-bit RGBA TIFF, LZW", ImageFormat::Tiff,
            [] {
                return Encoded(".tif", Noise(CV_16UC4), {cv::IMWRITE_TIFF_COMPRESSION, 5});
            },
            1.0},
        {"grey JPEG at quality 100", ImageFormat::Jpeg,
            [] {
                return Encoded(".jpg", Noise(CV_8UC1), {cv::IMWRITE_JPEG_QUALITY, 100});
            },
            0.25},
        {"16-bit RGB JPEG 2000, lossless", ImageFormat::Jp2,
            [] {
                return Encoded(
                    ".jp2", Noise(CV_16UC3), {cv::IMWRITE_JPEG2000_COMPRESSION_X1000, 1000});
            },
            0.75},
        {"16-bit binary PPM", ImageFormat::Pnm, [] { return Encoded(".ppm", Noise(CV_16UC3)); },
            1.0},
        {"16-bit plain PPM", ImageFormat::Pnm, PlainPpm16, 1.0},
        {"24-bit Sun raster", ImageFormat::Ras, [] { return Encoded(".ras", Noise(CV_8UC3)); },
            0.75},
    };
    for (const CodedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.encode();
        ASSERT_FALSE(file.empty());
        // The allowance is the format's bound for 65536 pixels minus the metadata slack, times
        // share. The coded file may go past it only by kHeaderBytes.
        const double allowance
            = double(MaxPictureFileBytes(c.id, kPixels) - imagekit::kFileMetadataSlack) * c.share;
        // The message gives bytes per pixel, to show how close the coder came to the allowance.
        EXPECT_LE(double(file.size()), allowance + kHeaderBytes)
            << double(file.size()) / double(kPixels) << " bytes a pixel";
    }
}

TEST(PictureFileLimit, FormatsAreToldByTheirSignatures)
{
    const struct
    {
        Bytes head;
        ImageFormatId id;
    } cases[] = {
        {{'B', 'M', 0x36, 0}, ImageFormat::Bmp},
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::Png},
        {{'I', 'I', 42, 0}, ImageFormat::Tiff},
        {{'M', 'M', 0, 42}, ImageFormat::Tiff},
        {{'I', 'I', 43, 0}, ImageFormat::Tiff},
        {{0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'}, ImageFormat::Jp2},
        {{0xFF, 0x4F, 0xFF, 0x51}, ImageFormat::Jpc},
        {{'P', '6', '\n'}, ImageFormat::Pnm},
        {{'P', '3', ' '}, ImageFormat::Pnm},
        {{0x59, 0xA6, 0x6A, 0x95}, ImageFormat::Ras},
        {{'P', '8', '\n'}, ImageFormat::Unknown},
        {{'P', '6'}, ImageFormat::Unknown},
        {{'B'}, ImageFormat::Unknown},
        {{}, ImageFormat::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::Unknown},
    };
    // Heads cut short (P6 with nothing after it, a lone B, an empty head), a digit that is no
    // known kind after P, and a GIF head must all give Unknown.
    for (const auto& c : cases)
        EXPECT_EQ(imagekit::FormatBySignature(c.head), c.id)
            << std::string(c.head.begin(), c.head.end());
}

TEST(PictureFileLimit, AFileIsReadUpToTheBoundAndRefusedUnreadPastIt)
{
    // The process id keeps test runs on the same machine from sharing the folder.
    const fs::path folder
        = fs::temp_directory_path() / ("picture_file_limit_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const Bytes bmp = {'B', 'M'};
    const Bytes tiff = {'I', 'I', 42, 0};
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    const struct
    {
        const char* what;
        ImageFormatId byName;
        Bytes start;
        ImageFormatId bounding; // whose bound counts
    } cases[] = {
        {"a BMP named BMP", ImageFormat::Bmp, bmp, ImageFormat::Bmp},
        {"a TIFF named BMP: the content allows more", ImageFormat::Bmp, tiff, ImageFormat::Tiff},
        {"text named TIFF: the name allows more", ImageFormat::Tiff, text, ImageFormat::Tiff},
        {"text of no known name", ImageFormat::Unknown, text, ImageFormat::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t bound = MaxPictureFileBytes(c.bounding, kPixels);
        // This is the bound callback handed to the reader. An empty head falls back to the format
        // of the name; any other head uses the format its signature shows.
        const auto largestFor = [&](std::span<const std::uint8_t> head) {
            return MaxPictureFileBytes(
                head.empty() ? c.byName : imagekit::FormatBySignature(head), kPixels);
        };
        // A file of exactly the bound must be read whole, and one byte more must be refused.
        for (const std::uint64_t size : {bound, bound + 1}) {
            // The file starts with the case's bytes and is given the full size.
            test_support::SparseFile file(folder / "picture", c.start, size);
            ASSERT_TRUE(file.Made());
            files::FileBytes read;
            const imagekit::PictureFileRead result
                = imagekit::ReadPictureFile(file.Path().string(), read, largestFor);
            if (size == bound) {
                EXPECT_EQ(result, imagekit::PictureFileRead::Read);
                EXPECT_EQ(read.Bytes().size(), size);
            } else {
                EXPECT_EQ(result, imagekit::PictureFileRead::TooLarge);
                EXPECT_EQ(read.FileSize(), size);
                EXPECT_LE(read.Bytes().size(), imagekit::kPictureHeadBytes);
            }
        }
    }
    // A file that is not there is no refusal for size.
    files::FileBytes read;
    // A 1-byte bound would refuse any real file by size, yet the result must be Failed.
    EXPECT_EQ(imagekit::ReadPictureFile((folder / "gone").string(), read,
                  [](std::span<const std::uint8_t>) { return std::uint64_t(1); }),
        imagekit::PictureFileRead::Failed);
    // The error code keeps a failed cleanup from throwing.
    std::error_code error;
    fs::remove_all(folder, error);
}

} // namespace
