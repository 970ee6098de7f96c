// The caption bar.
#include "app/TitleBarDlg.h"

#include "app/AboutDlg.h"
#include "app/CameraRefresh.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinMenu.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace {

CSkinButton* MakeButton(QWidget* parent, int id, const QString& caption, QRect geometry)
{
    auto* button = new CSkinButton(parent);
    button->SetDlgCtrlID(id);
    // The control ID also becomes the object name, so the button can be found by its number.
    button->setObjectName(QString::number(id));
    button->setText(caption);
    button->setGeometry(geometry);
    return button;
}

// Normal, pressed, hover and disabled, as every caption-bar button takes them.
void Skin(CSkinButton& button, UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    button.SetBitmaps(normal, pressed, hover, disabled, 0, 0, 0, 0, 4);
}

} // namespace

CTitleBarDlg::CTitleBarDlg(Services& services, QWidget* frame)
    : QWidget(frame)
    , services_(services)
    , frame_(frame)
{
    setObjectName(QStringLiteral("captionBar"));
    resize(652, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("title_bg.bmp"));

    emblem_ = new QLabel(this);
    emblem_->setObjectName(QString::number(IDC_EMBLEM));
    emblem_->setPixmap(QPixmap::fromImage(SkinBitmap::Load(IDC_EMBLEM)));
    emblem_->setGeometry(4, 1, 24, 24);
    emblem_->setAttribute(Qt::WA_TransparentForMouseEvents);

    help_ = MakeButton(this, IDC_HELP, LoadString(IDS_HELP), QRect(36, 3, 48, 20));
    Skin(*help_, 292, 290, 291, 292);
    measure_ = MakeButton(this, IDC_MEASURE, QStringLiteral("Measure"), QRect(90, 3, 64, 20));
    Skin(*measure_, 660, 661, 662, 660);

    combo_ = new CSkinComboBox(this);
    combo_->SetDlgCtrlID(IDC_CAMERA_COMBO);
    combo_->setObjectName(QString::number(IDC_CAMERA_COMBO));
    combo_->setGeometry(166, 4, 159, 19);
    combo_->SetBitmaps(624, 625, 627, 626);
    combo_->SetTextCentered(1);

    // The name field shares the combo's rectangle and starts hidden, so only the combo shows in
    // that spot.
    name_ = new CSkinEdit(this);
    name_->SetDlgCtrlID(IDC_CAMERA_NAME);
    name_->setObjectName(QString::number(IDC_CAMERA_NAME));
    name_->setGeometry(166, 4, 159, 19);
    name_->SetBitmaps(368, 367);
    name_->SetClickFocus(1, nullptr);
    name_->setReadOnly(true);
    name_->setAlignment(Qt::AlignCenter);
    name_->hide();

    // The three window buttons start at 0,0; resizeEvent moves them to the right edge.
    minimise_ = MakeButton(this, IDC_MINIMISE, {}, QRect(0, 0, 14, 14));
    Skin(*minimise_, 289, 286, 288, 287);
    maximise_ = MakeButton(this, IDC_MAXIMISE, {}, QRect(0, 0, 14, 14));
    SetMaximiseLook(true);
    close_ = MakeButton(this, IDC_CLOSE, {}, QRect(0, 0, 20, 20));
    Skin(*close_, 285, 282, 284, 283);

    helpMenu_ = new CSkinMenu(nullptr, this);
    helpMenu_->SetTextColor(SkinBitmap::Rgb(0, 0, 0));
    helpMenu_->SetBackColor(SkinBitmap::Rgb(216, 220, 227));
    helpMenu_->SetHighlightColor(SkinBitmap::Rgb(178, 183, 190));
    helpMenu_->SetHighlightTextColor(SkinBitmap::Rgb(255, 255, 255));
    helpMenu_->AppendMenu(MF_OWNERDRAW, ID_HELP_CONTENTS, LoadString(IDS_HELP));
    helpMenu_->AppendMenu(MF_OWNERDRAW, ID_APP_ABOUT, LoadString(IDS_ABOUT));

    // Button commands and combo selection changes arrive as messages, not Qt signals.
    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM w, LPARAM l) { return OnComboSelChanged(w, l); });
    // The filter watches the frame's Resize so that ToggleMaximized can refit the live windows
    // once the frame has its new size.
    if (frame_)
        frame_->installEventFilter(this);
}

