// The live tool bar.
#include "camera/LiveToolBarDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

// One table row per button: its control id, its tooltip string and four bitmaps in the order that
// SetBitmaps takes them. `toggle` makes the button a check box instead of a push button.
struct ButtonEntry
{
    int id;
    UINT tooltip;
    UINT normal;
    UINT pressed;
    UINT hover;
    UINT disabled;
    bool toggle;
};

// The visible column from the top, then the two hidden flips.
constexpr ButtonEntry kButtons[CLiveToolBarDlg::kButtonCount] = {
    {CLiveToolBarDlg::IDC_FLIP_H, IDS_TIP_FLIP_HORIZONTAL, 594, 591, 593, 592, true},
    {CLiveToolBarDlg::IDC_FLIP_V, IDS_TIP_FLIP_VERTICAL, 587, 588, 590, 589, true},
    {CLiveToolBarDlg::IDC_ZOOM_IN, IDS_TIP_ZOOM_IN, 247, 244, 246, 245, false},
    {CLiveToolBarDlg::IDC_ZOOM_OUT, IDS_TIP_ZOOM_OUT, 251, 248, 250, 249, false},
    {CLiveToolBarDlg::IDC_ZOOM_ACTUAL, IDS_TIP_ZOOM_ACTUAL, 255, 252, 254, 253, false},
    {CLiveToolBarDlg::IDC_ZOOM_FIT, IDS_TIP_ZOOM_FIT, 259, 256, 258, 257, false},
    {CLiveToolBarDlg::IDC_FULL_SCREEN, IDS_TIP_FULL_SCREEN, 611, 612, 614, 613, false},
    {CLiveToolBarDlg::IDC_CROP, IDS_TIP_CROP, 263, 260, 262, 261, false},
    {CLiveToolBarDlg::IDC_RESTORE, IDS_TIP_RESTORE, 366, 363, 365, 364, false},
    {CLiveToolBarDlg::IDC_COMPARISON, IDS_TIP_COMPARISON, 601, 598, 600, 599, true},
    {CLiveToolBarDlg::IDC_BLACK_GROUND, IDS_TIP_BLACK_GROUND, 619, 620, 622, 621, true},
    {CLiveToolBarDlg::IDC_FLIP_H_ANY, IDS_TIP_FLIP_HORIZONTAL, 594, 591, 593, 592, false},
    {CLiveToolBarDlg::IDC_FLIP_V_ANY, IDS_TIP_FLIP_VERTICAL, 587, 588, 590, 589, false},
};

} // namespace

// The buttons are built in table order, so buttons_[i] is table row i. They must all exist before
// Button, the two hide calls and EnableByCamera run.
CLiveToolBarDlg::CLiveToolBarDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    // paintEvent covers the whole rectangle with the image or a fill, so Qt need not erase the
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    background_ = SkinBitmap::LoadFile(QStringLiteral("tool_bg.bmp"));

    zoomText_ = new QLabel(this);
    zoomText_->setObjectName(QString::number(IDC_ZOOM_TEXT));
    zoomText_->setAlignment(Qt::AlignCenter);
    QPalette palette = zoomText_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    zoomText_->setPalette(palette);

    // The first eleven rows are the visible column that resizeEvent positions. Rows 11 and 12 are
    // the hidden flips, which are never moved.
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonEntry& entry = kButtons[i];
        auto* button = new CSkinButton(
            this, entry.toggle ? ButtonBehaviour::CheckBox : ButtonBehaviour::PushButton);
        button->SetDlgCtrlID(entry.id);
        button->setObjectName(QString::number(entry.id));
        button->resize(kButtonSize, kButtonSize);
        button->SetBitmaps(entry.normal, entry.pressed, entry.hover, entry.disabled, 0, 0, 0, 0, 4);
        button->SetTooltipText(LoadString(entry.tooltip));
        buttons_[std::size_t(i)] = button;
    }
    Button(IDC_FLIP_H_ANY).hide();
    Button(IDC_FLIP_V_ANY).hide();

    // Clicks arrive as WM_COMMAND messages and go to OnCommand, which dispatches by control id.
    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
    services_.BindLiveToolBar(this);
    EnableByCamera();
}

