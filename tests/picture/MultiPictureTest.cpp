// The multi-picture operations: the saturating sum, the dye colouring, the HDR average
// (against the whole-matrix form of its arithmetic), the channel copy and each manager's
// copy of the dye table.
#include "ManagerHandle.h"
#include "PictureTestSupport.h"
#include "picture/DyeTable.h"
#include "picture/HdrAverage.h"
#include "picture/ImageManager.h"
#include "picture/Levels.h"
#include "picture/PictureCombine.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace picture_test;

// Builds an 8-bit picture of one level. Each row is filled only across its width, since rows may
// be padded.
CxImage Grey(int width, int height, std::uint8_t level)
{
    CxImage image;
    image.Create(width, height, 8);
    for (int y = 0; y < height; ++y)
        std::memset(image.GetRow(y), level, std::size_t(width));
    return image;
}

// Blue, green, red of pixel (x, y).
std::array<int, 3> Bgr(const CxImage& image, int x, int y)
{
    const CxRgbQuad c = image.GetPixelColor(x, y);
    return {c.blue, c.green, c.red};
}

// Pictures and results share one temporary folder. The message sink answers every box with IDOK,
// so none is shown.
class MultiPictureTest : public ::testing::Test
{
protected:
    // A manager holding `picture` (through a file, as the panes load pictures).
    Manager Holding(const CxImage& picture)
    {
        // Each picture gets a new numbered file whose name starts with "in", which Written leaves
        // out.
        const std::string path = folder_.File("in" + std::to_string(++files_) + ".bmp");
        CxImage(picture).Save(path, ImageFormat::Bmp);
        Manager m(CImageManager::NewInstance());
        EXPECT_EQ(m->LoadImage(path.c_str(), 0), 1);
        return m;
    }

