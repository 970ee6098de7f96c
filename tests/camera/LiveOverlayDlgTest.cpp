// The live overlay against the simulated camera manager, the real picture engine and the
// real measurement library: its scroll ranges by layout, repaints by mouse mode, scrolling
// in step with the live picture and the picture view, white graphics that show and take
// clicks over the live picture, and a drawing cache that live frames leave alone.
#include "camera/LiveOverlayDlg.h"
#include "PanelFakes.h"
#include "camera/LiveDrawingSurface.h"
#include "camera/LiveVideoDlg.h"

#include "picture/RulerAttribute.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture view that measures and hit-tests the ruler as the program's view does, and
// logs the rest.
class MeasuringView final : public QAbstractScrollArea, public IHarrowbyView
{
public:
    MeasuringView(CImageManager& engine, IHarrowbyDoc& document, CallLog& log)
        : engine_(engine)
        , document_(document)
        , log_(log)
    {
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            bar->setRange(0, 100000);
        resize(400, 300);
    }
    QWidget* GetWidget() override { return this; }
    void UpdateScrollSizes() override { log_.push_back("view.UpdateScrollSizes"); }
    void Repaint() override { }
    void SetScrollOffset(Qt::Orientation axis, int offset) override
    {
        log_.push_back(std::string("view.scroll ") + (axis == Qt::Horizontal ? "h " : "v ")
            + std::to_string(offset));
        (axis == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())->setValue(offset);
    }
    void OnLButtonDown(Qt::MouseButtons, QPoint p) override
    {
        log_.push_back("view.down");
        if (Measuring())
            engine_.MeasureLButtonDown(this, p);
    }
    void OnMouseMove(Qt::MouseButtons, QPoint p) override
    {
        if (Measuring())
            engine_.MeasureMouseMove(this, p);
    }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint p) override
    {
        if (engine_.HitTestRuler(this, p.x(), p.y()))
            log_.push_back("view.ruler");
        else if (Measuring())
            engine_.MeasureLButtonDblClk(this, p);
    }
    void OnLButtonUp(Qt::MouseButtons, QPoint p) override
    {
        if (Measuring())
            engine_.MeasureLButtonUp(this, p);
    }

private:
    bool Measuring() const { return document_.GetToolMode() == IHarrowbyDoc::kToolMeasure; }
    CImageManager& engine_;
    IHarrowbyDoc& document_;
    CallLog& log_;
};

class LiveOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override { VlxSimReset({"colour", false, true, {}}); }
    void TearDown() override
    {
        overlay.reset();
        live.reset();
        services.BindPictureView(nullptr);
        VlxSimReset({"none", false, true, {}});
    }

    // Both live windows on the same rectangle, whose client area (less the scroll bars)
    // is `client`; the overlay stacked over the live window, as the frame places them.
    void Make(QSize client)
    {
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        overlay = std::make_unique<CLiveOverlayDlg>(engine, services, *live, &host);
        const QSize bars(live->ScrollBar(Qt::Vertical)->sizeHint().width(),
            live->ScrollBar(Qt::Horizontal)->sizeHint().height());
        host.resize(client + bars + QSize(40, 40));
        for (QWidget* window : {static_cast<QWidget*>(live.get()), overlay->GetWidget()})
            window->setGeometry(QRect(QPoint(0, 0), client + bars));
        overlay->raise();
        host.show();
        Pump();
    }
    void Start(int preview = 0)
    {
        ASSERT_EQ(VlxCameraInit(preview, live->GetDrawTarget(), live->GetHandle(), 1), 1);
    }
    // Measurements on the live picture: the measuring object, drawn on the overlay, over a
    // blank picture of the running camera's size (as the main camera panel opens one).
    void OpenMeasuringCanvas()
    {
        view = std::make_unique<MeasuringView>(engine, fakes.document, fakes.log);
        services.BindPictureView(view.get());
        engine.CreateMeasure(view.get());
        engine.SetMeasureWnd(0);
        int width = 0, height = 0;
        ASSERT_EQ(VlxCameraGetImageSize(&width, &height), 1);
        QImage blank(width, height, QImage::Format_RGB888);
        blank.fill(Qt::black);
        const QString path = folder.filePath("canvas.png");
        ASSERT_TRUE(blank.save(path));
        ASSERT_NE(engine.LoadImage(path.toStdString().c_str(), 0), 0);
    }
    std::uint64_t RendersAfterPaint()
    {
        Pump();
        return overlay->RenderCount();
    }

    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    QTemporaryDir folder;
    QWidget host;
    std::unique_ptr<MeasuringView> view;
    std::unique_ptr<CLiveVideoDlg> live;
    std::unique_ptr<CLiveOverlayDlg> overlay;
};