CLiveToolBarDlg::~CLiveToolBarDlg()
{
    // The binding is cleared only while it still points at this bar, so a bar bound later is left
    // in place.
    if (&services_.LiveToolBar() == static_cast<ILiveToolBarDlg*>(this))
        services_.BindLiveToolBar(nullptr);
}

// A linear search by control id. An unknown id returns the first button, the horizontal flip, and
// does not fail.
CSkinButton& CLiveToolBarDlg::Button(int id)
{
    for (CSkinButton* button : buttons_)
        if (button->GetDlgCtrlID() == id)
            return *button;
    return *buttons_.front();
}

QString CLiveToolBarDlg::ZoomText() const
{
    return zoomText_->text();
}

bool CLiveToolBarDlg::CameraRunning()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.stopped == 0;
}

// ---------------------------------------------------------------- the bar's operations

void CLiveToolBarDlg::ShowZoomPercent(float zoom)
{
    // For example, zoom 1.25 gives "125.0%". snprintf truncates anything past 31 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", double(zoom) * 100.0);
    zoomText_->setText(QString::fromLatin1(text));
    update();
}

void CLiveToolBarDlg::EnableByCamera()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // A model code of -1 means there is no camera, and then all 13 buttons are disabled, the
    // hidden ones included.
    const bool camera = record.modelCode != -1;
    for (CSkinButton* button : buttons_)
        button->setEnabled(camera);
}

void CLiveToolBarDlg::UpdateFlipChecks()
{
    // With the camera stopped, both flip buttons are shown unchecked, whatever the camera last
    // reported.
    BOOL horizontal = 0;
    BOOL vertical = 0;
    if (CameraRunning()) {
        CameraCurParameter current;
        VlxCameraGetCurParameter(&current);
        horizontal = current.flipH != 0;
        vertical = current.flipV != 0;
    }
    Button(IDC_FLIP_H).SetCheck(horizontal);
    Button(IDC_FLIP_V).SetCheck(vertical);
}

