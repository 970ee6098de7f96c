// The frame's tab strip and fixed splitter: their look, and a split that stays put.
#include "support/WidgetTestSupport.h"

#include "controls/FixedSplitterWnd.h"
#include "controls/SkinTabCtrl.h"

#include <QLabel>
#include <QSplitterHandle>

namespace {

const QString kFrameScreens = QStringLiteral("controls_fields");

TEST(SkinTabCtrl, PaintsTheStripAndBoldCaptionsOverItsBackground)
{
    QWidget pane;
    pane.resize(220, 40);
    auto* tabs = new CSkinTabCtrl(&pane);
    tabs->SetBitmaps(360, 361, 362);
    for (const char* caption : {"Capture", "Browse", "Image"})
        tabs->addTab(caption);
    tabs->setGeometry(4, 6, 207, 26);
    tabs->setCurrentIndex(1);
    pane.show();
    const QImage shot = Screenshot(tabs, kFrameScreens, "tabs_second");
    // Right of the three tabs only the control's own background shows.
    const QRect last = tabs->tabRect(2);
    if (last.right() + 2 < tabs->width()) {
        EXPECT_EQ(shot.pixel(tabs->width() - 1, 1), CSkinTabCtrl::kBackground);
    }

    // The picture spans three first-tab widths from one pixel left and two above; the
    // raised tab's caption is centred in a rectangle one pixel wider and three taller.
    EXPECT_EQ(CSkinTabCtrl::StripRect(QRect(0, 2, 69, 21)), QRect(-1, 0, 207, 24));
    EXPECT_EQ(CSkinTabCtrl::CaptionRect(QRect(69, 2, 69, 21), true), QRect(68, 0, 70, 24));
    EXPECT_EQ(CSkinTabCtrl::CaptionRect(QRect(69, 2, 69, 21), false), QRect(69, 2, 69, 21));

    tabs->setCurrentIndex(0);
    const QImage first = Screenshot(tabs, kFrameScreens, "tabs_first");
    EXPECT_NE(first, shot);
    // Only the raised tab reaches the top rows: there the selection decides the colour.
    auto top = [&](const QImage& image, int tab) {
        return image.pixel(tabs->tabRect(tab).center().x(), 1);
    };
    EXPECT_EQ(top(shot, 0), CSkinTabCtrl::kBackground);
    EXPECT_NE(top(shot, 1), CSkinTabCtrl::kBackground);
    EXPECT_NE(top(first, 0), CSkinTabCtrl::kBackground);
    EXPECT_EQ(top(first, 1), CSkinTabCtrl::kBackground);
}

class FixedSplit : public ::testing::Test
{
protected:
    FixedSplit()
    {
        frame.resize(400, 300);
        splitter = new CFixedSplitterWnd(Qt::Vertical, &frame);
        auto* top = new QLabel("picture", splitter);
        auto* bottom = new QLabel("thumbnails", splitter);
        for (QLabel* pane : {top, bottom}) {
            pane->setAutoFillBackground(true);
            QPalette palette = pane->palette();
            palette.setColor(QPalette::Window, Qt::white);
            pane->setPalette(palette);
        }
        splitter->SetThinGaps();
        splitter->setGeometry(frame.rect());
        splitter->setSizes({200, 94});
        frame.show();
        Pump();
    }

    QWidget frame;
    CFixedSplitterWnd* splitter;
};

TEST_F(FixedSplit, DraggingTheGapChangesNothingAndShowsTheArrow)
{
    const QList<int> before = splitter->sizes();
    QSplitterHandle* gap = splitter->handle(1);
    ASSERT_EQ(gap->contentsRect().height(), 1);
    EXPECT_EQ(gap->cursor().shape(), Qt::ArrowCursor);

    Press(gap, {100, 0});
    Move(gap, {100, -80});
    Release(gap, {100, -80});
    Pump();
    EXPECT_EQ(splitter->sizes(), before);
    EXPECT_EQ(gap->cursor().shape(), Qt::ArrowCursor);

    // The gap paints nothing of its own: the frame's background shows through it.
    constexpr QRgb kFrameBackground = qRgb(40, 90, 160);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, QColor(kFrameBackground));
    frame.setPalette(palette);
    const QImage shot = Screenshot(&frame, kFrameScreens, "splitter");
    EXPECT_EQ(shot.pixel(0, 150), CFixedSplitterWnd::kBorder);
    EXPECT_EQ(shot.pixel(1, 150), CFixedSplitterWnd::kBorder);
    const int gapRow = gap->y() + gap->contentsRect().y();
    EXPECT_EQ(shot.pixel(200, gapRow), kFrameBackground);
    EXPECT_EQ(shot.pixel(200, gapRow - 1), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(200, gapRow + 1), qRgb(255, 255, 255));
    // The panes' pixels next to the gap still take the mouse.
    EXPECT_EQ(frame.childAt(200, gapRow - 1), splitter->widget(0));
    EXPECT_EQ(frame.childAt(200, gapRow + 1), splitter->widget(1));
}

TEST_F(FixedSplit, ResizingKeepsTheGapAtOnePixel)
{
    for (const QSize size : {QSize(800, 600), QSize(300, 200)}) {
        splitter->resize(size);
        Pump();
        EXPECT_EQ(splitter->handle(1)->contentsRect().height(), 1);
        const QWidget* top = splitter->widget(0);
        const QWidget* bottom = splitter->widget(1);
        EXPECT_EQ(bottom->y() - (top->y() + top->height()), 1);
    }
}

} // namespace
