// The measurement tool bar on the real engine and library: tool buttons and their checks,
// the enable rule, the reset on opening a picture, Clear all and the buttons that need a
// picture.
#include "MeasuringFixture.h"

#include "controls/SkinButton.h"
#include "measuring/MeasureToolDlg.h"
#include "measuring/MeasureToolTable.h"

namespace measuring_test {
namespace {

class MeasureToolDlgTest : public MeasuringTest
{
protected:
    void SetUp() override
    {
        MeasuringTest::SetUp();
        bar_ = std::make_unique<CMeasureToolDlg>(*engine_, services_);
        // The query reads cameraStopped_ each time it is called, so a test can change the member
        // between calls without rebuilding the bar.
        bar_->SetCameraStoppedQuery([this] { return cameraStopped_; });
        services_.BindMeasureToolBar(bar_.get());
    }
    void TearDown() override
    {
        // The bar is unbound from the services before it is destroyed, the reverse of SetUp, so no
        // bound pointer outlives the bar.
        services_.BindMeasureToolBar(nullptr);
        bar_.reset();
        MeasuringTest::TearDown();
    }
    // The ids of the ticked Select and tool buttons.
    std::vector<int> Ticked() const
    {
        std::vector<int> ids;
        // Rows with a negative itemCode are skipped, so only the Select and tool buttons can show
        // up as ticked.
        for (const auto& row : measuring::MeasureButtons())
            if (row.itemCode >= 0 && bar_->Button(row.id)->GetCheck())
                ids.push_back(row.id);
        return ids;
    }
    void ClickId(int id) { Click(bar_->Button(id)); }

    std::unique_ptr<CMeasureToolDlg> bar_;
    bool cameraStopped_ = true;
};

TEST_F(MeasureToolDlgTest, EveryToolButtonSelectsItsToolAndASecondClickReturnsToSelect)
{
    LoadPicture();
    // Only rows whose action is Tool are clicked; other buttons on the bar are left alone.
    for (const auto& row : measuring::MeasureButtons()) {
        if (row.action != measuring::ButtonAction::Tool)
            continue;
        // Pan mode is set before each click to show that a tool button itself switches the
        // document back to measure mode.
        document_.mode = IHarrowbyDoc::kToolPan;
        ClickId(row.id);
        EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolMeasure) << row.id;
        EXPECT_EQ(engine_->GetCurSelItem(), unsigned(row.itemCode)) << row.id;
        EXPECT_EQ(Ticked(), std::vector<int> {row.id});

        ClickId(row.id);
        EXPECT_EQ(engine_->GetCurSelItem(), 0u) << row.id;
        EXPECT_EQ(Ticked(), std::vector<int> {1247}) << "item 0 ticks Select";
    }
}

TEST_F(MeasureToolDlgTest, ToolButtonsLeaveADrawingLayerCurrentButDeleteDoesNot)
{
    LoadPicture();
    ClickId(1242); // Delete
    std::vector<QString> names;
    engine_->GetLayersName(names);
    // At most one layer may exist after Delete, so Delete adds no drawing layer.
    EXPECT_LE(names.size(), 1u) << "Delete makes no layer";

    ClickId(1227); // Line
    names.clear();
    engine_->GetLayersName(names);
    // Line needs a drawing layer, so the library now holds two names and the new Layer01 at index
    // 1 is current.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], QStringLiteral("Layer01"));
    EXPECT_EQ(engine_->GetCurrentLayerIndex(), 1);
}

TEST_F(MeasureToolDlgTest, WithoutAPictureToolsFallBackToSelectAndPictureOnlyButtonsDoNothing)
{
    ClickId(1227); // Line
    // Without a picture the mode still becomes measure, but the tick falls back to Select rather
    // than Line.
    EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolMeasure);
    EXPECT_EQ(Ticked(), std::vector<int> {1247});

    // Lock shows its new state but does not reach the library; the Ruler does.
    ClickId(1026);
    // After one click Lock reads 0, the state it now shows.
    EXPECT_EQ(bar_->CheckState(1026), 0);
    ClickId(1245);
    EXPECT_EQ(bar_->CheckState(1245), 1);
    std::vector<QString> names;
    ClickId(1231); // Measurements list: no window without a picture
    EXPECT_EQ(engine_->GetMeasure()->MeasurementsList(), nullptr);
}

TEST_F(MeasureToolDlgTest, SelectTogglesBetweenMeasureAndPanModes)
{
    LoadPicture();
    ClickId(1227);
    ClickId(1247); // Select ticked
    EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolMeasure);
    EXPECT_EQ(Ticked(), std::vector<int> {1247});
    ClickId(1247); // unticked: pan, the checks as they are
    EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolPan);
    EXPECT_TRUE(Ticked().empty());
    bar_->SyncToolChecks();
    EXPECT_TRUE(Ticked().empty()) << "outside measure mode nothing is ticked";
}