TEST_F(LiveOverlayTest, ScrollRangesFromTheShownRectangleAreNotRoundedButFromTheImageAre)
{
    Make({800, 600});
    Start(); // 2048 x 1536
    OpenMeasuringCanvas();
    live->ZoomActual();
    overlay->ZoomActual();
    RECT crop {0, 0, 1366, 768};
    ASSERT_EQ(VlxCameraCropImage(&crop), 1);
    live->ZoomIn();
    overlay->ZoomIn(); // 1 -> 1.5, from the shown rectangle
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 1.5f);
    EXPECT_EQ(overlay->ContentSize(), QSize(2049, 1152));
    EXPECT_EQ(live->GetDrawingChild()->width(), 2048);

    // The camera's image, which is the cropped area, rounded as the live picture is.
    overlay->LayoutFromImageSize();
    EXPECT_EQ(overlay->ContentSize(), QSize(2048, 1152));
    int horizontal = 0, vertical = 0;
    overlay->GetScrollFlags(&horizontal, &vertical);
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(vertical, 1);
    // The picture engine measures at the live picture's zoom.
    EXPECT_FLOAT_EQ(engine.GetZoom(), live->GetZoom());
}

TEST_F(LiveOverlayTest, ZoomsOnlyWhileTheCameraRunsAndFitsLikeTheLiveWindow)
{
    Make({1024, 768});
    const std::uint64_t before = RendersAfterPaint();
    overlay->ZoomIn();
    overlay->ZoomFit();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 1.0f);
    EXPECT_GT(RendersAfterPaint(), before) << "a stopped camera still repaints";

    Start();
    live->ZoomFit();
    overlay->ZoomFit();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(overlay->GetZoom(), live->GetZoom());
    overlay->ZoomOut();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 0.25f);
}

TEST_F(LiveOverlayTest, RepaintsAfterMouseInputByTheTableOfMouseModes)
{
    Make({400, 300});
    struct Case
    {
        int mode;
        bool down, dblclk, up, move;
    };
    const std::vector<Case> cases {
        {IHarrowbyDoc::kToolPan, true, false, false, false},
        {IHarrowbyDoc::kToolCrop, true, true, false, false},
        {IHarrowbyDoc::kToolMeasure, true, true, true, false},
    };
    const QPoint at(50, 60);
    for (const Case& c : cases) {
        fakes.document.toolMode = c.mode;
        auto redraws = [&](auto&& input) {
            const std::uint64_t before = RendersAfterPaint();
            input();
            return RendersAfterPaint() > before;
        };
        EXPECT_EQ(redraws([&] { overlay->OnLButtonDown(Qt::LeftButton, at); }), c.down) << c.mode;
        EXPECT_EQ(redraws([&] { overlay->OnLButtonDblClk(Qt::LeftButton, at); }), c.dblclk)
            << c.mode;
        EXPECT_EQ(redraws([&] { overlay->OnLButtonUp(Qt::NoButton, at); }), c.up) << c.mode;
        EXPECT_EQ(redraws([&] { overlay->OnMouseMove(Qt::NoButton, at); }), c.move) << c.mode;
    }
    // The moves still reach the picture view, which then updates its scroll sizes.
    EXPECT_EQ(fakes.Only("view.UpdateScrollSizes").size(), cases.size());
}

TEST_F(LiveOverlayTest, ScrollsTheLivePictureAndThePictureViewInStep)
{
    Make({400, 300});
    Start(2); // 680 x 510
    OpenMeasuringCanvas();
    live->ZoomActual();
    overlay->ZoomActual();
    const int x = live->GetDrawingChild()->x();
    const int y = live->GetDrawingChild()->y();

    overlay->OnScroll(Qt::Horizontal, camera::ScrollAction::Track, 3);
    EXPECT_EQ(overlay->ScrollOffset(), QPoint(30, 0));
    EXPECT_EQ(live->Axis(Qt::Horizontal).Position(), 3);
    EXPECT_EQ(live->GetDrawingChild()->x(), x - 30);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 30);

    // Through the overlay's own bars, as the user scrolls.
    overlay->ScrollBar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderToMaximum);
    const int last = overlay->Axis(Qt::Vertical).LastPosition();
    ASSERT_GT(last, 0);
    EXPECT_EQ(overlay->ScrollOffset().y(), 10 * last);
    EXPECT_EQ(live->GetDrawingChild()->y(), y - 10 * live->Axis(Qt::Vertical).Position());
    EXPECT_EQ(view->verticalScrollBar()->value(), 10 * last);
    overlay->ScrollBar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(overlay->ScrollOffset().x(), 0);
    EXPECT_EQ(live->GetDrawingChild()->x(), x);
    EXPECT_TRUE(fakes.InOrder(
        {"view.scroll h 30", "view.scroll v " + std::to_string(10 * last), "view.scroll h 0"}));

    // Every layout starts the offsets again from 0.
    overlay->LayoutFromImageSize();
    EXPECT_EQ(overlay->ScrollOffset(), QPoint(0, 0));
}

