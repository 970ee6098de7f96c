// The HDR panel on real pictures: the result's name and bytes, the refusals, and pickers
// that follow the list.
#include "ImagingFakes.h"

#include "controls/SkinComboBox.h"
#include "imaging/HdrDlg.h"
#include "platform/imagekit/CxImage.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include "../picture/PictureTestSupport.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using imaging_test::Q;
using picture_test::TempFolder;

// The average written out as its formula reads, in doubles, truncated and kept in range.
std::array<int, 3> LiteralAverage(const std::array<const std::uint8_t*, 3>& pixels)
{
    double y = 0;
    double u = 0;
    double v = 0;
    double ys[3];
    double us[3];
    double vs[3];
    // Each input pixel's three bytes, in storage order, go through the same weights into Y, U and
    // V. The three inputs are averaged per component before the values are turned back into bytes,
    // so the average is taken over YUV values and not over bytes.
    for (int i = 0; i < 3; ++i) {
        const double p0 = pixels[std::size_t(i)][0];
        const double p1 = pixels[std::size_t(i)][1];
        const double p2 = pixels[std::size_t(i)][2];
        ys[i] = 0.299 * p0 + 0.587 * p1 + 0.114 * p2;
        us[i] = 0.436 * p2 - 0.289 * p1 - 0.147 * p0;
        vs[i] = 0.615 * p0 - 0.515 * p1 - 0.1 * p2;
    }
    // The sums are multiplied by this constant rather than divided by 3, in the same form as the
    // code under test. The result bytes are compared exactly after truncation, so even a last-bit
    // difference in a sum would show up as a mismatch.
    y = (ys[0] + ys[1] + ys[2]) * 0.3333333333333333;
    u = (us[0] + us[1] + us[2]) * 0.3333333333333333;
    v = (vs[0] + vs[1] + vs[2]) * 0.3333333333333333;
    // int() truncates toward zero before the clamp: 254.9 gives 254, -3.7 gives -3 and then 0, and
    // 300.2 gives 300 and then 255.
    const auto keep = [](double value) { return std::clamp(int(value), 0, 255); };
    return {keep(y + 1.14 * v), keep(y - 0.39 * u - 0.58 * v), keep(y + 2.03 * u)};
}

class HdrPanelTest : public ::testing::Test
{
protected:
    // Saves a random picture made from the seed into the temp folder and appends its path to the
    // fake list. The order of Write calls therefore fixes each picture's index in the pickers.
    std::string Write(const std::string& name, int width, int height, std::uint32_t seed)
    {
        CxImage picture = picture_test::RandomColourPicture(width, height, seed);
        const std::string path = folder_.File(name);
        EXPECT_TRUE(picture.Save(path));
        shell_.strip.list.files.push_back(Q(path));
        return path;
    }

    // Counts the files in the temp folder whose names start with hdr_image, numbered results
    // included, which shows whether a run wrote anything.
    int HdrFiles() const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            count += entry.path().filename().string().starts_with("hdr_image");
        return count;
    }

    imaging_test::Shell shell_;
    imaging_test::MessageLog messages_;
    TempFolder folder_;
};