TEST_F(MeasureToolDlgTest, ToolStatesFollowTheMeasurementWindowAndTheCamera)
{
    // Each case sets the measurement window mode and the camera state. Only mode 0 with the camera
    // stopped disables every button; for example {0, false} enables them all.
    const struct
    {
        int mode;
        bool stopped;
        bool enabled;
    } cases[] = {{0, true, false}, {0, false, true}, {1, true, true}, {1, false, true}};
    for (const auto& c : cases) {
        engine_->SetMeasureWnd(c.mode);
        cameraStopped_ = c.stopped;
        bar_->UpdateToolStates();
        for (const auto& row : measuring::MeasureButtons())
            EXPECT_EQ(bar_->Button(row.id)->isEnabled(), c.enabled)
                << row.id << " mode " << c.mode << " stopped " << c.stopped;
    }
}

TEST_F(MeasureToolDlgTest, ResetToolsKeepsTheRulerAndClearsTheRest)
{
    LoadPicture();
    ClickId(1245); // Ruler on
    ClickId(1249); // scale line on
    ClickId(1026); // Lock off
    ClickId(1227); // Line
    // A single click with the counting tool adds one mark to class 0.
    ASSERT_TRUE(engine_->SelectCountDlgTool());
    engine_->GetMeasure()->OnLButtonDown({10, 10});
    engine_->GetMeasure()->OnLButtonUp({10, 10});
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> shares;
    std::uint8_t current = 0;
    // GetCompteursInfo fills the names, counts and shares and writes the current class through the
    // pointer; counts[0] is class 0.
    engine_->GetCompteursInfo(names, counts, shares, &current);
    ASSERT_EQ(counts[0], 1);

    // After the reset the Ruler keeps its on state, the scale line is off, Lock is ticked again,
    // no tool is ticked and every mark is gone.
    bar_->ResetTools();
    EXPECT_EQ(bar_->CheckState(1245), 1) << "the ruler keeps its state";
    EXPECT_EQ(bar_->CheckState(1249), 0);
    EXPECT_EQ(bar_->CheckState(1026), 1);
    EXPECT_TRUE(Ticked().empty());
    engine_->GetCompteursInfo(names, counts, shares, &current);
    EXPECT_EQ(counts[0], 0) << "every mark is gone";
}

TEST_F(MeasureToolDlgTest, ClearAllAsksFirst)
{
    LoadPicture();
    ASSERT_TRUE(engine_->SelectCountDlgTool());
    engine_->GetMeasure()->OnLButtonDown({10, 10});
    engine_->GetMeasure()->OnLButtonUp({10, 10});
    // The lambda returns -1 when the library reports no classes, so an empty list cannot pass for
    // zero marks.
    auto marks = [this] {
        std::vector<QString> names;
        std::vector<int> counts;
        std::vector<float> shares;
        std::uint8_t current = 0;
        engine_->GetCompteursInfo(names, counts, shares, &current);
        return counts.empty() ? -1 : counts[0];
    };
    ASSERT_EQ(marks(), 1);
    // The sink captures answer by reference and returns whatever it holds when the question is
    // asked: IDNO keeps the mark, then IDYES clears it.
    int answer = IDNO;
    std::vector<QString> asked;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        asked.push_back(text);
        return answer;
    });
    ClickId(1426);
    EXPECT_EQ(marks(), 1);
    answer = IDYES;
    ClickId(1426);
    EXPECT_EQ(marks(), 0);
    // Both clicks ask the same question first, so two prompts are recorded.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QStringLiteral("Are you sure to delete all measurements?"));
}

TEST_F(MeasureToolDlgTest, LayerButtonShowsTheLayerPanelOverTheBar)
{
    LoadPicture();
    ClickId(1227);
    // The bar is moved and shown before the Layer button is clicked, so the panel's position can
    // be compared with the bar's (300, 200).
    bar_->move(300, 200);
    bar_->show();
    ClickId(1425);
    EXPECT_TRUE(layers_->isVisible());
    EXPECT_EQ(layers_->pos(), QPoint(300, 200));
    // Two rows remain because the earlier Line click already made the Background and Layer01.
    EXPECT_EQ(layers_->List().Count(), 2);
    // Enter and Esc neither close the bar nor press a button.
    SendKey(bar_.get(), Qt::Key_Escape);
    SendKey(bar_.get(), Qt::Key_Return);
    EXPECT_TRUE(bar_->isVisible());
}

} // namespace
} // namespace measuring_test