    // What the folder holds besides the pictures the test wrote ("in…", "exposure…"),
    // sorted: the results, and any temporary file left behind.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 is a starts-with test.
            if (name.rfind("in", 0) != 0 && name.rfind("exposure", 0) != 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder_;
    int files_ = 0;
    ScopedMessageBoxSink messages_ {[](const QString&, UINT) { return IDOK; }};
};

// ---------------------------------------------------------------- sum

TEST_F(MultiPictureTest, SumSaturatesEachByteAndSavesByExtensionAsANewFile)
{
    // 200 + 100 = 300 saturates to 255 in every byte. The empty manager and the null entry are
    // skipped, leaving a and b.
    Manager a = Holding(FlatPicture(7, 5, 200));
    Manager b = Holding(FlatPicture(7, 5, 100));
    Manager c = Holding(FlatPicture(7, 5, 100));
    Manager empty(CImageManager::NewInstance());
    const std::string path = folder_.File("combine.png");
    std::string written;
    // The .png extension picks the format of the written file, checked by its type.
    EXPECT_EQ(a->SumImages({a.get(), nullptr, b.get(), empty.get()}, path, nullptr, &written), 1);
    EXPECT_EQ(written, path);
    CxImage saved(path);
    ASSERT_TRUE(saved.IsValid());
    EXPECT_EQ(saved.GetType(), ImageFormat::Png);
    EXPECT_EQ(Bgr(saved, 6, 4), (std::array {255, 255, 255})); // 200 + 100

    // The name is taken by now: the next sum goes beside it, and what is there stays.
    EXPECT_EQ(a->SumImages({b.get(), c.get()}, path, nullptr, &written), 1);
    EXPECT_EQ(written, folder_.File("combine_1.png"));
    EXPECT_EQ(Bgr(CxImage(written), 3, 2), (std::array {200, 200, 200})); // 100 + 100
    EXPECT_EQ(Bgr(CxImage(path), 3, 2), (std::array {255, 255, 255}));
    // Only the two results are in the folder, so the second sum left no temporary file.
    EXPECT_EQ(Written(), (std::vector<std::string> {"combine.png", "combine_1.png"}));
}

TEST_F(MultiPictureTest, SumReadsGreyPicturesAtTheirOwnLayout)
{
    // A 5-pixel-wide grey picture has 8-byte rows; read as colour rows it would overrun.
    Manager grey = Holding(Grey(5, 3, 60));
    // 60 + 10 = 70 in every channel of a 24-bit result, whichever picture comes first.
    Manager colour = Holding(FlatPicture(5, 3, 10));
    const std::string path = folder_.File("sum.bmp");
    EXPECT_EQ(grey->SumImages({grey.get(), colour.get()}, path), 1);
    CxImage saved(path);
    ASSERT_EQ(saved.GetBpp(), 24);
    EXPECT_EQ(Bgr(saved, 4, 2), (std::array {70, 70, 70}));
    std::string written;
    EXPECT_EQ(grey->SumImages({colour.get(), grey.get()}, path, nullptr, &written), 1);
    EXPECT_EQ(Bgr(CxImage(written), 0, 0), (std::array {70, 70, 70}));
}

TEST_F(MultiPictureTest, SumOfOnePictureIsAPlainSaveAndOfNoneIsNothing)
{
    const CxImage grey = RandomGreyPicture(9, 4);
    Manager one = Holding(grey);
    Manager empty(CImageManager::NewInstance());
    const std::string path = folder_.File("one.bmp");
    // With the empty manager skipped, one picture is left, and it is saved in its own 8-bit
    // layout.
    EXPECT_EQ(one->SumImages({empty.get(), one.get()}, path), 1);
    EXPECT_TRUE(SamePixels(CxImage(path), grey)); // still 8-bit, unchanged
    const std::string none = folder_.File("none.bmp");
    // No picture at all, whether from empty managers, nulls or an empty list, answers 0 and writes
    // no file.
    EXPECT_EQ(one->SumImages({empty.get(), nullptr}, none), 0);
    EXPECT_EQ(one->SumImages({}, none), 0);
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(MultiPictureTest, SumOfDifferentSizesIsMinusOneAndWritesNothing)
{
    Manager a = Holding(FlatPicture(8, 6, 1));
    Manager narrower = Holding(FlatPicture(7, 6, 1));
    Manager lower = Holding(FlatPicture(8, 5, 1));
    const std::string path = folder_.File("combine.bmp");
    // Any width or height that differs answers -1, and nothing is written.
    EXPECT_EQ(a->SumImages({a.get(), narrower.get()}, path), -1);
    EXPECT_EQ(a->SumImages({a.get(), a.get(), lower.get()}, path), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A name without a format writes nothing either.
    EXPECT_EQ(a->SumImages({a.get(), a.get()}, folder_.File("combine.xyz")), 0);
}

// The sum runs on a worker: the true-colour GIF notice is the caller's to show on the UI
// thread, and writing the sum is no save of the manager's own picture.
TEST_F(MultiPictureTest, SumShowsNothingAndLeavesTheSavedFlagToItsPicture)
{
    // Counts any message box that would be shown during the sums.
    int shown = 0;
    const ScopedMessageBoxSink counting([&shown](const QString&, UINT) {
        ++shown;
        return IDOK;
    });
    Manager shared = Holding(Grey(6, 4, 50));
    // The brightness change leaves the manager unsaved, which none of the sums may change.
    shared->SetBrightness(10); // an edit not saved yet
    ASSERT_FALSE(shared->IsSaved());
    Manager first = Holding(Grey(6, 4, 60));
    Manager second = Holding(Grey(6, 4, 70));
    // Two 8-bit pictures sum to 24 bits, which GIF cannot hold, so only the first case raises the
    // notice. A single picture stays 8-bit, and a PNG needs no notice.
    const struct
    {
        const char* name;
        std::vector<CImageManager*> channels;
        bool trueColourGif;
    } cases[] = {
        {"combine.gif", {first.get(), second.get()}, true},
        {"one.gif", {first.get()}, false}, // still 8 bits
        {"combine.png", {first.get(), second.get()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts opposite to the expected value, so the check proves the sum wrote it.
        bool notice = !c.trueColourGif;
        EXPECT_EQ(shared->SumImages(c.channels, folder_.File(c.name), &notice), 1);
        EXPECT_EQ(notice, c.trueColourGif);
        EXPECT_TRUE(std::filesystem::exists(folder_.File(c.name)));
    }
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(shared->IsSaved());
}

// ---------------------------------------------------------------- colouring

FluoCombineParams Dye(int red, int green, int blue, int optimize = 0)
{
    // Builds one colour entry whose first two values are 550, followed by the given red, green and
    // blue.
    FluoCombineParams params;
    params.optimize = optimize;
    params.colours.push_back({550, 550, red, green, blue});
    return params;
}

TEST_F(MultiPictureTest, ColouringAGreyPictureScalesItsLevelByTheDye)
{
    struct Case
    {
        std::array<int, 3> dye; // red, green, blue
        std::array<int, 3> bgr; // of grey 200
    };
    // Each channel is 200 scaled by its component over 255: green 128 gives 200 * 128 / 255 =
    // 100.4, so 100, and blue 255 gives 200. For (300, -5, 128), red counts as 255 and gives 200,
    // green gives 0, and blue 128 gives 100.
    const Case cases[] = {
        {{0, 128, 255}, {200, 100, 0}}, {{255, 0, 0}, {0, 0, 200}},
        {{255, 255, 255}, {200, 200, 200}},
        {{300, -5, 128}, {100, 0, 200}}, // out-of-range components count as 255 and 0
    };
    Manager shared(CImageManager::NewInstance());
    for (const Case& c : cases) {
        Manager pane = Holding(Grey(6, 3, 200));
        const FluoCombineParams params = Dye(c.dye[0], c.dye[1], c.dye[2]);
        // The last argument 1 colours from the strongest channel. For a grey picture every channel
        // is the same, and the shown result is 24-bit.
        ASSERT_TRUE(shared->ColorizeWithDye(&params, pane.get(), 1));
        const CxImage shown = DisplayedImage(*pane);
        EXPECT_EQ(shown.GetBpp(), 24);
        EXPECT_EQ(Bgr(shown, 5, 2), c.bgr) << c.dye[0] << "," << c.dye[1] << "," << c.dye[2];
    }
}

TEST_F(MultiPictureTest, ColouringAColourPictureUsesItsStrongestChannelOrItself)
{
    // Red has the largest total; the pixel (blue 10, green 20, red 30) becomes 30 x dye.
    CxImage picture = FlatPicture(4, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = picture.GetRow(y) + 3 * x;
            p[0] = 10;
            p[1] = 20;
            p[2] = 30;
        }
    Manager shared(CImageManager::NewInstance());
    const FluoCombineParams params = Dye(255, 128, 255);
    Manager strongest = Holding(picture);
    ASSERT_TRUE(shared->ColorizeWithDye(&params, strongest.get(), 1));
    // Strongest red 30 times dye (255, 128, 255): blue 30, green 30 * 128 / 255 = 15, red 30.
    EXPECT_EQ(Bgr(DisplayedImage(*strongest), 1, 1), (std::array {30, 15, 30}));
    Manager itself = Holding(picture);
    // With 0, each channel is scaled by its own dye component: blue 10, green 20 * 128 / 255 = 10,
    // red 30.
    ASSERT_TRUE(shared->ColorizeWithDye(&params, itself.get(), 0));
    EXPECT_EQ(Bgr(DisplayedImage(*itself), 1, 1), (std::array {10, 10, 30}));
    // Equal totals (40 each) go to the later channel of blue, green, red: red.
    CxImage tie = FlatPicture(2, 1, 0);
    const std::uint8_t pixels[6] = {10, 20, 30, 30, 20, 10};
    std::memcpy(tie.GetRow(0), pixels, sizeof pixels);
    CxImage out;
    // With no optimising and the strongest channel, the white dye puts red's value in all three
    // channels: 30 for the first pixel and 10 for the second.
    ASSERT_TRUE(picture::ColourisePicture(tie, {0, 0, 255, 255, 255}, false, true, out));
    EXPECT_EQ(Bgr(out, 0, 0), (std::array {30, 30, 30}));
    EXPECT_EQ(Bgr(out, 1, 0), (std::array {10, 10, 10}));
}

TEST_F(MultiPictureTest, ColouringLeavesSourceAndCommittedPictures)
{
    const CxImage picture = RandomColourPicture(5, 4);
    Manager pane = Holding(picture);
    Manager shared(CImageManager::NewInstance());
    const FluoCombineParams params = Dye(0, 255, 0);
    ASSERT_TRUE(shared->ColorizeWithDye(&params, pane.get(), 1));
    // The colouring is an edit on top of the committed picture, so reverting restores it exactly.
    pane->RevertEdit(); // the committed picture comes back unchanged
    EXPECT_TRUE(SamePixels(DisplayedImage(*pane), picture));
    // Nothing to colour, or no colour: no change.
    Manager empty(CImageManager::NewInstance());
    // Each of the three refusals answers false and leaves the pane's picture as it was.
    EXPECT_FALSE(shared->ColorizeWithDye(&params, empty.get(), 1));
    EXPECT_FALSE(shared->ColorizeWithDye(nullptr, pane.get(), 1));
    FluoCombineParams noColour;
    EXPECT_FALSE(shared->ColorizeWithDye(&noColour, pane.get(), 1));
    EXPECT_TRUE(SamePixels(DisplayedImage(*pane), picture));
}

TEST_F(MultiPictureTest, OptimisingStretchesLevelsAndRaisesTheLowsOfFullDyeComponents)
{
    // Every channel runs from 10 to 200.
    CxImage picture = FlatPicture(200, 1, 0);
    // x * 190 / 199 runs from 0 at x = 0 to 190 at x = 199, so the values span 10..200 in all
    // three bytes.
    for (int x = 0; x < 200; ++x)
        std::memset(picture.GetRow(0) + 3 * x, 10 + x * 190 / 199, 3);
    struct Case
    {
        std::array<int, 3> dye; // red, green, blue
        std::array<int, 3> lows; // blue, green, red
    };
    // Each case gives, per channel, the low the levels table starts from, with 200 as its high. A
    // dye with no component at 255 keeps the low at 10, and the lows rise further as more
    // components are full.
    const Case cases[] = {
        {{128, 128, 128}, {10, 10, 10}},
        {{255, 0, 0}, {12, 13, 13}},
        {{0, 255, 0}, {13, 12, 13}},
        {{0, 0, 255}, {13, 13, 12}},
        {{255, 255, 0}, {15, 15, 16}},
        {{255, 255, 255}, {18, 18, 18}},
    };
    for (const Case& c : cases) {
        CxImage out;
        ASSERT_TRUE(picture::ColourisePicture(
            picture, {550, 550, c.dye[0], c.dye[1], c.dye[2]}, true, false, out));
        // The dye components are reordered to blue, green, red to match the stored channels.
        const std::array<int, 3> component {c.dye[2], c.dye[1], c.dye[0]};
        for (int ch = 0; ch < 3; ++ch) {
            const auto table
                = picture::MakeLevelsTable(std::uint16_t(c.lows[std::size_t(ch)]), 200);
            for (int x = 0; x < 200; ++x) {
                const int v = picture.GetRow(0)[3 * x];
                // Each output byte is the stretched level times its component over 255. With the
                // 128 grey dye, a value of 200 stretches to 255 and becomes 128.
                ASSERT_EQ(out.GetRow(0)[3 * x + ch],
                    table[std::size_t(v)] * component[std::size_t(ch)] / 255)
                    << "dye " << c.dye[0] << "," << c.dye[1] << "," << c.dye[2] << " channel " << ch
                    << " value " << v;
            }
        }
    }
    // A grey picture stretches its one range, 50..150 onto 0..255, with no low raised: so
    // does the untinted conversion of Combine All (white, without the strongest channel).
    CxImage grey = Grey(3, 1, 50);
    grey.GetRow(0)[1] = 100;
    grey.GetRow(0)[2] = 150;
    // Both settings must stretch 50..150 the same way: 100 sits at 50 * 255 / 100 = 127.5, which
    // becomes 128.
    for (bool strongestChannel : {true, false}) {
        CxImage out;
        ASSERT_TRUE(picture::ColourisePicture(
            grey, {550, 550, 255, 255, 255}, true, strongestChannel, out));
        EXPECT_EQ(Bgr(out, 0, 0), (std::array {0, 0, 0})) << strongestChannel;
        EXPECT_EQ(Bgr(out, 1, 0), (std::array {128, 128, 128})) << strongestChannel;
        EXPECT_EQ(Bgr(out, 2, 0), (std::array {255, 255, 255})) << strongestChannel;
    }
}

TEST_F(MultiPictureTest, ColouringReadsPalettePicturesThroughTheirPalette)
{
    // A black and white picture widened to 8 bits keeps indexes 0 and 1.
    CxImage bw = Grey(3, 1, 0);
    // Palette entry 1 is white, so the pixel holding 1 reads as white and takes the full green
    // dye.
    bw.GetRow(0)[2] = 1;
    std::vector<CxRgbQuad> palette(256);
    palette[1] = {255, 255, 255, 0};
    bw.SetPalette(palette);
    CxImage out;
    ASSERT_TRUE(picture::ColourisePicture(bw, {550, 550, 0, 255, 0}, false, true, out));
    EXPECT_EQ(Bgr(out, 2, 0), (std::array {0, 255, 0}));
    // A colour palette is a colour picture.
    const CxImage coloured = RandomPalettePicture(6, 2);
    // With a white dye and neither optimising nor the strongest channel, a colour palette picture
    // comes out as its plain 24-bit conversion.
    ASSERT_TRUE(picture::ColourisePicture(coloured, {550, 550, 255, 255, 255}, false, false, out));
    CxImage expected;
    ASSERT_TRUE(picture::ToColourPicture(coloured, expected));
    EXPECT_TRUE(SamePixels(out, expected));
}

// ---------------------------------------------------------------- HDR

// The average as whole-picture matrices of doubles, step by step; the oracle of the
// streamed form.
CxImage ReferenceHdr(const CxImage& a, const CxImage& b, const CxImage& c)
{
    // Every exposure is widened to 24 bits, and each pixel is turned into three weighted
    // components of its stored bytes, in doubles.
    const int w = a.GetWidth(), h = a.GetHeight();
    cv::Mat mats[4];
    const CxImage* exposures[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        CxImage colour;
        picture::ToColourPicture(*exposures[i], colour);
        mats[i].create(h, w, CV_64FC3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = colour.GetRow(y) + 3 * x;
                cv::Vec3d& m = mats[i].at<cv::Vec3d>(y, x);
                m[0] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                m[1] = 0.436 * p[2] - 0.289 * p[1] - 0.147 * p[0];
                m[2] = 0.615 * p[0] - 0.515 * p[1] - 0.1 * p[2];
            }
    }
    // The three component sets are averaged by multiplying their sum by one third.
    mats[3].create(h, w, CV_64FC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                mats[3].at<cv::Vec3d>(y, x)[k]
                    = (mats[0].at<cv::Vec3d>(y, x)[k] + mats[1].at<cv::Vec3d>(y, x)[k]
                          + mats[2].at<cv::Vec3d>(y, x)[k])
                    * 0.3333333333333333;
    CxImage out;
    out.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Vec3d& m = mats[3].at<cv::Vec3d>(y, x);
            // int() truncates toward zero. The check that each value stays within 0..255 keeps the
            // byte casts from wrapping.
            const int p0 = int(m[0] + 1.14 * m[2]);
            const int p1 = int(m[0] - 0.39 * m[1] - 0.58 * m[2]);
            const int p2 = int(m[0] + 2.03 * m[1]);
            EXPECT_TRUE(p0 >= 0 && p0 <= 255 && p1 >= 0 && p1 <= 255 && p2 >= 0 && p2 <= 255);
            std::uint8_t* o = out.GetRow(y) + 3 * x;
            o[0] = std::uint8_t(p0);
            o[1] = std::uint8_t(p1);
            o[2] = std::uint8_t(p2);
        }
    return out;
}

class HdrTest : public MultiPictureTest
{
protected:
    ImageFileSet Files(const std::vector<CxImage>& pictures, const std::string& output)
    {
        // Writes each exposure as a numbered "exposure" file, which Written leaves out, and points
        // the output into the same folder.
        ImageFileSet set;
        set.output = folder_.File(output);
        for (const CxImage& picture : pictures) {
            set.files.push_back(folder_.File("exposure" + std::to_string(++files_) + ".bmp"));
            CxImage(picture).Save(set.files.back(), ImageFormat::Bmp);
        }
        return set;
    }
    Manager manager_ {CImageManager::NewInstance()};
};

TEST_F(HdrTest, ThreeIdenticalExposuresComeBackWithinOneLevel)
{
    const CxImage picture = RandomColourPicture(37, 23);
    const ImageFileSet set = Files({picture, picture, picture}, "hdr_image.bmp");
    ASSERT_EQ(manager_->AverageExposuresHdr(&set), 1);
    const CxImage result(set.output);
    ASSERT_TRUE(result.IsValid());
    // Going through the forward and back weights and the truncation may move a byte, so each byte
    // may differ by one level.
    for (int y = 0; y < 23; ++y)
        for (int i = 0; i < 37 * 3; ++i)
            ASSERT_LE(std::abs(result.GetRow(y)[i] - picture.GetRow(y)[i]), 1) << y << "," << i;
}

TEST_F(HdrTest, StreamedAverageEqualsTheMatrixForm)
{
    // Colour and palette pictures, sizes with padded rows, tall enough to split into bands.
    const CxImage a = RandomColourPicture(61, 301, 11);
    const CxImage b = RandomPalettePicture(61, 301, 12);
    const CxImage c = RandomColourPicture(61, 301, 13);
    CxImage streamed(a);
    // streamed starts as a copy of a and receives the average.
    ASSERT_TRUE(picture::AverageExposures(streamed, b, c));
    EXPECT_TRUE(SamePixels(streamed, ReferenceHdr(a, b, c)));
    // The first exposure may be the 8-bit one.
    CxImage grey = RandomGreyPicture(61, 301, 14);
    // The copy keeps the grey exposure, since the average overwrites it.
    const CxImage greyCopy = grey;
    ASSERT_TRUE(picture::AverageExposures(grey, a, c));
    EXPECT_TRUE(SamePixels(grey, ReferenceHdr(greyCopy, a, c)));
}

TEST_F(HdrTest, WritesTheFormatOfTheOutputName)
{
    const CxImage a = RandomColourPicture(16, 9, 1);
    const CxImage b = RandomColourPicture(16, 9, 2);
    const CxImage c = RandomColourPicture(16, 9, 3);
    for (const char* name : {"hdr_image.png", "hdr_image.tif", "hdr_image.JPG"}) {
        const ImageFileSet set = Files({a, b, c}, name);
        ASSERT_EQ(manager_->AverageExposuresHdr(&set), 1) << name;
        const CxImage written(set.output);
        // The type read back matches the one GetFormatIdFromExtension gives for the name, so the
        // upper-case .JPG works too. JPEG is lossy, so its pixels are not compared.
        EXPECT_EQ(written.GetType(), GetFormatIdFromExtension(GetFileExtension(name))) << name;
        if (written.GetType() != ImageFormat::Jpeg) {
            EXPECT_TRUE(SamePixels(written, ReferenceHdr(a, b, c))) << name;
        }
    }
}

TEST_F(HdrTest, TheResultTakesTheFirstNameFreeWhenItIsWrittenAndReplacesNothing)
{
    const CxImage picture = RandomColourPicture(12, 8);
    ImageFileSet set = Files({picture, picture, picture}, "hdr_image.bmp");
    // The HDR panel's numbering: hdr_image1, hdr_image2, ...
    set.numbered = [](const std::string& output, int k) {
        // Drops the last four characters, ".bmp", appends k, then adds ".bmp" again.
        return output.substr(0, output.size() - 4) + std::to_string(k) + ".bmp";
    };
    // Three-byte placeholders take the plain name and number 1, so the result must land at number
    // 2.
    for (const char* taken : {"hdr_image.bmp", "hdr_image1.bmp"}) {
        std::ofstream(folder_.File(taken)) << "old";
    }
    std::string written;
    ASSERT_EQ(manager_->AverageExposuresHdr(&set, &written), 1);
    EXPECT_EQ(written, folder_.File("hdr_image2.bmp"));
    EXPECT_TRUE(CxImage(written).IsValid());
    for (const char* taken : {"hdr_image.bmp", "hdr_image1.bmp"})
        EXPECT_EQ(std::filesystem::file_size(folder_.File(taken)), 3u) << taken;
    EXPECT_EQ(Written(),
        (std::vector<std::string> {"hdr_image.bmp", "hdr_image1.bmp", "hdr_image2.bmp"}));
}

// A close reaches a running average through its cancel: the rows stop at once, and nothing
// is written.
TEST_F(HdrTest, ACancelStopsTheAverageWithinARowAndWritesNothing)
{
    const CxImage a = RandomColourPicture(40, 300, 1);
    const CxImage b = RandomColourPicture(40, 300, 2);
    const CxImage c = RandomColourPicture(40, 300, 3);
    const CxImage reference = ReferenceHdr(a, b, c);
    // One thread, so the rows come in order and the count after the cancel is exact.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    CxImage averaged(a);
    int asked = 0;
    constexpr int kRowsBeforeTheCancel = 120;
    // The callback is asked once per row and turns true on its 121st call, so exactly 120 rows are
    // averaged and the call answers false.
    EXPECT_FALSE(picture::AverageExposures(
        averaged, b, c, [&asked] { return ++asked > kRowsBeforeTheCancel; }));
    cv::setNumThreads(threads);
    int done = 0;
    for (int y = 0; y < 300; ++y)
        done += std::memcmp(averaged.GetRow(y), a.GetRow(y), 40 * 3) != 0 ? 1 : 0;
    EXPECT_EQ(done, kRowsBeforeTheCancel) << "rows averaged after the cancel";
    // The rows done before the cancel already equal the reference.
    for (int y = 0; y < kRowsBeforeTheCancel; ++y)
        ASSERT_EQ(std::memcmp(averaged.GetRow(y), reference.GetRow(y), 40 * 3), 0) << y;

    const ImageFileSet set = Files({a, b, c}, "hdr_image.png");
    // A cancel set before the start answers 0, reports no name and leaves no file in the folder.
    const std::atomic<bool> cancelled {true};
    std::string written;
    EXPECT_EQ(manager_->AverageExposuresHdr(&set, &written, &cancelled), 0);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(Written().empty());
}

TEST_F(HdrTest, FailuresWriteNothing)
{
    const CxImage picture = RandomColourPicture(12, 8);
    const CxImage other = RandomColourPicture(12, 9);
    struct Case
    {
        const char* what;
        ImageFileSet set;
    };
    ImageFileSet missing = Files({picture, picture, picture}, "missing.bmp");
    // The middle exposure points at a file that does not exist.
    missing.files[1] = folder_.File("no such file.bmp");
    ImageFileSet broken = Files({picture, picture, picture}, "broken.bmp");
    // Cutting the third file to 60 bytes leaves a picture that cannot be read.
    std::filesystem::resize_file(broken.files[2], 60);
    const Case cases[] = {
        {"third of another size", Files({picture, picture, other}, "size.bmp")},
        {"unknown extension", Files({picture, picture, picture}, "result.xyz")},
        {"no extension", Files({picture, picture, picture}, "result")},
        {"a missing file", missing},
        {"a truncated file", broken},
        {"two files", Files({picture, picture}, "two.bmp")},
    };
    // Every failure answers 0 and leaves no output file.
    for (const Case& c : cases) {
        EXPECT_EQ(manager_->AverageExposuresHdr(&c.set), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(c.set.output)) << c.what;
    }
    EXPECT_EQ(manager_->AverageExposuresHdr(nullptr), 0);
    // A folder that does not exist: the save's own failure is the result.
    ImageFileSet unwritable = Files({picture, picture, picture}, "x.bmp");
    unwritable.output = folder_.File("no folder/hdr_image.bmp");
    EXPECT_EQ(manager_->AverageExposuresHdr(&unwritable), 0);
}

// ---------------------------------------------------------------- channel copy

TEST_F(MultiPictureTest, ChannelCopyTakesOnePlaneOrTheWholePicture)
{
    const CxImage picture = RandomColourPicture(9, 7);
    Manager shared = Holding(picture);
    CxImage red, green, blue;
    ASSERT_TRUE(picture.SplitRGB(&red, &green, &blue));
    // Channels 0, 1 and 2 give the red, green and blue planes from SplitRGB. 3 and any larger
    // number, such as 200, copy the whole picture.
    const std::pair<int, const CxImage*> cases[]
        = {{0, &red}, {1, &green}, {2, &blue}, {3, &picture}, {200, &picture}};
    for (const auto& [channel, expected] : cases) {
        Manager pane(CImageManager::NewInstance());
        // Date display and caption are set first, so the copy can be seen to reset them, along
        // with setting the zoom to 1.
        pane->SetShowDate(1);
        pane->SetCaption("label");
        EXPECT_EQ(pane->CopyChannelFrom(shared.get(), std::uint8_t(channel)), 1) << channel;
        EXPECT_TRUE(SamePixels(DisplayedImage(*pane), *expected)) << channel;
        EXPECT_FLOAT_EQ(pane->GetZoom(), 1.0f);
        EXPECT_FALSE(pane->GetShowDate());
        EXPECT_TRUE(pane->GetCaption().empty());
    }
    // The shared picture is left as it was.
    EXPECT_TRUE(SamePixels(DisplayedImage(*shared), picture));
}

TEST_F(MultiPictureTest, ChannelCopyWithoutASourcePictureChangesNothing)
{
    Manager pane = Holding(RandomColourPicture(4, 4));
    Manager empty(CImageManager::NewInstance());
    // A source with no picture, or no source at all, answers 0 and leaves the pane's own picture.
    EXPECT_EQ(pane->CopyChannelFrom(empty.get(), 0), 0);
    EXPECT_EQ(pane->CopyChannelFrom(nullptr, 3), 0);
    EXPECT_TRUE(pane->HasImage());
    // CopyDisplayTo answers false for a null target. From a manager showing nothing, it answers
    // true and empties the target.
    EXPECT_FALSE(pane->CopyDisplayTo(nullptr));
    CxImage into = RandomColourPicture(2, 2);
    EXPECT_TRUE(empty->CopyDisplayTo(&into));
    EXPECT_FALSE(into.IsValid());
}

// Each manager hands out the whole dye table and name list, whatever the copy held.
TEST(DyeTableTest, ManagersCopyTheTableWhole)
{
    std::unique_ptr<CImageManager, void (*)(CImageManager*)> first(
        CImageManager::NewInstance(), CImageManager::DeleteInstance);
    std::unique_ptr<CImageManager, void (*)(CImageManager*)> second(
        CImageManager::NewInstance(), CImageManager::DeleteInstance);
    // The copy starts with a made-up entry and an entry with empty values, so equality proves the
    // call replaces the whole map with all 329 entries.
    DyeTableMap copy {{"Not a dye", {1, 2, 3, 4, 5}}, {"DAPI", {}}};
    second->GetDyeTable(copy);
    EXPECT_EQ(copy, DyeTable());
    EXPECT_EQ(copy.size(), 329u);
    // The name list likewise loses its left-over entry and holds the 148 names.
    std::vector<std::string> names {"left over"};
    first->GetDyeNameList(names);
    EXPECT_EQ(names, DyeNameList());
    EXPECT_EQ(names.size(), 148u);
}

} // namespace
