// The stitching progress window.
#include "imaging/StitchProgressDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "imaging/PanelButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

// Qt::CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default
// system buttons; the close path is handled in closeEvent.
CStitchProgressDlg::CStitchProgressDlg(HWND owner, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , owner_(owner)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadString(IDS_STITCH_PROGRESS_TITLE));
    setFixedSize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    auto* label = new QLabel(LoadString(IDS_STITCH_STATE), this);
    label->setObjectName(QString::number(IDC_STATE_LABEL));
    label->setGeometry(12, 10, 40, 16);
    state_ = new QLabel(LoadString(IDS_STITCH_WAITING), this);
    state_->setObjectName(QString::number(IDC_STATE));
    state_->setGeometry(56, 10, kWidth - 68, 16);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QString::number(IDC_PROGRESS));
    bar_->setGeometry(12, 32, kWidth - 24, 16);
    // The range matches the tick counter, which runs 0..99, so the bar never reads full while the
    // job runs.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    // Centred across the window: (428 - 69) / 2 = 179 pixels from the left.
    ok_ = MakePanelButton(this, IDOK, QStringLiteral("OK"), QRect((kWidth - 69) / 2, 60, 69, 19));
    ok_->hide();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The low word of wParam is the control id and the high word the notification, so only a
        // click on OK reaches OnOK.
        if ((wParam & 0xFFFF) == IDOK && ((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnOK();
        return 0;
    });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == IDT_STITCH_PROGRESS) {
            // Steps 1, 2, … 99, then (99 + 1) % 100 = 0, so the bar restarts from empty instead of
            // stopping full.
            counter_ = (counter_ + 1) % 100;
            bar_->setValue(counter_);
        }
        return 0;
    });
}

CStitchProgressDlg::~CStitchProgressDlg()
{
    // Stops the ticks before the bar they write to is destroyed.
    KillTimer(IDT_STITCH_PROGRESS);
}

void CStitchProgressDlg::StartProgress()
{
    finished_ = false;
    counter_ = 0;
    bar_->setValue(0);
    ok_->hide();
    // One step every 500 ms, so one sweep of 100 steps takes 50 seconds.
    SetTimer(IDT_STITCH_PROGRESS, kTickMs);
}

void CStitchProgressDlg::FinishProgress()
{
    // The timer is killed first so a late tick cannot pull the full bar back down.
    KillTimer(IDT_STITCH_PROGRESS);
    finished_ = true;
    bar_->setValue(100);
    ok_->show();
}

void CStitchProgressDlg::SetStateText(const QString& text)
{
    state_->setText(text);
    update();
}

QString CStitchProgressDlg::GetStateText() const
{
    return state_->text();
}

void CStitchProgressDlg::OnOK()
{
    // Posted, not sent: the owner handles it after this event returns, so it can remove the window
    // without this call still running.
    PostMessage(owner_, WM_STITCH_CLOSED, 0, 0);
}

void CStitchProgressDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}

void CStitchProgressDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (finished_)
            OnOK();
        // Accepted also while running, so QDialog's own Enter and Escape handling never closes or
        // hides the window.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CStitchProgressDlg::closeEvent(QCloseEvent* event)
{
    // Only the owner removes the window; after the job a close is the user's OK.
    if (finished_)
        OnOK();
    // Ignored in both cases: the window only goes away when its owner removes it.
    event->ignore();
}

// Escape and other reject paths would otherwise hide the dialog through QDialog::reject; here they
// only act as OK once the job has ended.
void CStitchProgressDlg::reject()
{
    if (finished_)
        OnOK();
}