TEST_F(HdrPanelTest, TheAverageTakesTheFirstFreeNameAndEveryByteFollowsTheFormula)
{
    const std::string low = Write("low.tif", 37, 23, 1);
    const std::string high = Write("high.tif", 37, 23, 2);
    const std::string suitable = Write("suitable.tif", 37, 23, 3);
    // hdr_image.tif and hdr_image1.tif are already taken, so the result has to land on
    // hdr_image2.tif, the name checked below.
    std::ofstream(folder_.File("hdr_image.tif")) << "taken";
    std::ofstream(folder_.File("hdr_image1.tif")) << "taken";

    CHdrDlg panel(shell_.services, shell_.shared);
    ASSERT_EQ(panel.LowPicker()->count(), 3);
    panel.LowPicker()->setCurrentIndex(0);
    panel.HighPicker()->setCurrentIndex(1);
    panel.SuitablePicker()->setCurrentIndex(2);
    // OnHdr returns 1 when it starts a run. While that run is going, a second call returns 0 and
    // the progress bar is visible.
    ASSERT_EQ(panel.OnHdr(), 1);
    EXPECT_EQ(panel.OnHdr(), 0) << "a second start while one runs";
    EXPECT_TRUE(panel.Progress()->isVisibleTo(&panel));
    panel.WaitForHdr();
    // Pump delivers what the finished run queued, so the message, list and document checks below
    // see its effects.
    Pump();
    EXPECT_TRUE(messages_.texts.empty());

    const std::string out = folder_.File("hdr_image2.tif");
    CxImage result;
    ASSERT_TRUE(result.Load(out));
    // At 24 bits each pixel takes three bytes, which is why pixel x starts at byte 3 * x of its
    // row.
    ASSERT_EQ(result.GetBpp(), 24);
    CxImage inputs[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(inputs[i].Load(std::array {low, high, suitable}[std::size_t(i)]));
    int mismatches = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const auto expected = LiteralAverage({inputs[0].GetRow(y) + 3 * x,
                inputs[1].GetRow(y) + 3 * x, inputs[2].GetRow(y) + 3 * x});
            for (int c = 0; c < 3; ++c)
                mismatches += result.GetRow(y)[3 * x + c] != expected[std::size_t(c)];
        }
    EXPECT_EQ(mismatches, 0);

    // The result goes to the front of the list, and the strip is refreshed, the document opened
    // and the highlight set exactly once.
    EXPECT_EQ(shell_.strip.list.files.front(), Q(out));
    EXPECT_EQ(shell_.strip.refreshes, 1);
    EXPECT_EQ(shell_.document.opens, (std::vector<std::string> {out}));
    EXPECT_EQ(shell_.strip.highlights, 1);
}

TEST_F(HdrPanelTest, ThePickersFindTheLastUsedPicturesAfterTheListShifts)
{
    Write("a.bmp", 16, 16, 1);
    const std::string second = Write("b.bmp", 16, 16, 2);
    const std::string third = Write("c.bmp", 16, 16, 3);
    const std::string fourth = Write("d.bmp", 16, 16, 4);
    CHdrDlg panel(shell_.services, shell_.shared);
    panel.LowPicker()->setCurrentIndex(3);
    panel.HighPicker()->setCurrentIndex(1);
    panel.SuitablePicker()->setCurrentIndex(2);
    ASSERT_EQ(panel.OnHdr(), 1);
    panel.WaitForHdr();
    ASSERT_TRUE(fs::exists(folder_.File("hdr_image.bmp")));

    // The result went first, and another file comes in front of it.
    const std::string extra = Write("e.bmp", 16, 16, 5);
    // Rotating through reverse iterators moves the last entry, e.bmp, to the front. The list
    // becomes e, hdr_image, a, b, c, d, so every picked picture now sits two places further on.
    std::rotate(shell_.strip.list.files.rbegin(), shell_.strip.list.files.rbegin() + 1,
        shell_.strip.list.files.rend());
    // The panel learns of the shift from this posted message, which Pump delivers. The pickers
    // then have to find their pictures by path, not by their old index.
    ASSERT_TRUE(PostMessage(panel.GetSafeHwnd(), WM_IMAGELIST_CHANGED));
    Pump();
    const auto& files = shell_.strip.list.files;
    // Gives the index of the path in the list, or the list's size if the path is absent.
    const auto at = [&files](const std::string& path) {
        return int(std::find(files.begin(), files.end(), Q(path)) - files.begin());
    };
    EXPECT_EQ(panel.LowPicker()->currentIndex(), at(fourth));
    EXPECT_EQ(panel.HighPicker()->currentIndex(), at(second));
    EXPECT_EQ(panel.SuitablePicker()->currentIndex(), at(third));
    EXPECT_EQ(at(extra), 0);
}

