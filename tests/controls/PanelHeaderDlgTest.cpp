// The collapsible panel header: the two sizes, the page notice, clicks on the toggle and
// on the bar, and the carried panel.
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

namespace {

const QString kHeaderScreens = QStringLiteral("control_screens");

class PanelHeaderTest : public ::testing::Test
{
protected:
    PanelHeaderTest()
    {
        header = new CPanelHeaderDlg(&page);
        header->SetPanelId(7);
        header->SetTitle(QStringLiteral("Exposure Control"));
        header->move(0, 40);
    }

    // The relayout notices the page received, which arrive synchronously.
    std::vector<LPARAM> Relayouts()
    {
        std::vector<LPARAM> flags;
        for (const auto& m : std::exchange(page.messages, {})) {
            EXPECT_EQ(m.message, WM_PANEL_RELAYOUT);
            EXPECT_EQ(m.wParam, 7u);
            flags.push_back(m.lParam);
        }
        return flags;
    }

    ManualClock clock;
    RecordingParent page;
    CPanelHeaderDlg* header = nullptr;
};

TEST_F(PanelHeaderTest, ExpandsAndCollapsesAndTellsThePage)
{
    const QSize full = header->size();
    const int bar = header->GetHeaderHeight();
    ASSERT_GT(full.height(), bar);

    header->SetExpanded(1);
    EXPECT_EQ(Relayouts(), std::vector<LPARAM> {1});
    EXPECT_EQ(header->size(), full);
    EXPECT_EQ(header->GetToggleButton()->GetCheck(), 1);

    header->SetExpanded(1); // unchanged: no resize, no notice
    EXPECT_TRUE(Relayouts().empty());

    header->SetExpanded(0);
    EXPECT_EQ(Relayouts(), std::vector<LPARAM> {0});
    EXPECT_EQ(header->size(), QSize(full.width(), bar));
    EXPECT_EQ(header->pos(), QPoint(0, 40)); // resized in place
    EXPECT_EQ(header->GetToggleButton()->GetCheck(), 0);
}

TEST_F(PanelHeaderTest, FirstToggleTakesTheSizesWhicheverWayItGoes)
{
    header->resize(header->width(), 120);
    CSkinButton* toggle = header->GetToggleButton();
    // A click on the toggle expands: the current 120 becomes the expanded height.
    Press(toggle, {4, 4});
    Release(toggle, {4, 4});
    EXPECT_EQ(Relayouts(), std::vector<LPARAM> {1});
    EXPECT_EQ(header->height(), 120);

    header->resize(header->width(), 300); // the page's later resizes do not count
    Press(toggle, {4, 4});
    Release(toggle, {4, 4});
    EXPECT_EQ(header->height(), header->GetHeaderHeight());
    header->SetExpanded(1);
    EXPECT_EQ(header->height(), 120);
    EXPECT_EQ(Relayouts(), (std::vector<LPARAM> {0, 1}));
}

TEST_F(PanelHeaderTest, BarClickTogglesAfterAPauseOnlyWhileTheToggleShows)
{
    Press(header, {40, 6});
    Release(header, {40, 6});
    EXPECT_EQ(header->GetToggleButton()->GetCheck(), 1);
    clock.Advance(CPanelHeaderDlg::kBarClickDelayMs - 1);
    EXPECT_TRUE(Relayouts().empty());
    clock.Advance(1);
    EXPECT_EQ(Relayouts(), std::vector<LPARAM> {1});
    clock.Advance(1000); // once only
    EXPECT_TRUE(Relayouts().empty());

    EXPECT_EQ(header->ShowExpandButton(0), 1);
    EXPECT_FALSE(header->GetToggleButton()->isEnabled());
    Press(header, {40, 6});
    clock.Advance(1000);
    EXPECT_TRUE(Relayouts().empty());
    EXPECT_EQ(header->IsExpanded(), 1);
}

// Clicks during another click's pause are not lost: each one toggles in its turn, a
// pause after the previous toggle.
TEST_F(PanelHeaderTest, QuickBarClicksToggleOncePerClick)
{
    struct Case
    {
        const char* name;
        std::vector<UINT> clickGaps; // ms before each further click
        std::vector<LPARAM> relayouts;
    };
    const std::vector<Case> cases = {
        {"two clicks 50 ms apart", {50}, {1, 0}},
        {"three clicks in quick succession", {10, 10}, {1, 0, 1}},
        {"a click right at the end of the pause", {99}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        header->SetExpanded(0);
        Relayouts();
        Press(header, {40, 6});
        UINT elapsed = 0;
        for (UINT gap : c.clickGaps) {
            clock.Advance(gap);
            elapsed += gap;
            Press(header, {40, 6});
        }
        clock.Advance(CPanelHeaderDlg::kBarClickDelayMs - elapsed);
        for (std::size_t toggle = 0; toggle < c.relayouts.size(); ++toggle) {
            EXPECT_EQ(Relayouts(), std::vector<LPARAM> {c.relayouts[toggle]}) << toggle;
            clock.Advance(CPanelHeaderDlg::kBarClickDelayMs);
        }
        clock.Advance(1000);
        EXPECT_TRUE(Relayouts().empty());
        EXPECT_EQ(header->IsExpanded(), c.relayouts.back());
        EXPECT_EQ(header->GetToggleButton()->GetCheck(), c.relayouts.back());
    }
}

TEST_F(PanelHeaderTest, CarriedPanelSitsUnderTheBarAndKeepsItsSize)
{
    auto* panel = new QWidget(header);
    panel->resize(170, 150);
    header->SetPanel(panel);
    EXPECT_EQ(panel->geometry(), QRect(0, header->GetHeaderHeight(), 170, 150));
    header->SetExpanded(1);
    // A press the panel leaves unhandled reaches the header but does not fold it.
    Press(panel, {20, 20});
    clock.Advance(1000);
    EXPECT_EQ(header->IsExpanded(), 1);
    header->SetExpanded(0);
    EXPECT_EQ(panel->pos(), QPoint(0, header->GetHeaderHeight()));
}

TEST_F(PanelHeaderTest, ScreenshotsOfBothStates)
{
    auto* panel = new QWidget(header);
    panel->setAutoFillBackground(true);
    panel->setPalette(QPalette(QColor(236, 240, 248)));
    panel->resize(header->width(), header->height() - header->GetHeaderHeight() - 2);
    header->SetPanel(panel);
    page.show();
    header->SetExpanded(1);
    const QImage expanded = Screenshot(header, kHeaderScreens, QStringLiteral("header_expanded"));
    header->SetExpanded(0);
    const QImage collapsed = Screenshot(header, kHeaderScreens, QStringLiteral("header_collapsed"));
    EXPECT_EQ(collapsed.height(), header->GetHeaderHeight());
    EXPECT_TRUE(HasContent(collapsed));
    EXPECT_GT(expanded.height(), collapsed.height());
    // The toggle shows its checked look only while expanded.
    const QRect toggle = header->GetToggleButton()->geometry();
    EXPECT_NE(expanded.copy(toggle), collapsed.copy(toggle));
    // Probed where the two toggle bitmaps differ (the minus and the plus sign); without
    // the skin the flat face is the darker pressed one while checked.
    const QImage minus = SkinBitmap::Load(224).convertToFormat(QImage::Format_RGB32);
    const QImage plus = SkinBitmap::Load(225).convertToFormat(QImage::Format_RGB32);
    if (!minus.isNull() && !plus.isNull()) {
        const std::optional<QPoint> at = FirstDifference(minus, plus);
        ASSERT_TRUE(at);
        EXPECT_EQ(expanded.pixel(toggle.topLeft() + *at), minus.pixel(*at));
        EXPECT_EQ(collapsed.pixel(toggle.topLeft() + *at), plus.pixel(*at));
    } else {
        EXPECT_LT(qGray(expanded.pixel(toggle.center())), qGray(collapsed.pixel(toggle.center())));
    }
}

} // namespace
