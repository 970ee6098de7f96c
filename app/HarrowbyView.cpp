// The picture view.
#include "app/HarrowbyView.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinMenu.h"
#include "picture/ImageManager.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

// Delegates with default Options, so the adjustment worker starts at once with a default render.
CHarrowbyView::CHarrowbyView(CImageManager& engine, Services& services, QWidget* parent)
    : CHarrowbyView(engine, services, Options {}, parent)
{ }

CHarrowbyView::CHarrowbyView(
    CImageManager& engine, Services& services, const Options& options, QWidget* parent)
    : QAbstractScrollArea(parent)
    , engine_(engine)
    , services_(services)
{
    setFrameShape(QFrame::NoFrame);
    // The engine paints every pixel of the client area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets moves without a held button reach OnMouseMove, which the measure tool needs
    // for hovering.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    engine_.CreateMeasure(this);
    // The worker is given this view's handle below; this handler shows the current zoom percent
    // and repaints.
    OnMessage(WM_DISPLAY_UPDATED, [this](WPARAM w, LPARAM l) { return OnDisplayUpdated(w, l); });
    // The print layout's Print button.
    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        // The low word of wParam carries the command id; other commands are ignored and still
        // return 0.
        if ((w & 0xFFFF) == kIdFilePrint)
            OnFilePrint();
        return 0;
    });

    // Built once with a single item; it is only shown by a right click while the crop tool is
    // active.
    menu_ = new CSkinMenu(nullptr, this);
    menu_->SetTextColor(SkinBitmap::Rgb(0, 0, 0));
    menu_->SetBackColor(SkinBitmap::Rgb(216, 220, 227));
    menu_->SetHighlightColor(SkinBitmap::Rgb(178, 183, 190));
    menu_->SetHighlightTextColor(SkinBitmap::Rgb(255, 255, 255));
    menu_->AppendMenu(MF_STRING, ID_CROP, LoadString(IDS_MENU_CROP));

    // Tests that pass startWorker false leave the worker unstarted and drive its steps themselves;
    // the destructor stops it either way.
    worker_ = std::make_unique<AdjustWorker>(engine_, GetSafeHwnd(), options.render);
    if (options.startWorker)
        worker_->Start();
    // Sets the scroll ranges for the initial 100 by 100 content before any picture is known.
    ApplyScrollRanges();
}

CHarrowbyView::~CHarrowbyView()
{
    worker_->Stop();
}

int CHarrowbyView::ToolMode()
{
    return services_.Document().GetToolMode();
}

// ---------------------------------------------------------------- scrolling and painting

void CHarrowbyView::SetContentSize(QSize size)
{
    // Negative sizes are clamped to zero, so the ranges below never go negative.
    content_ = QSize(std::max(size.width(), 0), std::max(size.height(), 0));
    ApplyScrollRanges();
}

void CHarrowbyView::ApplyScrollRanges()
{
    const QSize client = viewport()->size();
    // The range is how far the content overflows the client: content 1200 wide in an 800 client
    // scrolls 0 to 400; content narrower than the client gives 0, no scrolling.
    horizontalScrollBar()->setRange(0, std::max(content_.width() - client.width(), 0));
    horizontalScrollBar()->setPageStep(std::max(client.width(), 1));
    // A line step is a hundredth of the client, at least 1: an 800 client steps 8, a 50 client
    // steps 1.
    horizontalScrollBar()->setSingleStep(std::max(client.width() / 100, 1));
    verticalScrollBar()->setRange(0, std::max(content_.height() - client.height(), 0));
    verticalScrollBar()->setPageStep(std::max(client.height(), 1));
    verticalScrollBar()->setSingleStep(std::max(client.height() / 100, 1));
}

void CHarrowbyView::OnUpdate()
{
    int width = 0;
    int height = 0;
    engine_.GetImageSize(&width, &height);
    const float zoom = engine_.GetZoom();
    // The zoomed size is truncated: 2000 by 1500 at zoom 0.5 gives 1000 by 750; at 0.333 a width
    // of 1001 gives 333.
    SetContentSize(QSize(int(float(width) * zoom), int(float(height) * zoom)));
}

void CHarrowbyView::UpdateScrollSizes()
{
    // Recomputes the ranges first, then shows the zoom on the browse tool bar, which OnUpdate
    // alone does not.
    OnUpdate();
    services_.BrowseToolBar().ShowZoomPercent(engine_.GetZoom());
}

void CHarrowbyView::Repaint()
{
    viewport()->update();
}

void CHarrowbyView::SetScrollOffset(Qt::Orientation axis, int offset)
{
    (axis == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())->setValue(offset);
}

LRESULT CHarrowbyView::OnDisplayUpdated(WPARAM, LPARAM)
{
    services_.BrowseToolBar().ShowZoomPercent(engine_.GetZoom());
    Repaint();
    return 0;
}

void CHarrowbyView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    engine_.DrawView(this, &painter);
}