TEST_F(HdrPanelTest, NoAverageStartsWhileFluorescenceChannelsAreCombined)
{
    Write("low.png", 16, 16, 1);
    Write("high.png", 16, 16, 2);
    Write("suitable.png", 16, 16, 3);
    CHdrDlg panel(shell_.services, shell_.shared);
    // Only the high and suitable pickers are set here; the low picker keeps whatever the panel
    // chose when it filled the pickers.
    panel.HighPicker()->setCurrentIndex(1);
    panel.SuitablePicker()->setCurrentIndex(2);
    const std::vector<QString> before = shell_.strip.list.files;
    shell_.shared.SetFluoSynthesis(1);
    // With synthesis flagged on the shared engine, OnHdr refuses before starting. It returns 0 and
    // shows one message, leaving the files, the list and the document untouched.
    EXPECT_EQ(panel.OnHdr(), 0);
    EXPECT_FALSE(panel.IsRunning());
    EXPECT_EQ(messages_.texts, (std::vector<QString> {"Fluorescent synthesis is not complete!"}));
    EXPECT_EQ(HdrFiles(), 0);
    EXPECT_EQ(shell_.strip.list.files, before);
    EXPECT_TRUE(shell_.document.opens.empty());

    shell_.shared.SetFluoSynthesis(0);
    ASSERT_EQ(panel.OnHdr(), 1);
    panel.WaitForHdr();
    EXPECT_EQ(HdrFiles(), 1);
    EXPECT_EQ(shell_.document.opens.size(), 1u);
}

TEST_F(HdrPanelTest, RefusalsWriteNothingAndKeepTheList)
{
    Write("low.png", 16, 16, 1);
    shell_.strip.list.files.push_back(Q(folder_.File("clip.avi")));
    Write("other size.png", 20, 16, 2);
    shell_.strip.list.files.push_back(Q(folder_.File("frame.RAW")));
    Write("a very long picture name.png", 16, 16, 3);
    CHdrDlg panel(shell_.services, shell_.shared);
    // Pictures only, each name cut to 18 characters.
    ASSERT_EQ(panel.LowPicker()->count(), 3);
    EXPECT_EQ(panel.LowPicker()->itemText(1), QStringLiteral("other size.png"));
    // other size.png has 14 characters and stays whole; the 28-character name keeps only its first
    // 18.
    EXPECT_EQ(panel.HighPicker()->itemText(2), QStringLiteral("a very long pictur"));

    panel.LowPicker()->setCurrentIndex(0);
    panel.HighPicker()->setCurrentIndex(1);
    panel.SuitablePicker()->setCurrentIndex(2);
    const std::vector<QString> before = shell_.strip.list.files;
    // The sizes differ, 20 by 16 against 16 by 16, yet OnHdr still starts a run. The failure comes
    // back from the run as a message, and no file is written.
    ASSERT_EQ(panel.OnHdr(), 1);
    panel.WaitForHdr();
    EXPECT_EQ(messages_.texts, (std::vector<QString> {"Combine the image failed!"}));
    EXPECT_EQ(HdrFiles(), 0);
    EXPECT_EQ(shell_.strip.list.files, before);
    EXPECT_TRUE(shell_.document.opens.empty());

    // A low exposure without an extension fails before any work.
    const std::string bare = folder_.File("noext");
    CxImage picture = picture_test::FlatPicture(16, 16, 9);
    ASSERT_TRUE(picture.Save(bare, ImageFormat::Bmp));
    shell_.strip.list.files.insert(shell_.strip.list.files.begin(), Q(bare));
    panel.RefillPickers();
    panel.LowPicker()->setCurrentIndex(0);
    // The low picker now points at the extensionless file, so OnHdr returns 0 and adds one
    // message, taking the count from 1 to 2.
    EXPECT_EQ(panel.OnHdr(), 0);
    EXPECT_EQ(messages_.texts.size(), 2u);
    EXPECT_EQ(HdrFiles(), 0);

    // With an empty list nothing happens at all.
    shell_.strip.list.files.clear();
    panel.RefillPickers();
    EXPECT_EQ(panel.LowPicker()->count(), 0);
    // An empty list leaves the pickers empty, and OnHdr returns 0 without any message: the count
    // stays at 2.
    EXPECT_EQ(panel.OnHdr(), 0);
    EXPECT_EQ(messages_.texts.size(), 2u);

    panel.show();
    const QImage shot = Screenshot(&panel, QStringLiteral("hdr"), QStringLiteral("panel"));
    EXPECT_TRUE(HasContent(shot));
}

} // namespace
