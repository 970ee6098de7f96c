// The white-balance wizard.
#include "camera/WhiteBalanceWizardDlg.h"

#include "camera/ManagerReads.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

using Machine = camera::WhiteBalanceMachine;

// Fixed size of the wizard; the control rectangles in BuildControls are laid out inside these 400
// by 204 pixels, with the OK button ending at x 380 and y 185.
constexpr QSize kWizardSize {400, 204};
constexpr camera::ButtonSkin kOkSkin {683, 684, 686, 685};

// Maps the machine's text choice to a string resource; the return after the switch gives the intro
// text for a value outside the listed enumerators instead of leaving the function without a
// result.
UINT TextId(Machine::Text text)
{
    switch (text) {
    case Machine::Text::Intro:
        return IDS_WB_INTRO;
    case Machine::Text::Light:
        return IDS_WB_LIGHT;
    case Machine::Text::Blank:
        return IDS_WB_BLANK;
    case Machine::Text::Done:
        return IDS_WB_DONE;
    case Machine::Text::Overexposed:
        return IDS_WB_OVEREXPOSED;
    case Machine::Text::Manual:
        return IDS_WB_MANUAL;
    }
    return IDS_WB_INTRO;
}

// Maps a button caption to its string resource in the same way; a value outside the enumerators
// falls back to the Cancel caption.
UINT CaptionId(Machine::Caption caption)
{
    switch (caption) {
    case Machine::Caption::Cancel:
        return IDS_WB_CANCEL;
    case Machine::Caption::Initialize:
        return IDS_WB_INITIALIZE;
    case Machine::Caption::Next:
        return IDS_WB_NEXT;
    case Machine::Caption::GetWhiteBalance:
        return IDS_WB_GET;
    case Machine::Caption::Finish:
        return IDS_WB_FINISH;
    case Machine::Caption::Retry:
        return IDS_WB_RETRY;
    case Machine::Caption::SetExposureManually:
        return IDS_WB_SET_EXPOSURE;
    }
    return IDS_WB_CANCEL;
}

} // namespace

CWhiteBalanceWizardDlg::CWhiteBalanceWizardDlg(Services& services, HWND owner, QWidget* parent)
    : QDialog(parent)
    , services_(services)
    , owner_(owner)
    , controls_(this)
    , background_(SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp")))
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadString(IDS_WB_WIZARD_TITLE));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(kWizardSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(9);
    setFont(face);
    BuildControls();

    // In a WM_COMMAND the high word is the notification and the low word is the control id. Only
    // BN_CLICKED (0) from OK or Cancel reaches a handler. For example, wParam 0x00000002 gives
    // notification 0 and id 2, which calls OnCancel; everything else returns 0 untouched.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        if ((wParam & 0xFFFF) == IDC_OK)
            OnOK();
        else if ((wParam & 0xFFFF) == IDC_CANCEL)
            OnCancel();
        return 0;
    });
    // Until this first Show the label and both buttons hold the empty strings that BuildControls
    // gave them.
    Show();
}

void CWhiteBalanceWizardDlg::BuildControls()
{
    // Positions are in dialog pixels: the text fills the upper part, and a bottom row at y 166
    // holds Cancel on the left and the wider OK on the right.
    const camera::PanelControls& c = controls_;
    QLabel* text = c.Label(IDC_TEXT, QString(), {20, 18, 360, 120});
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.Button(IDC_OK, QString(), {200, 166, 180, 19}, ButtonBehaviour::PushButton, kOkSkin);
    c.Button(IDC_CANCEL, QString(), {20, 166, 69, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
}

// The control found by id is cast without a check, so id must be one of the buttons made in
// BuildControls.
CSkinButton& CWhiteBalanceWizardDlg::Button(int id) const
{
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

QString CWhiteBalanceWizardDlg::Text() const
{
    return static_cast<QLabel*>(controls_.Find(IDC_TEXT))->text();
}

void CWhiteBalanceWizardDlg::Show()
{
    const Machine::View view = machine_.GetView();
    // Each call rereads the whole view, so after any machine step the text, both captions and the
    // Cancel button's visibility all match the current state.
    static_cast<QLabel*>(controls_.Find(IDC_TEXT))->setText(LoadString(TextId(view.text)));
    Button(IDC_OK).setText(LoadString(CaptionId(view.ok)));
    Button(IDC_CANCEL).setText(LoadString(CaptionId(view.cancel)));
    Button(IDC_CANCEL).setVisible(view.cancelShown);
    update();
}

bool CWhiteBalanceWizardDlg::CameraRuns() const
{
    // When the camera is stopped, a modal message box tells the operator, and false makes Act skip
    // every camera call and leave the machine unchanged.
    if (camera::IsRunning(camera::ReadRecord()))
        return true;
    AfxMessageBox(IDS_WB_CAMERA_STOPPED, MB_OK);
    return false;
}

void CWhiteBalanceWizardDlg::Act(Machine::Action action)
{
    switch (action) {
    case Machine::Action::None:
        break;
    case Machine::Action::Initialize:
        // Returning before Show keeps the current view, so the operator can press the same button
        // again once the camera runs.
        if (!CameraRuns())
            return;
        // Order matters: defaults first, then auto exposure on and its lock released, then the
        // camera panels reload to show the new values, and only after that does the machine
        // advance.
        VlxCameraParameterDefault(0);
        VlxCameraSetAeState(1);
        VlxCameraSetAELock(0);
        services_.CapturePage().ReloadCameraPanels();
        machine_.Initialized();
        break;
    case Machine::Action::Balance:
        if (!CameraRuns())
            return;
        // Only a return value of 1 from the auto white balance call counts as success; any other
        // value is passed to the machine as false.
        machine_.Balanced(VlxCameraSetAWBState(1) == 1);
        break;
    case Machine::Action::Close:
        // Close posts the notice and returns before Show, so the window stays exactly as it is
        // until the owner deletes it.
        PostMessage(owner_, WM_WBWIZARD_CLOSED, 0, 0);
        return;
    }
    Show();
}

// ---------------------------------------------------------------- handlers

void CWhiteBalanceWizardDlg::OnOK()
{
    // OK, Cancel and the close box each ask the machine which action the current state calls for
    // and run it through Act.
    Act(machine_.Ok());
}

void CWhiteBalanceWizardDlg::OnCancel()
{
    Act(machine_.Cancel());
}

void CWhiteBalanceWizardDlg::OnClose()
{
    Act(machine_.CloseBox());
}

void CWhiteBalanceWizardDlg::closeEvent(QCloseEvent* event)
{
    // The owner ends the window; it must stay until then.
    event->ignore();
    // The close box then goes through the machine like any button, so whether it ends the wizard
    // depends on the machine's state.
    OnClose();
}

void CWhiteBalanceWizardDlg::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Escape are accepted here so they go to the wizard's own handlers; every
    // other key gets QDialog's default handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        OnOK();
        return;
    case Qt::Key_Escape:
        event->accept();
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CWhiteBalanceWizardDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent is set in the constructor, so every pixel must be painted here; when the
    // bitmap did not load, a flat skin colour is used.
    if (background_.isNull())
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
    else
        painter.drawImage(rect(), background_);
}
