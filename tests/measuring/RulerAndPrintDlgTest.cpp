// The ruler properties and the print layout on the real engine: the attributes written at
// once (also when a colour is cancelled) and kept in the settings file; the print list's
// enable rules, the percent, the modes, the full list and the close.
#include "MeasuringFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinNumberEdit.h"
#include "measuring/PrintLayoutDlg.h"
#include "measuring/RulerPropDlg.h"
#include "picture/RulerAttribute.h"
#include "resources/MessageIds.h"

#include <QCheckBox>

namespace measuring_test {
namespace {

// Records what is posted to it and ignores the view calls, so the print command sent to the view
// can be checked as a WM_COMMAND.
class RecordingView final : public RecordingParent, public IHarrowbyView
{
public:
    QWidget* GetWidget() override { return this; }
    void UpdateScrollSizes() override { }
    void Repaint() override { }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
};

// ---------------------------------------------------------------- ruler

using RulerPropTest = MeasuringTest;

TEST_F(RulerPropTest, EveryChangeIsWrittenAtOnceAndTheOverlayRedraws)
{
    // A starting block with non-default values, so each later check shows which fields a change
    // touched and which it left alone.
    RulerAttribute start;
    start.TransparentBK = 0;
    start.pen.color = 0x0000FF;
    start.brush.color = 0x00FF00;
    start.pen.style = PS_DASH;
    start.brush.style = BS_SOLID;
    start.major = 77;
    engine_->SetRulerAttribute(&start);

    CRulerPropDlg dialog(*engine_, services_, &frame_);
    EXPECT_FALSE(dialog.TransparentCheck()->isChecked());
    // Counts every WM_OVERLAY_REDRAW recorded so far after pumping events. The count is
    // cumulative, which is why the expected values climb 0, 1, 2, 4, 6.
    auto redraws = [this] {
        Pump();
        return overlay_.Only(WM_OVERLAY_REDRAW).size();
    };

    // Outside both swatches nothing happens.
    EXPECT_FALSE(dialog.OnDoubleClick(QPoint(2, 2)));
    EXPECT_EQ(redraws(), 0u);

    // A cancelled colour keeps the colour, yet the block is written and the overlay told.
    dialog.SetColorChooser([](const QColor&) { return std::nullopt; });
    EXPECT_TRUE(dialog.OnDoubleClick(dialog.RulerSwatch().center()));
    EXPECT_EQ(redraws(), 1u);
    RulerAttribute now;
    engine_->GetRulerAttribute(&now);
    EXPECT_EQ(now.pen.color, 0x0000FFu);

    QColor offered;
    dialog.SetColorChooser([&](const QColor& initial) -> std::optional<QColor> {
        offered = initial;
        return QColor(10, 20, 30);
    });
    EXPECT_TRUE(dialog.OnDoubleClick(dialog.BackgroundSwatch().center()));
    // COLORREF holds red in the low byte, so the brush colour 0x00FF00 is offered as pure green.
    // The chosen (10, 20, 30) is stored as 0x1E140A: 0x1E is blue 30, 0x14 green 20 and 0x0A red
    // 10.
    EXPECT_EQ(offered, QColor(0, 255, 0));
    engine_->GetRulerAttribute(&now);
    EXPECT_EQ(now.brush.color, 0x1E140Au) << "COLORREF order: blue, green, red";
    EXPECT_EQ(now.major, 77) << "the rest of the block travels unchanged";
    EXPECT_EQ(redraws(), 2u);

    // The check starts unticked from TransparentBK 0, so one click writes 1.
    dialog.TransparentCheck()->click();
    engine_->GetRulerAttribute(&now);
    EXPECT_EQ(now.TransparentBK, 1);

    // Default: transparent, a black one-pixel solid pen, no brush over 0xFEFFFF.
    dialog.OnDefault();
    engine_->GetRulerAttribute(&now);
    EXPECT_EQ(now.TransparentBK, 1);
    EXPECT_EQ(now.pen.style, PS_SOLID);
    EXPECT_EQ(now.pen.width, 1);
    EXPECT_EQ(now.pen.color, 0u);
    EXPECT_EQ(now.brush.style, BS_NULL);
    EXPECT_EQ(now.brush.color, 0xFEFFFFu);
    EXPECT_EQ(now.brush.hatch, 5u);
    EXPECT_EQ(now.major, 77);
    EXPECT_TRUE(dialog.TransparentCheck()->isChecked());
    EXPECT_EQ(redraws(), 4u);

    // Closing undoes nothing; the swatches show the colours.
    dialog.SetColorChooser([](const QColor&) { return QColor(200, 0, 0); });
    dialog.OnDoubleClick(dialog.RulerSwatch().center());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(dialog.RulerSwatch().center())), QColor(200, 0, 0));
    dialog.reject();
    engine_->GetRulerAttribute(&now);
    // Red 200 is 0xC8 in the low byte, so the pen colour reads 0x0000C8 after the dialog is
    // rejected.
    EXPECT_EQ(now.pen.color, 0x0000C8u);
    EXPECT_EQ(redraws(), 6u) << "the last colour, then the close";

