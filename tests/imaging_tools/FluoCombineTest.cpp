// The fluorescence combining panel with real channel panes: a synthesis from Start to the
// combined file, the colouring by swatch and dye, and the failures that keep the panes.
#include "ImagingFakes.h"

#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "imaging/FluoCombineDlg.h"
#include "imaging/ImagePaneDlg.h"
#include "imaging/MultiViewDlg.h"
#include "platform/imagekit/CxImage.h"
#include "support/WidgetTestSupport.h"

#include "../picture/PictureTestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using imaging_test::Q;
using picture_test::TempFolder;

// An 8-bit grey picture of one level, or with a soft blob when `blob` is set.
CxImage GreyPicture(int width, int height, std::uint8_t level, bool blob = false)
{
    // Builds an 8-bit palette picture. Each pixel is written as a raw byte into its row.
    CxImage picture;
    picture.Create(width, height, 8);
    picture.SetGrayPalette();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value = level;
            if (blob) {
                // The blob is centred at a third of the width and half the height. Its value is
                // level·max(0, 1−8(dx²+dy²)), with offsets scaled by the picture's own size. For
                // example, with level 230 the centre gives 230, and the value reaches 0 once
                // dx²+dy² ≥ 1/8.
                const double dx = (x - width / 3.0) / width;
                const double dy = (y - height / 2.0) / height;
                // int() truncates, so a value just below a whole number rounds down.
                value = int(level * std::max(0.0, 1.0 - 8.0 * (dx * dx + dy * dy)));
            }
            picture.GetRow(y)[x] = std::uint8_t(value);
        }
    return picture;
}

// Returns −1 for a missing name, so a dye absent from the hue list can never match a slider
// position.
int IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : int(found - names.begin());
}

// The container is sized, gets two panes, and is bound to the services for the panel's use.
class FluoCombineTest : public ::testing::Test
{
protected:
    FluoCombineTest()
    {
        container_.resize(400, 300);
        container_.CreatePanes(2);
        shell_.services.BindMultiView(&container_);
    }
    // Unbinds in the destructor body, which runs before the members are destroyed, so the services
    // hold no pointer to container_ after it is gone.
    ~FluoCombineTest() override { shell_.services.BindMultiView(nullptr); }

    // Saves through a copy, leaving the caller's picture as it was. The path is appended to the
    // strip list, which RefreshLists draws from; an empty strip list makes Start report "No
    // images!".
    std::string Write(const std::string& name, const CxImage& picture)
    {
        const std::string path = folder_.File(name);
        CxImage copy;
        copy.Copy(picture);
        EXPECT_TRUE(copy.Save(path));
        shell_.strip.list.files.push_back(Q(path));
        return path;
    }

    // The document during a synthesis: the path first, then the load.
    void Open(const std::string& path)
    {
        // Mirrors what the document does while synthesising: the path is announced first, then the
        // active load. Loads after Start fill the next pane.
        panel_.OnImageOpened(Q(path));
        panel_.OnImageOpenedActive();
    }

    // GetPanes fills the vector in pane order, so pane indexes here match Channels() indexes.
    CImageManager* Engine(int pane)
    {
        std::vector<IImagePaneDlg*> panes;
        container_.GetPanes(panes);
        return panes[std::size_t(pane)]->GetEngine();
    }

    int PaneBpp(int pane)
    {
        // The display lock is held only for this scope. An empty pane reports 0 bits per pixel.
        auto access = Engine(pane)->LockDisplay();
        return access.image ? access.image->GetBpp() : 0;
    }

    imaging_test::Shell shell_;
    imaging_test::MessageLog messages_;
    TempFolder folder_;
    CMultiViewDlg container_ {shell_.services};
    CFluoCombineDlg panel_ {shell_.services, shell_.shared};
};