TEST_F(LiveOverlayTest, AWhiteRulerShowsOverTheLivePictureAndTakesTheDoubleClick)
{
    Make({400, 300});
    Start(2); // 680 x 510
    OpenMeasuringCanvas();
    live->ZoomFit();
    overlay->ZoomFit();
    // From the defaults: a settings file another run left may hold any look.
    RulerAttribute ruler;
    ruler.pen.color = 0xFFFFFF; // pure white: the colour a colour key would have let through
    engine.SetRulerAttribute(&ruler);
    engine.SetRulerVisible(1);
    ASSERT_GE(VlxSimPumpFrames(2), 2);
    PostMessage(overlay->GetHandle(), WM_OVERLAY_REDRAW, 0, 0);
    Pump();

    const QImage picture = live->grab().toImage();

    const QImage shown = Screenshot(&host, "camera", "live_overlay_white_ruler");
    // The row with the most pure-white pixels is the ruler's horizontal line.
    auto whiteIn = [](const QImage& image, int row, int width) {
        int count = 0;
        for (int x = 0; x < width; ++x)
            count += image.pixel(x, row) == qRgb(255, 255, 255) ? 1 : 0;
        return count;
    };
    const QSize client = overlay->ClientRect().size();
    int rulerRow = 0;
    for (int row = 0; row < client.height(); ++row)
        if (whiteIn(shown, row, client.width()) > whiteIn(shown, rulerRow, client.width()))
            rulerRow = row;
    const int pictureWidth = live->GetDrawingChild()->width();
    EXPECT_GE(whiteIn(shown, rulerRow, client.width()), pictureWidth * 9 / 10);
    EXPECT_LT(whiteIn(picture, rulerRow, client.width()), pictureWidth / 2)
        << "the white comes from the overlay, not from the picture beneath";

    // A point on the white line belongs to the overlay, and its double click reaches the
    // ruler's hit test.
    const QPoint onLine(client.width() / 2 + 40, rulerRow);
    EXPECT_EQ(host.childAt(onLine), overlay->Canvas());
    DoubleClick(overlay->Canvas(), onLine);
    EXPECT_TRUE(fakes.Has("view.ruler"));
}

TEST_F(LiveOverlayTest, AMeasurementDrawnOnTheOverlayIsCachedUntilItChanges)
{
    Make({400, 300});
    Start(2);
    OpenMeasuringCanvas();
    live->ZoomFit();
    overlay->ZoomFit();
    fakes.document.toolMode = IHarrowbyDoc::kToolMeasure;
    ASSERT_TRUE(engine.SelectLineTool());
    Pump();

    Press(overlay->Canvas(), {100, 100});
    Release(overlay->Canvas(), {100, 100});
    // A move repaints nothing by the mouse-mode table; the line following the mouse is
    // the measurement library's own change, and that is drawn.
    const std::uint64_t beforeMove = RendersAfterPaint();
    Move(overlay->Canvas(), {250, 180}, Qt::NoButton);
    const std::uint64_t afterMove = RendersAfterPaint();
    EXPECT_GT(afterMove, beforeMove);
    Press(overlay->Canvas(), {250, 180});
    Release(overlay->Canvas(), {250, 180});
    EXPECT_GT(RendersAfterPaint(), afterMove);
    const QImage drawn = Screenshot(&host, "camera", "live_overlay_measurement");
    // The library draws its units in red: some now stand over the live picture.
    int red = 0;
    for (int x = 100; x <= 250; ++x)
        for (int y = 95; y <= 185; ++y) {
            const QColor c = drawn.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    EXPECT_GT(red, 50);

    // Live frames repaint the picture beneath; the overlay only copies its drawing.
    const std::uint64_t settled = RendersAfterPaint();
    ASSERT_GE(VlxSimPumpFrames(5), 5);
    Pump();
    EXPECT_EQ(overlay->RenderCount(), settled);
    // What does change it is drawn again: the ruler's look, announced by its dialog, and
    // measurements cleared by a panel through the picture engine.
    PostMessage(overlay->GetHandle(), WM_OVERLAY_REDRAW, 0, 0);
    EXPECT_EQ(RendersAfterPaint(), settled + 1);
    engine.ClearAllMeasurements();
    EXPECT_EQ(RendersAfterPaint(), settled + 2);
}

TEST_F(LiveOverlayTest, FullScreenBringsTheOverlayZoomBackInStepWithTheLiveWindow)
{
    Make({600, 400});
    Start();
    live->ZoomActual();
    overlay->ZoomActual();
    live->ToggleFullScreen();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), live->GetZoom());
    EXPECT_LT(overlay->GetZoom(), 1.0f);

    // The frame resizes both windows when it leaves full screen.
    live->ToggleFullScreen();
    live->ZoomIn();
    const QSize size = overlay->size() + QSize(200, 100);
    live->resize(size);
    overlay->resize(size);
    EXPECT_FLOAT_EQ(overlay->GetZoom(), live->GetZoom());
}

TEST_F(LiveOverlayTest, BindsItselfAndLetsGoOnlyOfItsOwnRole)
{
    Make({200, 150});
    EXPECT_EQ(&services.LiveOverlay(), static_cast<ILiveOverlayDlg*>(overlay.get()));
    EXPECT_NE(services.LiveOverlay().GetHandle(), 0u);
    overlay.reset();
    EXPECT_EQ(services.LiveOverlay().GetWidget(), nullptr);
}

} // namespace