    // The three kept values go through the settings file and back.
    const std::string ini = folder_.File("MeasureAttribute.ini");
    ASSERT_TRUE(picture::WriteRulerAttributeFile(ini, now));
    RulerAttribute read;
    // read starts with TransparentBK 0, so a matching 1 can only have come from the file. Only
    // this field and the two colours are compared.
    read.TransparentBK = 0;
    picture::ReadRulerAttributeFile(ini, read);
    EXPECT_EQ(read.TransparentBK, now.TransparentBK);
    EXPECT_EQ(read.pen.color, now.pen.color);
    EXPECT_EQ(read.brush.color, now.brush.color);
}

TEST_F(RulerPropTest, TheRunnerShowsTheDialogOverTheMainWindow)
{
    CRulerPropRunner runner(*engine_, services_);
    QWidget* parent = nullptr;
    // The prepare hook sees the dialog before its modal loop runs. The queued reject fires once
    // that loop starts, so DoModal returns without user input, and the captured parent shows the
    // dialog sits over frame_.
    runner.SetPrepare([&](CRulerPropDlg& dialog) {
        parent = dialog.parentWidget();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ruler Properties"));
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
    });
    runner.DoModal();
    EXPECT_EQ(parent, &frame_);
}

// ---------------------------------------------------------------- print layout

class PrintLayoutTest : public MeasuringTest
{
protected:
    // Five pictures of 120, 160, 200, 240 and 280 by 90 pixels are saved. The picture view is
    // bound before the dialog is built, so its print command reaches view_.
    void SetUp() override
    {
        MeasuringTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            CxImage picture = picture_test::RandomColourPicture(120 + 40 * i, 90, std::uint32_t(i));
            ASSERT_TRUE(picture.Save(Picture(i), ImageFormat::Bmp));
        }
        services_.BindPictureView(&view_);
        dialog_ = std::make_unique<CPrintLayoutDlg>(*engine_, services_, &frame_);
    }
    void TearDown() override
    {
        dialog_.reset();
        MeasuringTest::TearDown();
    }
    std::string Picture(int i) const { return folder_.File("print" + std::to_string(i) + ".bmp"); }
    int Count() const { return int(engine_->GetPrintSettings().images.size()); }
    bool Enabled(int id) const { return dialog_->Button(id)->isEnabled(); }

    RecordingView view_;
    std::unique_ptr<CPrintLayoutDlg> dialog_;
};

TEST_F(PrintLayoutTest, ControlsFollowThePictureCountAndAFifthIsRefused)
{
    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    // Before each check, n pictures are on the list. Date, Full, Print and Close All are enabled
    // when the list is not empty, Load only below four pictures, and Exit always.
    for (int n = 0; n <= 4; ++n) {
        if (n > 0)
            dialog_->AddImage(QString::fromStdString(Picture(n - 1)));
        ASSERT_EQ(Count(), n);
        EXPECT_EQ(Enabled(CPrintLayoutDlg::IDC_DATE), n > 0) << n;
        EXPECT_EQ(Enabled(CPrintLayoutDlg::IDC_FULL), n > 0) << n;
        EXPECT_EQ(Enabled(CPrintLayoutDlg::IDC_PRINT), n > 0) << n;
        EXPECT_EQ(Enabled(CPrintLayoutDlg::IDC_CLOSE_ALL), n > 0) << n;
        EXPECT_EQ(Enabled(CPrintLayoutDlg::IDC_LOAD), n < 4) << n;
        EXPECT_TRUE(Enabled(CPrintLayoutDlg::IDC_EXIT));
    }
    EXPECT_TRUE(dialog_->Button(CPrintLayoutDlg::IDC_FULL)->GetCheck());
    EXPECT_TRUE(dialog_->Button(CPrintLayoutDlg::IDC_DATE)->GetCheck());
    EXPECT_FALSE(dialog_->PercentEdit()->isEnabled()) << "the percent only in Fixed Multiple";
    EXPECT_TRUE(shown.empty());

    // A fifth picture is refused with one message and the count stays 4.
    dialog_->AddImage(QString::fromStdString(Picture(4)));
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(shown, std::vector<QString> {QStringLiteral("Print images are full!")});

    // A file that cannot be loaded is left out silently.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_CLOSE_ALL));
    EXPECT_EQ(Count(), 0);
    // A file that cannot be loaded adds nothing and shows no message, so the message count stays
    // 1.
    dialog_->AddImage(QString::fromStdString(folder_.File("missing.bmp")));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Enabled(CPrintLayoutDlg::IDC_PRINT));
}