TEST_F(FluoCombineTest, ASingleGreyPaneIsSavedUntintedAsCombineThenCombine_1)
{
    // The ramp's bytes are 10x+y, so every pixel differs; the largest is 10·23+15 = 245, which
    // still fits in a byte.
    const CxImage grey = GreyPicture(24, 16, 0, false);
    CxImage ramp = grey;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ramp.GetRow(y)[x] = std::uint8_t(10 * x + y);
    const std::string gfp = Write("gfp.tif", ramp);
    panel_.RefreshLists();

    // The same single-pane synthesis runs twice. The second result must take the _1 name, leaving
    // the first file in place.
    for (const char* expected : {"combine.tif", "combine_1.tif"}) {
        SCOPED_TRACE(expected);
        // The picture opened before Start is the one Start puts in pane 0.
        panel_.OnImageOpened(Q(gfp));
        panel_.OnStart();
        ASSERT_TRUE(panel_.Channels().Loaded(0));
        EXPECT_TRUE(shell_.shared.IsFluoSynthesis());
        EXPECT_TRUE(shell_.frame.IsMultiViewMode());
        // After one load the position has moved on to pane 1, the next to fill.
        EXPECT_EQ(panel_.Channels().Position(), 1);

        ASSERT_EQ(panel_.OnCombineAll(), 1);
        EXPECT_EQ(panel_.OnCombineAll(), 0) << "a second start while one runs";
        panel_.CompleteCombine();
        EXPECT_TRUE(messages_.texts.empty());

        const std::string out = folder_.File(expected);
        CxImage result;
        ASSERT_TRUE(result.Load(out));
        // An untinted grey pane is written as 24-bit with blue, green and red all equal to the
        // source level.
        ASSERT_EQ(result.GetBpp(), 24);
        for (int x : {0, 7, 23}) {
            const std::uint8_t* pixel = result.GetRow(5) + 3 * x;
            const std::uint8_t level = ramp.GetRow(5)[x];
            EXPECT_EQ(pixel[0], level);
            EXPECT_EQ(pixel[1], level);
            EXPECT_EQ(pixel[2], level);
        }
        EXPECT_EQ(shell_.document.opens.back(), out);
        EXPECT_EQ(shell_.strip.list.files.front(), Q(out));
        EXPECT_EQ(panel_.LastCombinedPath(), Q(out));
        // A successful combine ends the synthesis: panes cleared, position 0, multi-view off and
        // the dye list back to Brightfield.
        EXPECT_FALSE(panel_.Channels().AnyLoaded());
        EXPECT_FALSE(panel_.Channels().Synthesis());
        EXPECT_EQ(panel_.Channels().Position(), 0);
        EXPECT_FALSE(shell_.shared.IsFluoSynthesis());
        EXPECT_FALSE(shell_.frame.IsMultiViewMode());
        EXPECT_FALSE(Engine(0)->HasImage());
        EXPECT_EQ(panel_.DyeList()->currentText(), QStringLiteral("Brightfield"));
    }
}

TEST_F(FluoCombineTest, TwoPanesAddWithSaturation)
{
    const std::string first = Write("c200.png", GreyPicture(16, 8, 200));
    const std::string second = Write("c100.png", GreyPicture(16, 8, 100));
    panel_.RefreshLists();
    panel_.OnImageOpened(Q(first));
    panel_.OnStart();
    Open(second);
    ASSERT_TRUE(panel_.Channels().Loaded(1));
    ASSERT_EQ(panel_.OnCombineAll(), 1);
    panel_.CompleteCombine();
    CxImage result;
    ASSERT_TRUE(result.Load(folder_.File("combine.png")));
    ASSERT_EQ(result.GetBpp(), 24);
    // 200+100 = 300 saturates to 255. A 16-wide row is 48 bytes at 24 bpp, so bytes 0 and 47 are
    // the row's first and last.
    EXPECT_EQ(result.GetRow(3)[0], 255);
    EXPECT_EQ(result.GetRow(3)[47], 255);
}

