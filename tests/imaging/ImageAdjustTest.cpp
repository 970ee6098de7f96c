// The adjustment panel: what each slider shows and asks of the engine, Apply and Default,
// and the buttons that open the other tools.
#include "ImagingFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "imaging/ImageAdjustDlg.h"
#include "resources/MessageIds.h"

namespace imaging_test {
namespace {

// Each test gets an engine holding a loaded uniform picture and a fresh panel built on that
// engine.
class ImageAdjustTest : public ImagingTest
{
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        ASSERT_TRUE(WritePicture(File("grey.png"), 40, 30, 100, 100, 100));
        ASSERT_EQ(engine.LoadImage(File("grey.png").c_str(), 1), 1);
        // The panel is made only after the load, so it starts from the loaded picture.
        panel = std::make_unique<CImageAdjustDlg>(engine, services);
    }

    // Moves a slider as a drag does: the slider posts, the panel handles the post.
    void Drag(int sliderId, int position, UINT message = WM_SKINSLIDER_DRAGGING)
    {
        panel->Slider(sliderId)->SetPos(position);
        // Setting the position sends nothing by itself. The posted message makes the panel read
        // the slider, and Pump delivers that message.
        ASSERT_TRUE(PostMessage(panel->GetSafeHwnd(), message, WPARAM(sliderId), 0));
        Pump();
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        // The edits run in the order brightness, gamma, contrast, saturation and sharpen, matching
        // sliders 1005, 1006, 1009, 1013 and 1014.
        for (int edit : {1157, 1156, 1151, 1150, 1159})
            texts.push_back(panel->ValueEdit(edit)->text());
        return texts;
    }

    std::unique_ptr<CImageAdjustDlg> panel;
};

TEST_F(ImageAdjustTest, EachSliderShowsItsValueAndAsksTheEngine)
{
    // Gamma shows the position over 100 with two decimals, so 1 gives 0.01 and 200 gives 2.00.
    // Sharpen shows it over 10, so 30 gives 3.0.
    const struct
    {
        int slider;
        int edit;
        int position;
        const char* text;
        // The engine query that must turn true after the drag.
        BOOL (CImageManager::*pending)() const;
    } cases[] = {
        {1005, 1157, -255, "-255", &CImageManager::IsBrightnessPending},
        {1006, 1156, 1, "0.01", &CImageManager::IsGammaPending},
        {1006, 1156, 200, "2.00", &CImageManager::IsGammaPending},
        {1009, 1151, 80, "80", &CImageManager::IsContrastPending},
        {1013, 1150, -180, "-180", &CImageManager::IsSaturationPending},
        {1014, 1159, 30, "3.0", &CImageManager::IsSharpenPending},
    };
    for (const auto& c : cases) {
        // Clears earlier requests, so each pending flag can come only from this drag.
        engine.ResetAdjustments();
        Drag(c.slider, c.position, WM_SKINSLIDER_RELEASED);
        EXPECT_EQ(panel->ValueEdit(c.edit)->text(), QString::fromLatin1(c.text)) << c.slider;
        EXPECT_TRUE((engine.*c.pending)()) << c.slider;
    }
}

TEST_F(ImageAdjustTest, TheRequestReachesThePicture)
{
    Drag(1005, -255);
    // Brightness -255 must drive the picture's value of 100 down to 0 at the checked byte.
    ASSERT_EQ(engine.ApplyPendingAdjustments(), 1);
    CImageManager::DisplayAccess display = engine.LockDisplay();
    ASSERT_NE(display.image, nullptr);
    EXPECT_EQ(display.image->GetRow(10)[3 * 10], 0);
}

TEST_F(ImageAdjustTest, UnknownSliderIdsChangeNothing)
{
    const std::vector<QString> before = Texts();
    // 4242 names no slider, so the panel must leave every text and the engine alone.
    ASSERT_TRUE(PostMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_RELEASED, 4242, 0));
    Pump();
    EXPECT_EQ(Texts(), before);
    EXPECT_FALSE(engine.IsBrightnessPending());
}

TEST_F(ImageAdjustTest, ApplyAndDefaultLeaveNeutralSlidersAndTexts)
{
    // The neutral values: brightness 0, gamma 1.00, contrast 0, saturation 0 and sharpen 0.0.
    const std::vector<QString> neutral {"0", "1.00", "0", "0", "0.0"};
    EXPECT_EQ(Texts(), neutral);
    for (int button : {CImageAdjustDlg::IDC_APPLY, CImageAdjustDlg::IDC_DEFAULT}) {
        Drag(1005, 90);
        Drag(1006, 150);
        Drag(1014, 12);
        // Cleared after the drags, so only the calls made by the button are compared.
        journal.entries.clear();
        panel->findChild<CSkinButton*>(QString::number(button))->click();
        EXPECT_EQ(Texts(), neutral) << button;
        // Gamma's neutral slider position is 100, which the edit shows as 1.00.
        EXPECT_EQ(panel->Slider(1006)->GetPos(), 100);
        EXPECT_FALSE(engine.IsBrightnessPending());
        EXPECT_EQ(journal.entries, (std::vector<std::string> {"scroll sizes", "repaint"}));
    }
}

TEST_F(ImageAdjustTest, ApplyKeepsTheAdjustedPictureAndDefaultBringsBackTheCommittedOne)
{
    Drag(1005, 50);
    ASSERT_EQ(engine.ApplyPendingAdjustments(), 1);
    panel->OnApply();
    auto pixel = [this] {
        CImageManager::DisplayAccess display = engine.LockDisplay();
        return display.image ? int(display.image->GetRow(5)[15]) : -1;
    };
    const int committed = pixel();
    // Brightness +50 on the value of 100 must raise the pixel.
    EXPECT_GT(committed, 100);
    // Further adjustments start from the committed picture; Default drops them.
    Drag(1005, -100);
    ASSERT_EQ(engine.ApplyPendingAdjustments(), 1);
    EXPECT_LT(pixel(), committed);
    panel->OnDefault();
    // Default drops the later darkening and brings back the pixel committed by Apply.
    EXPECT_EQ(pixel(), committed);
}

TEST_F(ImageAdjustTest, LevelsAndExtendDofRunTheirTools)
{
    int levels = 0;
    int dof = 0;
    // The runners stand in for the tools, so the test only counts one call per click.
    panel->SetLevelsRunner([&] { ++levels; });
    panel->SetExtendDofRunner([&] { ++dof; });
    panel->findChild<CSkinButton*>(QString::number(CImageAdjustDlg::IDC_LEVELS))->click();
    panel->findChild<CSkinButton*>(QString::number(CImageAdjustDlg::IDC_EXTEND_DOF))->click();
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(dof, 1);
}

} // namespace
} // namespace imaging_test