TEST_F(PrintLayoutTest, PercentModesCaptionsPrintAndExit)
{
    dialog_->show();
    // At 280 by 90 the picture fits its cell at 100 percent.
    dialog_->AddImage(QString::fromStdString(Picture(4))); // 280 x 90, fits at 100
    dialog_->grab();
    EXPECT_EQ(engine_->GetPrintSettings().images[0].percent, 100);

    // In Full the greyed percent shows the stored 100, and Esc or Enter store nothing,
    // whatever the field holds.
    CSkinNumberEdit* percent = dialog_->PercentEdit();
    EXPECT_FALSE(percent->isEnabled());
    EXPECT_EQ(percent->text(), QStringLiteral("100"));
    percent->setText(QStringLiteral("1"));
    // In Full, neither Esc in the field nor Return elsewhere stores the typed 1; the field shows
    // the stored 100 again.
    SendKey(percent, Qt::Key_Escape);
    SendKey(dialog_->Button(CPrintLayoutDlg::IDC_FULL), Qt::Key_Return);
    EXPECT_EQ(engine_->GetPrintSettings().fixedPercent, 100);
    EXPECT_EQ(percent->text(), QStringLiteral("100"));

    // Fixed Multiple sets fitMode to 1 and enables the percent field. Esc there stores the typed
    // 40 and applies it, without closing the dialog.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_FIXED));
    dialog_->grab();
    EXPECT_EQ(engine_->GetPrintSettings().fitMode, 1);
    EXPECT_EQ(engine_->GetPrintSettings().images[0].percent, 100);
    EXPECT_TRUE(percent->isEnabled());
    EXPECT_EQ(percent->text(), QStringLiteral("100"));
    percent->setText(QStringLiteral("40"));
    SendKey(percent, Qt::Key_Escape);
    dialog_->grab();
    EXPECT_EQ(engine_->GetPrintSettings().images[0].percent, 40);
    EXPECT_TRUE(dialog_->isVisible()) << "Esc does not close the layout";

    // An emptied field stores nothing and shows the stored percent again; a typed one is
    // stored when the focus leaves the field, as with Enter.
    percent->setText(QString());
    SendKey(percent, Qt::Key_Return);
    EXPECT_EQ(engine_->GetPrintSettings().fixedPercent, 40);
    EXPECT_EQ(percent->text(), QStringLiteral("40"));
    percent->setText(QStringLiteral("150"));
    SendMessage(dialog_->GetSafeHwnd(), WM_KILLFOCUS, CPrintLayoutDlg::IDC_PERCENT, 0);
    dialog_->grab();
    EXPECT_EQ(engine_->GetPrintSettings().images[0].percent, 150);

    // Back in Full, the picture is fitted at 100 again, while the greyed field keeps the stored
    // 150.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_FULL));
    dialog_->grab();
    EXPECT_EQ(engine_->GetPrintSettings().fitMode, 0);
    EXPECT_EQ(engine_->GetPrintSettings().images[0].percent, 100);
    EXPECT_EQ(percent->text(), QStringLiteral("150")) << "greyed, the stored percent";

    // Captions change the flags only.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_DATE));
    Click(dialog_->Button(CPrintLayoutDlg::IDC_BORDER));
    EXPECT_EQ(engine_->GetPrintSettings().showDate, 0);
    EXPECT_EQ(engine_->GetPrintSettings().showBorder, 0);
    EXPECT_EQ(engine_->GetPrintSettings().showFileName, 1);
    EXPECT_EQ(engine_->GetPrintSettings().relayoutPending, 0);

    // Print is the picture view's print command.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_PRINT));
    EXPECT_EQ(view_.Only(WM_COMMAND),
        (std::vector<RecordedMessage> {{WM_COMMAND, CPrintLayoutDlg::ID_FILE_PRINT, 0}}));

    // Exit empties the list and tells the frame.
    Click(dialog_->Button(CPrintLayoutDlg::IDC_EXIT));
    Pump();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(
        frame_.Only(WM_PRINT_CLOSED), (std::vector<RecordedMessage> {{WM_PRINT_CLOSED, 0, 0}}));
    EXPECT_EQ(engine_->GetPrintSettings().fixedPercent, 100);
}

TEST_F(PrintLayoutTest, LoadStartsInTheBrowseFolderAndAddsThePicture)
{
    std::string askedFolder = "unset";
    // The chooser receives the starting folder, which is empty because no folder panel is bound,
    // and hands back a picture path. When a later chooser returns false, nothing is added.
    dialog_->SetFileChooser([&](std::string& path, const std::string& folder) {
        askedFolder = folder;
        path = Picture(1);
        return true;
    });
    Click(dialog_->Button(CPrintLayoutDlg::IDC_LOAD));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(askedFolder, "") << "the folder panel's path (none bound here)";
    dialog_->SetFileChooser([](std::string&, const std::string&) { return false; });
    Click(dialog_->Button(CPrintLayoutDlg::IDC_LOAD));
    EXPECT_EQ(Count(), 1);
}

} // namespace
} // namespace measuring_test