CTitleBarDlg::~CTitleBarDlg() = default;

void CTitleBarDlg::SetMaximiseLook(bool maximised)
{
    // Maximised, the button offers to restore; restored, to maximise.
    if (maximised)
        Skin(*maximise_, 331, 328, 330, 329);
    else
        maximise_->SetBitmaps(356, 355, 353, 354, 0, 0, 0, 0, 0);
    maximise_->update();
}

void CTitleBarDlg::SyncMaximized(bool maximised)
{
    // An unchanged state is left alone, so the button is not re-skinned for nothing.
    if (maximised_ == maximised)
        return;
    maximised_ = maximised;
    SetMaximiseLook(maximised);
}

void CTitleBarDlg::ToggleMaximized()
{
    // In full screen the frame keeps its state; the button and a double-click do nothing.
    if (services_.MainFrame().IsFullScreen())
        return;
    // Each page is posted its relayout, so it runs from the event loop after the frame has changed
    // state.
    for (const HWND page : {services_.CapturePage().GetHandle(), services_.BrowsePage().GetHandle(),
             services_.ImagePage().GetHandle()})
        PostMessage(page, WM_PANEL_RELAYOUT, 0, 0);
    const bool maximise = !maximised_;
    SetMaximiseLook(maximise);
    maximised_ = maximise;
    if (frame_) {
        if (maximise)
            frame_->showMaximized();
        else
            frame_->showNormal();
    }
    // The live windows are refit twice: once on the next event-loop pass, and once more after the
    // frame's first Resize, through eventFilter. If no Resize comes, the flag stays set and the
    // next Resize triggers the refit.
    refitPending_ = true;
    QTimer::singleShot(0, this, [this] { RefitLiveWindows(); });
    if (frame_)
        frame_->update();
    if (QWidget* toolBar = services_.LiveToolBar().GetWidget())
        toolBar->update();
}

void CTitleBarDlg::RefitLiveWindows()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // When the camera manager's record has gainFamily 0, nothing is refit.
    if (record.gainFamily == 0)
        return;
    services_.LiveVideo().ZoomFit();
    services_.LiveVideo().LayoutFromImageSize();
    services_.LiveOverlay().ZoomFit();
    services_.LiveOverlay().LayoutFromImageSize();
    // The comparison pane and the zoom display take the live picture's zoom after its fit, so all
    // three show the same scale.
    const float zoom = services_.LiveVideo().GetZoom();
    services_.ComparisonPane().SetZoom(zoom);
    services_.LiveToolBar().ShowZoomPercent(zoom);
}

bool CTitleBarDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_ && event->type() == QEvent::Resize && refitPending_) {
        // Clearing the flag gives one extra refit per toggle; later resizes do not refit.
        refitPending_ = false;
        // After the frame has placed its windows for the new size.
        QTimer::singleShot(0, this, [this] { RefitLiveWindows(); });
    }
    return QWidget::eventFilter(watched, event);
}

void CTitleBarDlg::UpdateCameraCombo()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // The camera can be picked only while the record reports stopped; OnComboSelChanged checks
    // this again.
    combo_->setEnabled(record.stopped != 0);
}

LRESULT CTitleBarDlg::OnCommand(WPARAM wParam, LPARAM)
{
    // The low 16 bits of wParam carry the control ID.
    switch (int(wParam & 0xFFFF)) {
    case IDC_CLOSE:
        // WM_CLOSE is posted, so the frame's close runs from the event loop after this handler has
        // returned.
        if (frame_)
            PostMessage(HandleOf(frame_), WM_CLOSE, 0, 0);
        break;
    case IDC_MINIMISE:
        if (frame_)
            frame_->showMinimized();
        break;
    case IDC_MAXIMISE:
        ToggleMaximized();
        break;
    case IDC_HELP:
        OnHelpButton();
        break;
    case IDC_MEASURE:
        OnMeasureButton();
        break;
    default:
        break;
    }
    return 0;
}