TEST_F(FluoCombineTest, AfterASizeMismatchThePanesStayConvertedAndTheSynthesisGoesOn)
{
    const std::string first = Write("a.png", GreyPicture(16, 8, 50));
    const std::string second = Write("b.png", GreyPicture(20, 8, 50));
    panel_.RefreshLists();
    panel_.OnImageOpened(Q(first));
    panel_.OnStart();
    Open(second);
    ASSERT_EQ(panel_.OnCombineAll(), 1);
    panel_.CompleteCombine();
    // Widths 16 and 20 differ. No file is written, and the panes stay loaded, already converted to
    // 24 bpp but not tinted.
    EXPECT_EQ(messages_.texts, (std::vector<QString> {"Size does not match!"}));
    EXPECT_FALSE(fs::exists(folder_.File("combine.png")));
    EXPECT_TRUE(panel_.Channels().Loaded(0));
    EXPECT_TRUE(panel_.Channels().Loaded(1));
    EXPECT_FALSE(panel_.Channels().Coloured(0));
    EXPECT_TRUE(panel_.Channels().Synthesis());
    EXPECT_EQ(PaneBpp(0), 24);
    EXPECT_EQ(PaneBpp(1), 24);
}

// Quitting waits for the combination before the panes (and their engines) go; the file
// is written, but nothing is opened, listed or asked while the program closes.
TEST_F(FluoCombineTest, QuittingJoinsTheCombinationBeforeThePanesGoAndReportsNothing)
{
    // Each case sets the second picture's width and whether combine.png should exist after the
    // quit sequence.
    struct Case
    {
        const char* name;
        int secondWidth;
        bool written;
    };
    for (const Case& c : {Case {"same size", 16, true}, Case {"size mismatch", 20, false}}) {
        SCOPED_TRACE(c.name);
        const std::string first = Write(std::string(c.name) + "-a.png", GreyPicture(16, 8, 50));
        const std::string second
            = Write(std::string(c.name) + "-b.png", GreyPicture(c.secondWidth, 8, 60));
        // Fresh panes for each case, since the previous one ended with DestroyPanes.
        container_.CreatePanes(2);
        panel_.RefreshLists();
        panel_.OnImageOpened(Q(first));
        panel_.OnStart();
        Open(second);
        // The strip count before combining, so the test can show the result was never listed.
        const std::size_t listed = shell_.strip.list.files.size();
        ASSERT_EQ(panel_.OnCombineAll(), 1);

        // What the main frame's close does; the worker's notice stays queued meanwhile.
        IFluoCombineDlg& quitting = panel_;
        quitting.WaitForCombine();
        EXPECT_FALSE(panel_.IsCombining());
        container_.DestroyPanes();
        // Delivers the worker's queued notice after the panes are gone. It must open, list and
        // report nothing.
        Pump();

        EXPECT_EQ(fs::exists(folder_.File("combine.png")), c.written);
        EXPECT_TRUE(shell_.document.opens.empty());
        EXPECT_EQ(shell_.strip.list.files.size(), listed);
        EXPECT_TRUE(messages_.texts.empty());
        EXPECT_TRUE(panel_.LastCombinedPath().isEmpty());
        quitting.WaitForCombine(); // nothing running: returns at once
        // Removes the file so the second case's existence check cannot see the first case's
        // result.
        fs::remove(folder_.File("combine.png"));
        panel_.OnCloseAll();
    }
}

TEST_F(FluoCombineTest, StartWithoutPicturesIsRefused)
{
    panel_.RefreshLists();
    // The strip list is empty here.
    panel_.OnStart();
    EXPECT_EQ(messages_.texts, (std::vector<QString> {"No images!"}));
    EXPECT_FALSE(panel_.Channels().Synthesis());
}