void CHarrowbyView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the client size, so they are recomputed after the base class has
    // resized the viewport.
    ApplyScrollRanges();
}

void CHarrowbyView::scrollContentsBy(int, int)
{
    // Repaints the whole viewport instead of letting the base class shift the already drawn
    // pixels, since the engine draws every pixel.
    viewport()->update();
}

void CHarrowbyView::wheelEvent(QWheelEvent* event)
{
    // Each wheel notch scrolls one line more than the scroll area's own handling.
    verticalScrollBar()->triggerAction(event->angleDelta().y() < 0
            ? QAbstractSlider::SliderSingleStepAdd
            : QAbstractSlider::SliderSingleStepSub);
    // The base class then scrolls by its own amount as well.
    QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------- mouse

void CHarrowbyView::OnLButtonDown(Qt::MouseButtons, QPoint point)
{
    // The default branch covers the pan tool and any other mode.
    switch (ToolMode()) {
    case IHarrowbyDoc::kToolCrop:
        engine_.TrackCropRect(this, point.x(), point.y());
        // Scroll sizes are recomputed after the tracking, without updating the zoom display.
        OnUpdate();
        break;
    case IHarrowbyDoc::kToolMeasure:
        engine_.MeasureLButtonDown(this, point);
        // After each measure step the tool bar's checks are brought in line with the engine.
        services_.MeasureToolBar().SyncToolChecks();
        break;
    default:
        engine_.BeginPan(this, point.x(), point.y());
        break;
    }
}

void CHarrowbyView::OnMouseMove(Qt::MouseButtons buttons, QPoint point)
{
    if (ToolMode() == IHarrowbyDoc::kToolMeasure) {
        engine_.MeasureMouseMove(this, point);
        return;
    }
    // Without a held button nothing on the picture moves, so hovering repaints nothing.
    if (!(buttons & Qt::LeftButton))
        return;
    engine_.PanTo(this, point.x(), point.y());
    Repaint();
}

void CHarrowbyView::RunRulerProperties()
{
    services_.RulerProperties().DoModal();
}

void CHarrowbyView::OnLButtonDblClk(Qt::MouseButtons, QPoint point)
{
    switch (ToolMode()) {
    case IHarrowbyDoc::kToolCrop:
        OnCropCommand();
        break;
    case IHarrowbyDoc::kToolMeasure:
        // A double-click on a ruler opens its properties in the measure tool and in the default
        // branch; the crop tool crops instead.
        if (engine_.HitTestRuler(this, point.x(), point.y())) {
            RunRulerProperties();
        } else {
            engine_.MeasureLButtonDblClk(this, point);
            Repaint();
        }
        services_.MeasureToolBar().SyncToolChecks();
        break;
    default:
        if (engine_.HitTestRuler(this, point.x(), point.y()))
            RunRulerProperties();
        break;
    }
}

void CHarrowbyView::OnLButtonUp(Qt::MouseButtons, QPoint point)
{
    // Only the measure tool acts on a release; panning ends without a call here.
    if (ToolMode() != IHarrowbyDoc::kToolMeasure)
        return;
    engine_.MeasureLButtonUp(this, point);
    services_.MeasureToolBar().SyncToolChecks();
}

void CHarrowbyView::PrintTo(QPrinter& printer)
{
    QPainter painter(&printer);
    // An inactive painter means printing could not begin on this printer, so nothing is drawn.
    if (painter.isActive())
        engine_.DrawView(this, &painter);
}

void CHarrowbyView::OnFilePrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void CHarrowbyView::OnFilePrintDirect()
{
    // No dialog: the printer is used with its default settings.
    QPrinter printer;
    PrintTo(printer);
}

void CHarrowbyView::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(this);
    // The preview asks for pages through this signal, possibly more than once, and each time the
    // view draws them.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter* printer) { PrintTo(*printer); });
    preview.exec();
}

void CHarrowbyView::OnCropCommand()
{
    // Crops first, so the scroll sizes and the zoom shown come from the cropped picture before
    // crop mode ends and the view repaints.
    engine_.CropToSelection();
    UpdateScrollSizes();
    services_.BrowseToolBar().EndCropMode();
    services_.MeasureToolBar().SyncToolChecks();
    Repaint();
}

void CHarrowbyView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->buttons(), point);
    } else if (event->button() == Qt::RightButton && ToolMode() == IHarrowbyDoc::kToolCrop) {
        // The popup returns the chosen id; dismissing it does nothing.
        if (menu_->TrackPopupMenu(event->globalPosition().toPoint()) == ID_CROP)
            OnCropCommand();
    }
    // The base class handler runs for every button, whatever the view did with it.
    QAbstractScrollArea::mousePressEvent(event);
}

void CHarrowbyView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons(), event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CHarrowbyView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->buttons(), event->position().toPoint());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHarrowbyView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->buttons(), event->position().toPoint());
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}
