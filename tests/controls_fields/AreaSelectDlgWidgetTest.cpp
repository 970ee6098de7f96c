// The area-selection layer over a picture area, with an injected still.
#include "support/WidgetTestSupport.h"

#include "controls/AreaSelectDlg.h"
#include "controls/SkinButton.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {

const QString kAreaSelectScreens = QStringLiteral("controls_fields");

constexpr QRgb kPicture = qRgb(200, 160, 80);
constexpr QRgb kPictureDimmed = qRgb(100, 80, 40);

class AreaLayer : public ::testing::Test
{
protected:
    AreaLayer()
    {
        area.resize(640, 480);
        area.show();
        dialog = new CAreaSelectDlg(&area);
        QImage still(640, 480, QImage::Format_RGB32);
        still.fill(kPicture);
        dialog->SetSnapshot(still);
        dialog->SetBounds(QRect(20, 20, 600, 440));
        dialog->Open();
        Pump();
    }

    QRect Selection() const
    {
        QRect out;
        dialog->GetSelection(&out);
        return out;
    }

    QWidget area;
    CAreaSelectDlg* dialog; // owned by the area
};

TEST_F(AreaLayer, ClickLeavesASquareShownUndimmedWithTheButtonsBelow)
{
    EXPECT_EQ(dialog->geometry(), area.rect());
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(Selection(), QRect(260, 160, 80, 80));
    EXPECT_TRUE(dialog->OkButton()->isVisible());
    EXPECT_EQ(dialog->OkButton()->geometry(), QRect(300, 242, 39, 18));
    EXPECT_EQ(dialog->CancelButton()->geometry(), QRect(230, 242, 69, 18));

    const QImage shot = Screenshot(dialog, kAreaSelectScreens, "area_click");
    EXPECT_EQ(shot.pixel(300, 200), kPicture);
    EXPECT_EQ(shot.pixel(100, 100), kPictureDimmed);
    EXPECT_EQ(shot.pixel(200, 400), kPictureDimmed);

    // Clipped at the bounds near a corner.
    dialog->SetBounds(QRect(20, 20, 600, 440));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(Selection(), QRect(20, 20, 50, 45));
}

TEST_F(AreaLayer, TinyDragSpansTwentyFivePixelsAndTrackingMovesIt)
{
    Press(dialog, {300, 200});
    Move(dialog, {305, 203});
    Release(dialog, {305, 203});
    EXPECT_EQ(Selection(), QRect(304, 204, 21, 21));

    // Drag the selection against the right bound: it keeps its size.
    Press(dialog, {314, 214});
    Move(dialog, {700, 214});
    Release(dialog, {700, 214});
    EXPECT_EQ(Selection(), QRect(599, 204, 21, 21));
    EXPECT_TRUE(dialog->OkButton()->isVisible());
    Screenshot(dialog, kAreaSelectScreens, "area_tracked");
}

TEST_F(AreaLayer, EscapeClearsThenCancels)
{
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->Finished());
    EXPECT_FALSE(dialog->GetSelection(nullptr));
    EXPECT_FALSE(dialog->OkButton()->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->Finished());
    EXPECT_EQ(dialog->Result(), CAreaSelectDlg::IDCANCEL);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AreaLayer, EnterWithoutASelectionIsOkWithNoSelection)
{
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->Finished());
    EXPECT_EQ(dialog->Result(), CAreaSelectDlg::IDOK);
    QRect out;
    EXPECT_FALSE(dialog->GetSelection(&out));
}

TEST_F(AreaLayer, ButtonsEndTheDialog)
{
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->Result(), CAreaSelectDlg::IDCANCEL);
    EXPECT_TRUE(dialog->Finished());
}

TEST(AreaSelectDlg, ModalRunReturnsTheChoiceAndGrabsThePictureArea)
{
    // A picture area painted in one colour: the layer shows it dimmed.
    class Picture : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), QColor(kPicture));
        }
    } area;
    area.resize(320, 240);
    area.show();
    Pump();
    CAreaSelectDlg dialog(&area);
    dialog.SetBounds(QRect(0, 0, 320, 240));
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(dialog.grab().toImage().pixel(200, 200), kPictureDimmed);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), CAreaSelectDlg::IDOK);
    QRect out;
    EXPECT_TRUE(dialog.GetSelection(&out));
    EXPECT_EQ(out, QRect(0, 0, 42, 42));
}