TEST_F(FluoCombineTest, LoadsStopAtTheLastPaneAndClearingTheLastEndsTheSynthesis)
{
    std::vector<std::string> paths;
    // Five pictures at levels 5, 25, 45, 65 and 85.
    for (int i = 0; i < 5; ++i)
        paths.push_back(Write("p" + std::to_string(i) + ".png", GreyPicture(8, 8, 20 * i + 5)));
    panel_.RefreshLists();
    panel_.OnImageOpened(Q(paths[0]));
    panel_.OnStart();
    for (int i = 1; i < 5; ++i)
        Open(paths[std::size_t(i)]);
    // Start fills pane 0 and the next three opens fill panes 1–3. The fifth finds no pane left, so
    // the position stays at 3.
    EXPECT_EQ(panel_.Channels().Position(), 3);
    for (int pane = 0; pane < 4; ++pane)
        EXPECT_TRUE(panel_.Channels().Loaded(pane));

    // Apply Color on the bottom-right pane leaves the position there.
    panel_.OnApplyColor();
    EXPECT_TRUE(panel_.Channels().Coloured(3));
    EXPECT_EQ(panel_.Channels().Position(), 3);

    // Clearing any pane but the last loaded one keeps the synthesis. Clearing pane 3, the last,
    // ends it, re-enables Start and disables Combine All.
    for (int pane = 0; pane < 3; ++pane)
        panel_.ClearPane(pane);
    EXPECT_TRUE(panel_.Channels().Synthesis());
    EXPECT_TRUE(shell_.shared.IsFluoSynthesis());
    panel_.ClearPane(3);
    EXPECT_FALSE(panel_.Channels().Synthesis());
    EXPECT_FALSE(shell_.shared.IsFluoSynthesis());
    EXPECT_FALSE(shell_.frame.IsMultiViewMode());
    EXPECT_FALSE(Engine(3)->HasImage());
    EXPECT_TRUE(panel_.Control(CFluoCombineDlg::IDC_START)->isEnabled());
    EXPECT_FALSE(panel_.Control(CFluoCombineDlg::IDC_COMBINE_ALL)->isEnabled());

    // A failed load changes nothing.
    panel_.OnImageOpened(Q(folder_.File("missing.png")));
    panel_.OnStart();
    EXPECT_FALSE(panel_.Channels().Synthesis());
}

TEST_F(FluoCombineTest, SwatchesChooseTheirDyesAndForceRedAndMagenta)
{
    std::vector<std::string> hue;
    CImageManager::GetDyeNameList(hue);
    DyeTableMap table;
    CImageManager::GetDyeTable(table);

    // The start: Brightfield found by name, the slider at its place among the hue names.
    panel_.RefreshLists();
    EXPECT_EQ(panel_.DyeList()->currentText(), QStringLiteral("Brightfield"));
    EXPECT_EQ(panel_.Slider()->GetPos(), IndexOf(hue, "Brightfield"));
    EXPECT_EQ(panel_.Slider()->GetPos(), 39);
    // The slider spans every hue name, from index 0 to the last.
    EXPECT_EQ(panel_.Slider()->GetRangeMax(), int(hue.size()) - 1);

    // Without a loaded pane a swatch does nothing.
    const ChannelColor before = panel_.AppliedColour();
    panel_.ChooseSwatch(0);
    EXPECT_EQ(panel_.AppliedColour(), before);

    const std::string path = Write("dapi.png", GreyPicture(8, 8, 100));
    panel_.RefreshLists();
    panel_.OnImageOpened(Q(path));
    panel_.OnStart();
    panel_.SetPosition(0);
    // For each swatch, the excitation and emission come from the dye table and the RGB from the
    // swatch. The dye list and the slider follow the swatch's dye.
    for (std::size_t s = 0; s < imaging::Swatches().size(); ++s) {
        const imaging::Swatch& swatch = imaging::Swatches()[s];
        SCOPED_TRACE(swatch.dye);
        panel_.ChooseSwatch(int(s));
        const ChannelColor& dye = table.at(swatch.dye);
        const ChannelColor& applied = panel_.AppliedColour();
        EXPECT_EQ(applied.excitation, dye.excitation);
        EXPECT_EQ(applied.emission, dye.emission);
        EXPECT_EQ((std::array<int, 3> {applied.red, applied.green, applied.blue}), swatch.rgb);
        EXPECT_EQ(panel_.CurrentColour(), QColor(swatch.rgb[0], swatch.rgb[1], swatch.rgb[2]));
        EXPECT_EQ(panel_.DyeList()->currentText(), QString::fromLatin1(swatch.dye));
        EXPECT_EQ(panel_.Slider()->GetPos(), IndexOf(hue, swatch.dye));
    }
    // The colour text uses three zero-padded digits per component. After the loop it shows the
    // last swatch; swatch 0 gives RGB(255,000,000).
    EXPECT_EQ(panel_.CurrentText()->text(), QStringLiteral("RGB(255,255,255)"));
    panel_.ChooseSwatch(0);
    EXPECT_EQ(panel_.CurrentText()->text(), QStringLiteral("RGB(255,000,000)"));

    // The slider picks the hue name at its place.
    panel_.OnSliderMoved(IndexOf(hue, "Fluoro-Jade"));
    EXPECT_EQ(panel_.DyeList()->currentText(), QStringLiteral("Fluoro-Jade"));

    // Once the pane is tinted, the swatches do nothing until another pane is chosen.
    panel_.OnApplyColor();
    ASSERT_TRUE(panel_.Channels().Coloured(0));
    panel_.SetPosition(0);
    const ChannelColor tinted = panel_.AppliedColour();
    panel_.ChooseSwatch(2);
    EXPECT_EQ(panel_.AppliedColour(), tinted);
    EXPECT_FALSE(panel_.Control(CFluoCombineDlg::IDC_APPLY_COLOR)->isEnabled());
}

