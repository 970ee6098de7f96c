// The counting panel on the real engine and library: counting states, class choice, names
// that survive a refresh, the library's end-of-counting notice, and the export read back.
#include "MeasuringFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "measuring/CountDlg.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace measuring_test {
namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CountDlgTest : public MeasuringTest
{
protected:
    void SetUp() override
    {
        MeasuringTest::SetUp();
        panel_ = std::make_unique<CCountDlg>(*engine_, services_);
    }
    void TearDown() override
    {
        panel_.reset();
        MeasuringTest::TearDown();
    }
    // A mark where the user clicks, delivered as the library posts its notice.
    void Mark(int x, int y)
    {
        engine_->GetMeasure()->OnLButtonDown({x, y});
        engine_->GetMeasure()->OnLButtonUp({x, y});
        Pump();
    }
    QString Cell(int id) const { return panel_->CellText(id); }

    std::unique_ptr<CCountDlg> panel_;
};

TEST_F(CountDlgTest, StartCountsByClassAndTheLibraryEndsCounting)
{
    LoadPicture();
    EXPECT_FALSE(panel_->Button(CCountDlg::IDC_EXPORT)->isEnabled());
    EXPECT_TRUE(panel_->Button(CCountDlg::IDC_START)->isEnabled());

    Click(panel_->Button(CCountDlg::IDC_START));
    EXPECT_TRUE(panel_->IsCounting());
    EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolMeasure);
    EXPECT_FALSE(panel_->Button(CCountDlg::IDC_START)->isEnabled());
    EXPECT_TRUE(panel_->Button(CCountDlg::IDC_CLASS0 + 2)->isEnabled());
    EXPECT_TRUE(panel_->Button(CCountDlg::IDC_CLASS0)->GetCheck());

    Mark(10, 10);
    Click(panel_->Button(CCountDlg::IDC_CLASS0 + 2));
    EXPECT_TRUE(panel_->Button(CCountDlg::IDC_CLASS0 + 2)->GetCheck());
    EXPECT_FALSE(panel_->Button(CCountDlg::IDC_CLASS0)->GetCheck());
    Mark(20, 20);
    Mark(30, 30);
    Mark(40, 40);
    EXPECT_EQ(Cell(CCountDlg::IDC_COUNT0), QStringLiteral("1"));
    EXPECT_EQ(Cell(CCountDlg::IDC_SHARE0), QStringLiteral("25.0%"));
    EXPECT_EQ(Cell(CCountDlg::IDC_COUNT0 + 2), QStringLiteral("3"));
    EXPECT_EQ(Cell(CCountDlg::IDC_SHARE0 + 2), QStringLiteral("75.0%"));
    EXPECT_EQ(Cell(CCountDlg::IDC_TOTAL_COUNT), QStringLiteral("4"));
    EXPECT_EQ(Cell(CCountDlg::IDC_TOTAL_SHARE), QStringLiteral("100.0%"));

    // A notice with wParam 1 keeps counting; 0 (another tool chosen) ends it.
    panel_->OnCountersChanged(1, 0);
    EXPECT_TRUE(panel_->IsCounting());
    ASSERT_TRUE(engine_->SelectLineTool());
    Pump();
    EXPECT_FALSE(panel_->IsCounting());
    EXPECT_TRUE(panel_->Button(CCountDlg::IDC_START)->isEnabled());

    // Clear all empties the grid and leaves counting.
    Click(panel_->Button(CCountDlg::IDC_START));
    Click(panel_->Button(CCountDlg::IDC_CLEAR_ALL));
    EXPECT_FALSE(panel_->IsCounting());
    EXPECT_EQ(Cell(CCountDlg::IDC_TOTAL_COUNT), QStringLiteral("0"));
    EXPECT_EQ(Cell(CCountDlg::IDC_TOTAL_SHARE), QStringLiteral("0.0%"));
}

TEST_F(CountDlgTest, TypedNamesSurviveTheRefreshAndAClassButtonRestartsCounting)
{
    LoadPicture();
    Click(panel_->Button(CCountDlg::IDC_START));
    panel_->NameEdit(1)->setText(QStringLiteral("Mitosis"));
    Mark(5, 5);
    EXPECT_EQ(panel_->NameEdit(1)->text(), QStringLiteral("Mitosis"));

    // After the tool bar's Select was unticked (pan mode, the tool as it was) a class
    // button brings measuring with the counting tool back.
    document_.mode = IHarrowbyDoc::kToolPan;
    Click(panel_->Button(CCountDlg::IDC_CLASS0 + 3));
    EXPECT_EQ(document_.mode, IHarrowbyDoc::kToolMeasure);
    EXPECT_EQ(engine_->GetCurSelItem(), 17u) << "the class counting tool";
    Mark(6, 6);
    EXPECT_EQ(Cell(CCountDlg::IDC_COUNT0 + 3), QStringLiteral("1"));

    // A name longer than the library keeps is refused while typed.
    const QString longName(80, QLatin1Char('x'));
    SendKey(panel_->NameEdit(0), Qt::Key_End);
    panel_->NameEdit(0)->setText(QString(64, QLatin1Char('y')));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QCoreApplication::sendEvent(panel_->NameEdit(0), &key);
    EXPECT_EQ(panel_->NameEdit(0)->text(), QString(64, QLatin1Char('y')));
}

TEST_F(CountDlgTest, ExportWritesTheCountsOrSaysWhyNot)
{
    LoadPicture();
    Click(panel_->Button(CCountDlg::IDC_START));
    Mark(10, 10);
    Mark(12, 12);
    panel_->NameEdit(0)->setText(QStringLiteral("A&B <cells>"));

    const std::string good = folder_.File("Result.xls");
    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });

    // Cancel writes nothing.
    panel_->SetSaveChooser([](QString&) { return false; });
    Click(panel_->Button(CCountDlg::IDC_EXPORT));
    EXPECT_FALSE(std::filesystem::exists(good));

    panel_->SetSaveChooser([&](QString& path) {
        path = QString::fromStdString(good);
        return true;
    });
    Click(panel_->Button(CCountDlg::IDC_EXPORT));
    const std::string xml = ReadText(good);
    EXPECT_NE(xml.find("A&amp;B &lt;cells&gt;"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Data ss:Type=\"Number\">2</Data>"), std::string::npos);
    EXPECT_NE(xml.find("<Cell ss:StyleID=\"Head\"><Data ss:Type=\"String\">Class</Data>"),
        std::string::npos)
        << "each header cell is bold itself";
    EXPECT_NE(xml.find("<Column ss:Width="), std::string::npos);
    EXPECT_TRUE(shown.empty());

    // A folder that does not exist cannot take the file: the user is told.
    panel_->SetSaveChooser([&](QString& path) {
        path = QString::fromStdString(folder_.File("missing/Result.xls"));
        return true;
    });
    Click(panel_->Button(CCountDlg::IDC_EXPORT));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("The counts could not be written to this file."));
}

TEST_F(CountDlgTest, WithoutAPictureStartSelectsTheDefaultTool)
{
    Click(panel_->Button(CCountDlg::IDC_START));
    EXPECT_TRUE(panel_->IsCounting());
    EXPECT_EQ(engine_->GetCurSelItem(), 0u);
    EXPECT_EQ(Cell(CCountDlg::IDC_TOTAL_COUNT), QStringLiteral("0")) << "the grid keeps its texts";
}

} // namespace
} // namespace measuring_test