// While the layer waits modally the rest of the window takes no user input, so a
// caller waiting in DoModal cannot be re-entered; afterwards it takes input again.
TEST(AreaSelectDlg, ModalRunIgnoresInputToTheRestOfTheWindow)
{
    QWidget window;
    window.resize(500, 300);
    QWidget area(&window);
    area.setGeometry(0, 0, 320, 240);
    QPushButton sibling(QStringLiteral("Capture"), &window);
    sibling.setGeometry(400, 10, 80, 24);
    QLineEdit field(&window);
    field.setGeometry(400, 50, 80, 24);
    int clicks = 0;
    QObject::connect(&sibling, &QPushButton::clicked, [&] { ++clicks; });
    Activate(&window);

    CAreaSelectDlg dialog(&area);
    dialog.SetBounds(QRect(0, 0, 320, 240));
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(&sibling, Qt::LeftButton);
        QTest::keyClicks(&field, "12");
        // The user closing the window: a spontaneous close that must come back refused.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QCoreApplication::instance()->notify(&window, &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_FALSE(dialog.Finished());
        QTest::keyClick(&dialog, Qt::Key_Return); // the layer itself still listens
    });
    EXPECT_EQ(dialog.DoModal(), CAreaSelectDlg::IDOK);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(field.text(), QString());

    QTest::mouseClick(&sibling, Qt::LeftButton);
    QTest::keyClicks(&field, "12");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
}

// The live window has its overlay laid over it as a sibling: the layer must still get the
// drag, the double click and the keys delivered through the window, not the overlay.
TEST(AreaSelectDlg, ASiblingLaidOverThePictureAreaTakesNoneOfTheLayersInput)
{
    QWidget window;
    window.resize(400, 300);
    QWidget area(&window);
    area.setGeometry(20, 10, 320, 240);
    QWidget overlay(&window);
    overlay.setGeometry(area.geometry());
    overlay.setFocusPolicy(Qt::ClickFocus);
    Activate(&window);

    CAreaSelectDlg dialog(&area);
    dialog.SetBounds(QRect(0, 0, 320, 240));
    QTimer::singleShot(0, &dialog, [&] {
        QWindow* handle = window.windowHandle();
        const QPoint offset = area.pos();
        QTest::mousePress(handle, Qt::LeftButton, {}, offset + QPoint(100, 80));
        QTest::mouseMove(handle, offset + QPoint(160, 140));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, offset + QPoint(160, 140));
        EXPECT_TRUE(dialog.OkButton()->isVisible());
        QTest::keyClick(handle, Qt::Key_Escape); // clears the selection, keeps the layer
        EXPECT_FALSE(dialog.GetSelection(nullptr));
        EXPECT_FALSE(dialog.Finished());
        QTest::mouseClick(handle, Qt::LeftButton, {}, offset + QPoint(100, 80));
        QTest::mouseDClick(handle, Qt::LeftButton, {}, offset + QPoint(100, 80));
        // A layer the input never reached would wait forever.
        for (int escape = 0; escape < 2 && !dialog.Finished(); ++escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), CAreaSelectDlg::IDOK);
    QRect out;
    EXPECT_TRUE(dialog.GetSelection(&out));
    EXPECT_EQ(out, QRect(60, 40, 80, 80));
    EXPECT_FALSE(overlay.hasFocus());
}

// The picture area closing under a dialog kept on the stack: the run ends as cancelled
// and the dialog stays the caller's (Qt deleting it with the area would free the stack).
TEST(AreaSelectDlg, DestroyingThePictureAreaEndsTheModalRunAsCancelled)
{
    auto area = std::make_unique<QWidget>();
    area->resize(320, 240);
    area->show();
    Pump();
    CAreaSelectDlg dialog(area.get());
    dialog.SetBounds(QRect(0, 0, 320, 240));
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(100, 100));
        area.reset();
    });
    EXPECT_EQ(dialog.DoModal(), CAreaSelectDlg::IDCANCEL);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_TRUE(dialog.Finished());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetSelection(nullptr));
}

} // namespace