TEST_F(FluoCombineTest, TintedChannelsCombineIntoOneColourPicture)
{
    // The blob sits at x ≈ 53 (160/3). Mirroring moves the copy to x ≈ 106 (159−53), so the two
    // channels overlap little.
    const std::string red = Write("red.png", GreyPicture(160, 120, 230, true));
    CxImage shifted = GreyPicture(160, 120, 230, true);
    shifted.Mirror();
    const std::string green = Write("green.png", shifted);
    panel_.RefreshLists();
    panel_.OnImageOpened(Q(red));
    panel_.OnStart();
    panel_.SetPosition(0);
    panel_.ChooseSwatch(0);
    panel_.OnApplyColor();
    Open(green);
    panel_.SetPosition(1);
    panel_.ChooseSwatch(1);
    panel_.OnApplyColor();
    ASSERT_TRUE(panel_.Channels().Coloured(1));

    // The screenshots come before the combine, because a successful combine clears the panes.
    container_.show();
    Screenshot(&container_, QStringLiteral("fluo"), QStringLiteral("panes"));
    panel_.show();
    Screenshot(&panel_, QStringLiteral("fluo"), QStringLiteral("panel"));

    ASSERT_EQ(panel_.OnCombineAll(), 1);
    panel_.CompleteCombine();
    CxImage result;
    ASSERT_TRUE(result.Load(folder_.File("combine.png")));
    // Left the red channel's blob, right the green one's.
    const std::uint8_t* left = result.GetRow(60) + 3 * 53;
    const std::uint8_t* right = result.GetRow(60) + 3 * (159 - 53);
    // Bytes are BGR: the left blob should be strong in red (index 2) and weak in green, and the
    // right blob the reverse.
    EXPECT_GT(left[2], 150);
    EXPECT_LT(left[1], 100);
    EXPECT_GT(right[1], 150);
    EXPECT_LT(right[2], 100);

    // The combined file is opened in a separate pane to check it loads (LoadFile returns 1) and
    // draws.
    CImagePaneDlg view(shell_.services);
    view.resize(340, 260);
    ASSERT_EQ(view.LoadFile(Q(folder_.File("combine.png")), 0), 1);
    view.show();
    EXPECT_TRUE(HasContent(Screenshot(&view, QStringLiteral("fluo"), QStringLiteral("combined"))));
}

} // namespace
