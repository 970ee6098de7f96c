// Fusing focus stacks from files: the result against the sharp picture the stack was made
// from, the per-pixel choice with fabricated focus maps, refusals, and the result's name.
#include "imaging/FocusFusion.h"
#include "fusion/FocusStack.h"
#include "support/FifoTrap.h"
#include "support/PeakMemory.h"
#include "support/SparseFile.h"
#include "support/SyntheticScenes.h"

#include "platform/fusion/Fuselib.h"
#include "platform/imagekit/CxImage.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using imaging::FusionStatus;

class FocusFusionTest : public ::testing::Test
{
protected:
    FocusFusionTest()
    {
        // The process id plus a counter that grows with each test gives every test its own folder.
        // remove_all clears anything left under that name before it is reused.
        static int counter = 0;
        folder_ = fs::temp_directory_path()
            / ("fusion_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~FocusFusionTest() override { fs::remove_all(folder_); }

    // Returns only the name, because FusionRequest takes names relative to request.folder.
    std::string Write(const std::string& name, const cv::Mat& picture)
    {
        EXPECT_TRUE(cv::imwrite((folder_ / name).string(), picture));
        return name;
    }

    // Uses the same fixed time as the dialog test, so result names are predictable. Width and
    // height are the size every picture must have.
    imaging::FusionRequest Request(std::vector<std::string> names, cv::Size size) const
    {
        imaging::FusionRequest request;
        request.folder = folder_.string();
        request.names = std::move(names);
        request.width = size.width;
        request.height = size.height;
        request.time.tm_mon = 2; // March
        request.time.tm_mday = 3;
        request.time.tm_hour = 14;
        request.time.tm_min = 5;
        request.time.tm_sec = 9;
        return request;
    }

    // Sorted because directory_iterator's order is unspecified; before/after listings compare
    // equal only when sorted.
    std::vector<fs::path> Listing() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    // Passed to every fusion. Setting it before a call makes that fusion return Cancelled.
    std::atomic<bool> cancel_ {false};
};

// The Scalar is in OpenCV's BGR order.
cv::Mat Flat(cv::Size size, cv::Scalar colour)
{
    return cv::Mat(size, CV_8UC3, colour);
}

TEST_F(FocusFusionTest, SyntheticStackFusesCloseToTheSharpPicture)
{
    const cv::Size size(320, 240);
    const cv::Mat sharp = synthetic::MakeScene(synthetic::Scene::Shapes, size, 7);
    // Four blurred copies of the sharp scene, one for each value given.
    const std::vector<cv::Mat> stack = fusion_test::MakeFocusStack(sharp, {2.0, 3.0, 2.5, 4.0});
    std::vector<std::string> names;
    for (std::size_t k = 0; k < stack.size(); ++k)
        names.push_back(Write("stack" + std::to_string(k) + ".png", stack[k]));

    std::vector<std::pair<int, int>> steps;
    const imaging::FusionResult result = imaging::FuseFocusStack(
        Request(names, size), [&steps](int done, int total) { steps.emplace_back(done, total); },
        cancel_);
    ASSERT_EQ(result.status, FusionStatus::Done);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>> {{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    // The sharp picture given the same finish and the same JPEG coding is what a perfect
    // choice would write; every single picture of the stack is far from it.
    cv::Mat reference;
    cv::Mat blurred;
    cv::GaussianBlur(sharp, blurred, cv::Size(3, 3), 0, 0);
    sharp.copyTo(reference);
    // usm here returns 0 on success; the check stops the test if the finish could not be applied.
    ASSERT_EQ(usm(blurred, reference), 0);
    std::vector<std::uint8_t> coded;
    cv::imencode(".jpg", reference, coded);
    // A JPEG round trip gives the reference the same coding loss as the fused file.
    reference = cv::imdecode(coded, cv::IMREAD_COLOR);

    const cv::Mat fused = cv::imread(result.outputPath, cv::IMREAD_COLOR);
    ASSERT_EQ(fused.size(), size);
    const double fusedPsnr = cv::PSNR(fused, reference);
    EXPECT_GT(fusedPsnr, 28.0);
    for (const cv::Mat& picture : stack)
        EXPECT_GT(fusedPsnr, cv::PSNR(picture, sharp) + 6.0);
}

TEST_F(FocusFusionTest, FabricatedMapsGiveTiesToTheLaterPictureAndNaNNeverWins)
{
    // Three bands of 40 columns. Band 0: maps 1, 2, 2 (a tie between the later two).
    // Band 1: 1, NaN, NaN (an offered NaN never wins). Band 2: NaN, 3, 5 (a kept NaN is
    // never replaced, so the first picture stays).
    const cv::Size size(120, 40);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float maps[3][3] = {{1, 1, nan}, {2, nan, 3}, {2, nan, 5}};
    const cv::Scalar colours[3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k)
        names.push_back(Write("flat" + std::to_string(k) + ".png", Flat(size, colours[k])));

    imaging::FusionRequest request = Request(names, size);
    // The measure tells pictures apart by their top-left colour. It returns −1 for any other
    // picture and otherwise fills a float focus map band by band.
    request.measure = [&](const cv::Mat& image, cv::Mat& focus) {
        int k = 0;
        while (k < 3
            && image.at<cv::Vec3b>(0, 0) != cv::Vec3b(colours[k][0], colours[k][1], colours[k][2]))
            ++k;
        if (k == 3)
            return -1;
        focus.create(image.size(), CV_32F);
        for (int band = 0; band < 3; ++band)
            focus.colRange(band * 40, band * 40 + 40).setTo(maps[k][band]);
        return 0;
    };
    // An empty progress callback is accepted.
    const imaging::FusionResult result = imaging::FuseFocusStack(request, {}, cancel_);
    ASSERT_EQ(result.status, FusionStatus::Done);
    const cv::Mat fused = cv::imread(result.outputPath, cv::IMREAD_COLOR);
    ASSERT_EQ(fused.size(), size);

    const int expected[3] = {2, 0, 0};
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        const cv::Vec3b centre = fused.at<cv::Vec3b>(20, band * 40 + 20);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(centre[c], colours[expected[band]][c], 4);
    }
}

TEST_F(FocusFusionTest, APictureThatChangedSinceItWasChosenIsRefusedByName)
{
    const cv::Size size(64, 48);
    const std::string first = Write("a.png", Flat(size, {10, 20, 30}));
    const std::string shrunk = Write("b.png", Flat({32, 48}, {10, 20, 30}));
    const std::string broken = "c.png";
    std::ofstream(folder_ / broken) << "not a picture any more";
    const std::string missing = "gone.png";
    const std::string pipe = "pipe.png"; // never waited on
    const test_support::FifoTrap trap(folder_ / pipe);
    ASSERT_TRUE(trap.Made());
    // A picture of the stack's size with gigabytes of nothing after it: refused unread.
    constexpr std::uint64_t kHugeFile = 4ull << 30;
    const std::string huge = "huge.bmp";
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(cv::imencode(".bmp", Flat(size, {10, 20, 30}), bmp));
    const test_support::SparseFile hugeFile(folder_ / huge, bmp, kHugeFile);
    ASSERT_TRUE(hugeFile.Made());

    struct Case
    {
        std::vector<std::string> names;
        FusionStatus status;
        std::string failed;
    };
    // Shrunk fails in both orders, so pictures are checked against the request's size, not against
    // the first picture read. The empty stack fails with no name.
    const Case cases[] = {
        {{first, shrunk}, FusionStatus::SizeChanged, shrunk},
        {{shrunk, first}, FusionStatus::SizeChanged, shrunk},
        {{first, broken}, FusionStatus::Unreadable, broken},
        {{first, missing}, FusionStatus::Unreadable, missing},
        {{first, pipe}, FusionStatus::Unreadable, pipe},
        {{first, huge}, FusionStatus::Unreadable, huge},
        {{}, FusionStatus::NoPictures, ""},
    };
    const std::vector<fs::path> before = Listing();
    const test_support::PeakMemory peak;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        const imaging::FusionResult result
            = imaging::FuseFocusStack(Request(c.names, size), {}, cancel_);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failedName, c.failed);
        EXPECT_TRUE(result.outputPath.empty());
    }
    EXPECT_EQ(Listing(), before) << "a refused fusion writes nothing";
    EXPECT_FALSE(trap.Tripped()) << "the pipe was waited on";
    // kHugeFile / 16 is 256 MiB, the most memory the refusals may add at their peak.
    EXPECT_LT(peak.GrowthBytes(), kHugeFile / 16) << "the huge file was read";

    // Cancelling before the call makes even a valid stack write nothing.
    cancel_ = true;
    EXPECT_EQ(imaging::FuseFocusStack(Request({first, first}, size), {}, cancel_).status,
        FusionStatus::Cancelled);
    EXPECT_EQ(Listing(), before);
}

TEST_F(FocusFusionTest, TheResultIsNamedByTheClockAndNeverReplacesAFile)
{
    std::tm time {};
    time.tm_mon = 2;
    time.tm_mday = 3;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    // tm_mon counts from zero, so 2 gives "03" and 11 gives "12". Each field is padded to two
    // digits, so midnight becomes "000000".
    EXPECT_EQ(imaging::DepthOfFieldName(time), "EDoF_P0303140509.jpg");
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 0;
    time.tm_min = 0;
    time.tm_sec = 0;
    EXPECT_EQ(imaging::DepthOfFieldName(time), "EDoF_P1231000000.jpg");

    const cv::Size size(64, 48);
    // The upper-case extension must still be read.
    const std::string one = Write("One.PNG", Flat(size, {90, 90, 90}));
    const imaging::FusionResult first = imaging::FuseFocusStack(Request({one}, size), {}, cancel_);
    ASSERT_EQ(first.status, FusionStatus::Done);
    EXPECT_EQ(first.outputPath, (folder_ / "EDoF_P0303140509.jpg").string());
    const auto firstSize = fs::file_size(first.outputPath);

    const std::string other = Write("Two.png", Flat(size, {10, 200, 10}));
    const imaging::FusionResult second
        = imaging::FuseFocusStack(Request({other}, size), {}, cancel_);
    ASSERT_EQ(second.status, FusionStatus::Done);
    EXPECT_EQ(second.outputPath, (folder_ / "EDoF_P0303140509_1.jpg").string());
    EXPECT_EQ(fs::file_size(first.outputPath), firstSize);
    const cv::Mat kept = cv::imread(first.outputPath, cv::IMREAD_COLOR);
    // Green, at index 1, of the flat grey 90 shows the first file's content is unchanged; the
    // second picture's green is 200.
    EXPECT_NEAR(kept.at<cv::Vec3b>(10, 10)[1], 90, 4) << "the first result was replaced";
    EXPECT_EQ(Listing(),
        (std::vector<fs::path> {
            "EDoF_P0303140509.jpg", "EDoF_P0303140509_1.jpg", "One.PNG", "Two.png"}));
}

TEST_F(FocusFusionTest, TheDialogOffersExactlyThePicturesTheReaderDecodes)
{
    // Every format the program writes, written by the program's own encoders.
    const std::vector<std::pair<ImageFormatId, std::string>> written
        = {{ImageFormat::Bmp, "bmp"}, {ImageFormat::Gif, "gif"}, {ImageFormat::Jpeg, "jpg"},
            {ImageFormat::Png, "png"}, {ImageFormat::Mng, "mng"}, {ImageFormat::Ico, "ico"},
            {ImageFormat::Tiff, "tif"}, {ImageFormat::Tga, "tga"}, {ImageFormat::Pcx, "pcx"},
            {ImageFormat::Wbmp, "wbmp"}, {ImageFormat::Jp2, "jp2"}, {ImageFormat::Jpc, "j2c"},
            {ImageFormat::Pgx, "pgx"}, {ImageFormat::Ras, "ras"}, {ImageFormat::Pnm, "ppm"}};
    CxImage picture;
    ASSERT_TRUE(picture.Create(16, 8, 24, ImageFormat::Bmp));
    // For each format, decoding must succeed exactly when IsFusionFormat says the dialog offers
    // it, so the offered list and the reader agree.
    for (const auto& [id, extension] : written) {
        const std::string path = (folder_ / ("stack." + extension)).string();
        ASSERT_TRUE(picture.Save(path, id)) << extension;
        EXPECT_EQ(
            !imaging::ReadPictureFile(path, cv::IMREAD_COLOR).empty(), imaging::IsFusionFormat(id))
            << extension;
    }
    // Videos and the camera's raw files are listed by the program, but are no pictures.
    EXPECT_FALSE(imaging::IsFusionFormat(ImageFormat::Avi));
    EXPECT_FALSE(imaging::IsFusionFormat(ImageFormat::CameraRaw));
}

} // namespace
