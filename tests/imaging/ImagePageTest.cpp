// The Image page: its sections at start, how expanding and collapsing keep or reset the
// scroll position, where the logo goes, the adjustment reset it receives, and calls that
// arrive after its panels are gone.
#include "ImagingFixture.h"

#include "controls/PanelHeaderDlg.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/ImageLabelDlg.h"
#include "imaging/ImagePageDlg.h"
#include "resources/MessageIds.h"

#include <QLabel>

namespace imaging_test {
namespace {

using Page = CImagePageDlg;

class ImagePageTest : public ImagingTest
{
protected:
    std::unique_ptr<Page> MakePage(int height)
    {
        auto page = std::make_unique<Page>(engine, services);
        page->resize(207, height);
        page->show(); // a hidden page hears of its size only when shown
        return page;
    }
};

TEST_F(ImagePageTest, StartsWithOnlyImageProcessingExpandedAndItsPanelsBound)
{
    auto page = MakePage(700);
    const char* titles[] = {"Image Processing", "Fluorescence", "HDR Image", "Label", "Compteurs"};
    ASSERT_EQ(page->Sections().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        CPanelHeaderDlg* section = page->Sections()[std::size_t(i)];
        EXPECT_EQ(section->IsExpanded(), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(section->GetPanelId(), i);
        EXPECT_EQ(section->findChild<QLabel*>()->text(), QString::fromLatin1(titles[i]));
        // Collapsed sections show their bar only.
        if (i > 0) {
            EXPECT_EQ(section->height(), section->GetHeaderHeight()) << i;
        }
    }
    // Stacked from (5, 22), five pixels apart.
    EXPECT_EQ(page->Sections()[0]->pos(), QPoint(5, 22));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(page->Sections()[std::size_t(i)]->y(),
            page->Sections()[std::size_t(i - 1)]->geometry().bottom() + 1 + 5);
    EXPECT_EQ(&services.ImageAdjustPanel(), static_cast<IImageAdjustDlg*>(page->AdjustPanel()));
    EXPECT_EQ(&services.ImageLabelPanel(), static_cast<IImageLabelDlg*>(page->LabelPanel()));
}

TEST_F(ImagePageTest, LogoHangsUnderShortContentAndAboveTheBottomOfATallPage)
{
    for (int height : {200, 900}) {
        auto page = MakePage(height);
        const int sectionsBottom = page->Sections().back()->geometry().bottom() + 1;
        const QRect logo = page->Logo()->geometry();
        EXPECT_EQ(logo.left(), 100 - logo.width() / 2);
        if (sectionsBottom + 80 > height) {
            EXPECT_EQ(logo.top(), sectionsBottom + 30) << height;
        } else {
            EXPECT_EQ(logo.bottom() + 1, height - 30) << height;
        }
    }
}

TEST_F(ImagePageTest, ExpandingKeepsTheScrollPositionAndShrinkingReturnsToTheTop)
{
    auto page = MakePage(300); // shorter than the expanded first section
    ASSERT_TRUE(page->Extent().scrollable);
    page->OnVScroll(1); // line down
    page->OnVScroll(1);
    ASSERT_EQ(page->ScrollPos(), 2);
    const int firstTop = page->Sections()[0]->y();

    // Content grows: the page stays where it was.
    page->Sections()[Page::kLabelSection]->SetExpanded(1);
    EXPECT_EQ(page->ScrollPos(), 2);
    EXPECT_EQ(page->Sections()[0]->y(), firstTop);

    // Content shrinks: back to the top.
    page->Sections()[0]->SetExpanded(0);
    EXPECT_EQ(page->ScrollPos(), 0);
    EXPECT_EQ(page->Sections()[0]->pos(), QPoint(5, 22));
}

TEST_F(ImagePageTest, ResetAdjustmentsPutsTheSlidersBack)
{
    auto page = MakePage(700);
    CSkinSlider* brightness = page->AdjustPanel()->Slider(1005);
    brightness->SetPos(120);
    page->AdjustPanel()->OnSliderMoved(1005);
    ASSERT_TRUE(PostMessage(page->GetHandle(), WM_RESET_ADJUSTMENTS, 0, 0));
    Pump();
    EXPECT_EQ(brightness->GetPos(), 0);
    EXPECT_EQ(page->AdjustPanel()->ValueEdit(1157)->text(), QStringLiteral("0"));
}

TEST_F(ImagePageTest, CallsAfterTheSectionsAreGoneDoNothing)
{
    auto page = MakePage(700);
    page->DeleteSectionHeaders();
    EXPECT_EQ(page->AdjustPanel(), nullptr);
    EXPECT_EQ(page->SectionPanel(Page::kAdjustSection), nullptr);
    // The camera code and the tool bar may still reach the page while the program closes.
    page->UpdatePanelStates();
    ASSERT_TRUE(PostMessage(page->GetHandle(), WM_RESET_ADJUSTMENTS, 0, 0));
    Pump();
    page->OnPanelRelayout();
    services.ImageAdjustPanel().ResetSliders(); // the stand-in again
    services.ImageLabelPanel().ClearLabel();
    EXPECT_TRUE(page->Sections().empty());
}

} // namespace
} // namespace imaging_test
