// The label panel: the checks, the caption and the colour reach the engine and the view;
// clearing for a new picture keeps the colour; the saved copy carries the stamps.
#include "ImagingFixture.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "imaging/ImageLabelDlg.h"

#include <QLabel>

namespace imaging_test {
namespace {

// Each test gets a fresh label panel on the fixture's engine and services, whose colour chooser
// records the colour it was offered and returns whatever `answer` holds at the moment of the call.
class ImageLabelTest : public ImagingTest
{
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        panel = std::make_unique<CImageLabelDlg>(engine, services);
        // The chooser takes the place of the colour dialog. An empty optional, which is `answer`'s
        // default, acts as a cancelled dialog.
        panel->SetColorChooser([this](const QColor& initial) -> std::optional<QColor> {
            // Each opening appends the starting colour, so offered.size() counts the openings and
            // offered[0] is the colour the panel began with.
            offered.push_back(initial);
            return answer;
        });
    }

    std::unique_ptr<CImageLabelDlg> panel;
    std::vector<QColor> offered;
    std::optional<QColor> answer;
};

TEST_F(ImageLabelTest, ChecksAndCaptionReachTheEngineAndRepaintTheView)
{
    Click(panel->DateCheck());
    EXPECT_EQ(engine.GetShowDate(), 1);
    EXPECT_EQ(panel->GetDateOn(), 1);
    Click(panel->TimeCheck());
    EXPECT_EQ(engine.GetShowTime(), 1);
    panel->CaptionEdit()->setText(QStringLiteral("Sample 7"));
    EXPECT_EQ(engine.GetCaption(), "Sample 7");
    // Three actions give three repaints: each check and the caption change ask the recording view
    // to repaint once, in that order.
    EXPECT_EQ(journal.entries, (std::vector<std::string> {"repaint", "repaint", "repaint"}));

    // A second click turns the box back over, and the engine's flag follows it back to 0.
    Click(panel->DateCheck());
    EXPECT_EQ(engine.GetShowDate(), 0);
}

TEST_F(ImageLabelTest, ClearLabelClearsChecksAndCaptionButKeepsTheColour)
{
    // Set before the swatch click, so the chooser accepts this colour and the panel takes it.
    answer = QColor(0, 200, 30);
    panel->OnClick(panel->Swatch()->geometry().center());
    Click(panel->DateCheck());
    Click(panel->TimeCheck());
    panel->CaptionEdit()->setText(QStringLiteral("x"));

    // ClearLabel empties the checks, the panel's flags and the caption on both the panel and the
    // engine, but the stamp colour chosen above stays on both sides.
    panel->ClearLabel();
    EXPECT_EQ(panel->DateCheck()->GetCheck(), 0);
    EXPECT_EQ(panel->TimeCheck()->GetCheck(), 0);
    EXPECT_EQ(panel->GetDateOn(), 0);
    EXPECT_EQ(panel->GetTimeOn(), 0);
    EXPECT_TRUE(panel->CaptionEdit()->text().isEmpty());
    EXPECT_EQ(engine.GetCaption(), "");
    EXPECT_EQ(panel->GetStampColor(), SkinBitmap::Rgb(0, 200, 30));
    EXPECT_EQ(engine.GetStampColor(), SkinBitmap::Rgb(0, 200, 30));
}

TEST_F(ImageLabelTest, OnlyAClickOnTheSwatchOpensTheColourDialog)
{
    // A point off the swatch must not reach the chooser at all.
    panel->OnClick(QPoint(2, 2));
    EXPECT_TRUE(offered.empty());

    // Cancelled: nothing changes.
    panel->OnClick(panel->Swatch()->geometry().center());
    ASSERT_EQ(offered.size(), 1u);
    // A fresh panel offers pure red. The engine holds the same colour as COLORREF(255), with red
    // in the low byte.
    EXPECT_EQ(offered[0], QColor(255, 0, 0));
    EXPECT_EQ(engine.GetStampColor(), COLORREF(255));

    answer = QColor(10, 20, 250);
    // A real mouse press, rather than a direct OnClick call, must also open the chooser and apply
    // the answer.
    Press(panel.get(), panel->Swatch()->geometry().center());
    EXPECT_EQ(engine.GetStampColor(), SkinBitmap::Rgb(10, 20, 250));
    // The off-screen grab shows the swatch's centre in the chosen colour, so the swatch is redrawn
    // after a choice.
    const QImage shot = panel->grab().toImage();
    EXPECT_EQ(shot.pixelColor(panel->Swatch()->geometry().center()), QColor(10, 20, 250));
}

TEST_F(ImageLabelTest, TheSavedCopyCarriesTheStamps)
{
    // A 320x240 all-black picture, so any strongly green pixel in the saved copy can only come
    // from the stamps.
    ASSERT_TRUE(WritePicture(File("plain.png"), 320, 240, 0, 0, 0));
    ASSERT_EQ(engine.LoadImage(File("plain.png").c_str(), 1), 1);
    answer = QColor(0, 255, 0);
    panel->OnClick(panel->Swatch()->geometry().center());
    panel->CaptionEdit()->setText(QStringLiteral("CELLS"));
    Click(panel->DateCheck());

    // The save button is found by its object name, the decimal control id. Clicking it reaches the
    // recording tool bar, which notes "save copy" and writes stamped_bak.png through the engine.
    panel->findChild<CSkinButton*>(QString::number(CImageLabelDlg::IDC_SAVE))->click();
    ASSERT_EQ(journal.entries.back(), "save copy");
    CxImage copy;
    ASSERT_TRUE(copy.Load(File("stamped_bak.png")));
    // Counts pixels whose green byte is above 128 while blue and red stay below 64.
    int green = 0;
    for (int y = 0; y < int(copy.GetHeight()); ++y)
        for (int x = 0; x < int(copy.GetWidth()); ++x) {
            // Each pixel is read as three bytes in blue, green, red order, the layout WritePicture
            // fills.
            const std::uint8_t* p = copy.GetRow(y) + 3 * x;
            green += p[1] > 128 && p[0] < 64 && p[2] < 64;
        }
    // The black picture gained green text and nothing else.
    EXPECT_GT(green, 20);
}

} // namespace
} // namespace imaging_test
