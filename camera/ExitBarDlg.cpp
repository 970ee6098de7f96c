// The full-screen exit bar.
#include "camera/ExitBarDlg.h"

#include "camera/LiveVideoDlg.h"
#include "controls/SkinButton.h"
#include "picture/ImageManager.h"
#include "platform/ui/Messages.h"
#include "services/Services.h"

#include <QMouseEvent>

namespace {

// Template 391 (53 x 26 dialog units of 8-point Arial) and its button (3, 12, 46 x 12).
constexpr QSize kBarSize {79, 42};
// The Exit button's rectangle in bar pixels.
constexpr QRect kExitRect {4, 19, 69, 19};

} // namespace

// The bar starts hidden; it is shown only when the live window places it.
CExitBarDlg::CExitBarDlg(
    CLiveVideoDlg& live, CImageManager& engine, Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , live_(live)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(kBarSize);
    exit_ = new CSkinButton(this, ButtonBehaviour::PushButton);
    exit_->SetDlgCtrlID(IDC_EXIT);
    exit_->setObjectName(QString::number(IDC_EXIT));
    exit_->setText(QStringLiteral("Exit"));
    exit_->setGeometry(kExitRect);
    exit_->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    // All command messages go through OnCommand, which reacts only to a click on Exit.
    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
    hide();
}

CExitBarDlg::~CExitBarDlg() = default;

LRESULT CExitBarDlg::OnCommand(WPARAM wParam, LPARAM)
{
    // The high word is the notification code and the low word the control id.
    if (((wParam >> 16) & 0xFFFF) == BN_CLICKED && int(wParam & 0xFFFF) == IDC_EXIT)
        OnExit();
    return 0;
}

void CExitBarDlg::OnExit()
{
    // The toggle runs first so GetZoom returns the zoom after leaving full screen; the scroll
    // sizes are then updated before the repaint that uses them.
    live_.ToggleFullScreen();
    engine_.SetZoom(live_.GetZoom());
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

// The whole background is the bar's caption: it drags the bar within the frame.
void CExitBarDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // grab_ is in the bar's own coordinates, the offset of the cursor from the bar's corner.
        dragging_ = true;
        grab_ = event->position().toPoint();
    }
    // Accepting stops the press from reaching the parent.
    event->accept();
}

void CExitBarDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(mapToParent(event->position().toPoint()) - grab_);
    event->accept();
}

void CExitBarDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the left button ends the drag; later moves no longer move the bar.
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    event->accept();
}