void CTitleBarDlg::OnHelpButton()
{
    const QPoint corner = help_->mapToGlobal(QPoint(0, help_->height()));
    // The menu opens below the Help button's lower-left corner. Any result other than the two
    // items, such as a dismissed menu, does nothing.
    switch (helpMenu_->TrackPopupMenu(corner)) {
    case ID_HELP_CONTENTS:
        OnHelpContents();
        break;
    case ID_APP_ABOUT:
        CAboutDlg::Run(frame_);
        break;
    default:
        break;
    }
}

void CTitleBarDlg::OnHelpContents()
{
    const QString manual = GetAppDirectory() + LoadString(IDS_HELP_FILE);
    // The path lets the user open the manual by other means; the desktop's opener may
    // only find out later that no viewer takes it.
    const auto tell = [manual] {
        AfxMessageBox(LoadString(IDS_HELP_OPEN_FAILED) + QLatin1Char('\n') + manual, MB_OK);
    };
    // The failure message comes either at once, when ShellOpenFile returns false, or later through
    // the callback, when the opener fails after the call.
    if (!ShellOpenFile(manual, this, tell))
        tell();
}

void CTitleBarDlg::OnMeasureButton()
{
    QWidget* toolBar = services_.MeasureToolBar().GetWidget();
    if (!toolBar)
        return;
    // The button toggles the measuring tool bar: hidden when shown, otherwise placed and shown.
    if (toolBar->isVisible()) {
        toolBar->hide();
        return;
    }
    // The bar goes 6 pixels right of the tab view and 8 below the caption bar. With the tab view's
    // right edge at global x 300 and the bar's bottom at y 30, its corner lands at (306, 38).
    // Without a tab view, x starts from 0.
    const int right = tabView_ ? tabView_->mapToGlobal(QPoint(tabView_->width(), 0)).x() : 0;
    const int bottom = mapToGlobal(QPoint(0, height())).y();
    // A top-level tool bar takes global coordinates; a child one gets the point mapped into its
    // parent's coordinates.
    toolBar->move(toolBar->isWindow()
            ? QPoint(right + 6, bottom + 8)
            : toolBar->parentWidget()->mapFromGlobal(QPoint(right + 6, bottom + 8)));
    toolBar->show();
    toolBar->raise();
}

LRESULT CTitleBarDlg::OnComboSelChanged(WPARAM wParam, LPARAM)
{
    if (int(wParam) != IDC_CAMERA_COMBO)
        return 0;
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // A running camera is never switched; the selection is ignored.
    if (record.stopped == 0)
        return 0;
    // The combo's row index is passed as the camera's index, then the camera panels are refreshed.
    VlxChoiceCamera(combo_->currentIndex());
    RefreshCameraPanels(services_);
    return 0;
}

void CTitleBarDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // As on the skinned pages, a missing bitmap falls back to the panel-bar colour.
    if (background_.isNull())
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
    else
        painter.drawImage(rect(), background_);
}

void CTitleBarDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // For a 26-pixel bar, closeTop is (26 − 20) / 2 + 3 = 6. On a 652-pixel bar, close sits at x
    // 632, maximise at 612 and minimise at 592. The 14-pixel buttons share the close button's top.
    const int closeTop = (height() - 20) / 2 + 3;
    close_->setGeometry(width() - 20, closeTop, 20, 20);
    maximise_->setGeometry(close_->x() - 20, closeTop, 14, 14);
    minimise_->setGeometry(maximise_->x() - 20, closeTop, 14, 14);
}

void CTitleBarDlg::mousePressEvent(QMouseEvent* event)
{
    // Restored, a drag on the bar moves the frame, as a system caption would.
    if (event->button() == Qt::LeftButton && !maximised_ && frame_ && frame_->windowHandle())
        frame_->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void CTitleBarDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click acts like the maximise button, including doing nothing in full screen.
    if (event->button() == Qt::LeftButton)
        ToggleMaximized();
    QWidget::mouseDoubleClickEvent(event);
}