// The engine takes the live window's zoom before the picture view recomputes its scroll sizes, so
// the sizes follow the new zoom.
void CLiveToolBarDlg::SyncViewZoom()
{
    engine_.SetZoom(services_.LiveVideo().GetZoom());
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

// ---------------------------------------------------------------- zoom

void CLiveToolBarDlg::ApplyZoom(Zoom zoom)
{
    // With the camera stopped, nothing zooms, but the label and the view are still synced to the
    // live window's current zoom.
    if (CameraRunning()) {
        ILiveVideoDlg& live = services_.LiveVideo();
        ILiveOverlayDlg& overlay = services_.LiveOverlay();
        switch (zoom) {
        case Zoom::In:
            live.ZoomIn();
            overlay.ZoomIn();
            break;
        case Zoom::Out:
            live.ZoomOut();
            overlay.ZoomOut();
            break;
        case Zoom::Actual:
            live.ZoomActual();
            overlay.ZoomActual();
            break;
        case Zoom::Fit:
            live.ZoomFit();
            overlay.ZoomFit();
            break;
        }
        // In comparison mode, Fit fits the pane on its own terms. Every other zoom copies the live
        // window's zoom, which is read after that window has changed it.
        if (services_.MainFrame().IsComparisonMode()) {
            IImagePaneDlg& pane = services_.ComparisonPane();
            if (zoom == Zoom::Fit)
                pane.ZoomToFit();
            else
                pane.SetZoom(live.GetZoom());
        }
    }
    // Read again from the live window, so the label shows the zoom that resulted, not the one
    // requested.
    ShowZoomPercent(services_.LiveVideo().GetZoom());
    SyncViewZoom();
}

void CLiveToolBarDlg::OnZoomIn()
{
    ApplyZoom(Zoom::In);
}

void CLiveToolBarDlg::OnZoomOut()
{
    ApplyZoom(Zoom::Out);
}

void CLiveToolBarDlg::OnZoomActual()
{
    ApplyZoom(Zoom::Actual);
}

void CLiveToolBarDlg::OnZoomFit()
{
    ApplyZoom(Zoom::Fit);
}

// ---------------------------------------------------------------- the other buttons

void CLiveToolBarDlg::OnFullScreen()
{
    services_.LiveVideo().ToggleFullScreen();
    if (QWidget* frame = services_.MainFrame().GetWidget())
        frame->update();
    SyncViewZoom();
}

void CLiveToolBarDlg::OnCrop()
{
    // Crop does nothing in comparison mode or when the picture is already cropped; OnRestore
    // mirrors this.
    if (services_.MainFrame().IsComparisonMode())
        return;
    ICameraPanelDlg& panel = services_.CameraPanel();
    if (!panel.IsCropped())
        panel.CropIfRunning();
}

void CLiveToolBarDlg::OnRestore()
{
    if (services_.MainFrame().IsComparisonMode())
        return;
    ICameraPanelDlg& panel = services_.CameraPanel();
    if (panel.IsCropped())
        panel.RestoreIfRunning();
}

void CLiveToolBarDlg::OnFlipHorizontal(bool testCamera)
{
    // The visible flips test the camera here, and the hidden twins pass false to skip that test.
    // Either way, the comparison pane is flipped too, whether or not comparison mode is on.
    if (testCamera && !CameraRunning())
        return;
    services_.CameraPanel().ToggleFlipH();
    services_.ComparisonPane().FlipHorizontal();
}

void CLiveToolBarDlg::OnFlipVertical(bool testCamera)
{
    if (testCamera && !CameraRunning())
        return;
    services_.CameraPanel().ToggleFlipV();
    services_.ComparisonPane().FlipVertical();
}

void CLiveToolBarDlg::OnComparison()
{
    // The frame's comparison mode follows the comparison button's check state.
    services_.MainFrame().SetComparisonMode(Button(IDC_COMPARISON).GetCheck());
}

void CLiveToolBarDlg::OnBlackGround()
{
    services_.ParamGroupPanel().ToggleBlackBackground();
}

LRESULT CLiveToolBarDlg::OnCommand(WPARAM wParam, LPARAM)
{
    // The high word carries the notification code and the low word the control id. Any
    // notification other than a click is ignored, and 0 is returned in every case.
    if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
        return 0;
    switch (int(wParam & 0xFFFF)) {
    case IDC_ZOOM_IN:
        OnZoomIn();
        break;
    case IDC_ZOOM_OUT:
        OnZoomOut();
        break;
    case IDC_ZOOM_ACTUAL:
        OnZoomActual();
        break;
    case IDC_ZOOM_FIT:
        OnZoomFit();
        break;
    case IDC_FULL_SCREEN:
        OnFullScreen();
        break;
    case IDC_CROP:
        OnCrop();
        break;
    case IDC_RESTORE:
        OnRestore();
        break;
    case IDC_FLIP_H:
        OnFlipHorizontal();
        break;
    case IDC_FLIP_V:
        OnFlipVertical();
        break;
    case IDC_FLIP_H_ANY:
        OnFlipHorizontal(false);
        break;
    case IDC_FLIP_V_ANY:
        OnFlipVertical(false);
        break;
    case IDC_COMPARISON:
        OnComparison();
        break;
    case IDC_BLACK_GROUND:
        OnBlackGround();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- layout and painting

void CLiveToolBarDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label fills a 20-pixel strip starting at 1, inside the 26-pixel top that the column
    // layout leaves free.
    zoomText_->setGeometry(1, 1, std::max(width() - 1, 0), 20);
    // The first button's height stands for all of them, since each was resized to kButtonSize.
    const camera::LiveToolColumn column
        = camera::LayoutLiveToolColumn(height(), Button(IDC_FLIP_H).height());
    // Only the eleven visible buttons are moved, so the hidden twins keep their original position.
    for (int i = 0; i < camera::kLiveToolButtons; ++i)
        buttons_[std::size_t(i)]->move(camera::kLiveToolLeft, column.tops[std::size_t(i)]);
}

void CLiveToolBarDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A background that failed to load leaves a null image, and a flat grey fill is painted in its
    // place.
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    else
        painter.fillRect(rect(), QColor(60, 60, 60));
}

void CLiveToolBarDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering gives the bar keyboard focus before the base class handles the move.
    setFocus(Qt::MouseFocusReason);
    QWidget::mouseMoveEvent(event);
}
