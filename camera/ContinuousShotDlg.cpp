// The continuous-shooting dialog.
#include "camera/ContinuousShotDlg.h"

#include "camera/PanelControls.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinNumberEdit.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>

namespace {

// The dialog's fixed size; resizeEvent builds the rounded mask from the actual width and height.
constexpr QSize kSize {236, 128};

} // namespace

CContinuousShotDlg::CContinuousShotDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(IDD));
    setFixedSize(kSize);
    // When the file fails to load the image stays null and paintEvent draws only the title strip.
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    const camera::PanelControls c(this);
    c.Label(IDC_TITLE, LoadString(IDS_CONTINUOUS_SHOOTING), {10, 2, 200, 16});
    c.Label(1147, QStringLiteral("Interval Time:"), {10, 26, 100, 16});
    int x = 16;
    // The three unit captions sit 62 pixels apart above the time entry, at x 16, 78 and 140.
    for (auto [id, text] : {std::pair {1198, "M"}, {1199, "S"}, {1200, "mS"}}) {
        c.Label(id, QString::fromLatin1(text), {x, 44, 30, 14});
        x += 62;
    }
    time_ = new CTimeSpanEdit(this);
    time_->setObjectName(QString::number(IDC_TIME_PLACE));
    time_->Create(this, {10, 58, 216, 30}, IDC_TIME_PLACE, 319, 320);
    time_->SetEditBitmaps(319, 318);
    time_->SetUpButtonBitmaps(317, 314, 316, 315);
    time_->SetDownButtonBitmaps(313, 310, 312, 311);
    time_->SetConfirmButtonBitmaps(320, 320, 320, 320);
    // From 1 ms up to kMaxIntervalMs, 3600000 ms, which is 60 minutes.
    time_->SetRange(1, kMaxIntervalMs);

    c.Label(1003, QStringLiteral("Frame"), {10, 98, 40, 16});
    frames_ = new CSkinNumberEdit(this);
    frames_->SetDlgCtrlID(IDC_FRAMES);
    frames_->setObjectName(QString::number(IDC_FRAMES));
    frames_->setGeometry(52, 96, 60, 19);
    frames_->SetBitmaps(294, 295);
    frames_->SetDigitsOnly(true);
    frames_->SetRange(camera::kMinSequenceFrames, camera::kMaxSequenceFrames);
    c.Label(1143, QStringLiteral("Nums"), {116, 98, 40, 16});
    c.Button(IDOK, QStringLiteral("OK"), {160, 96, 66, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);

    // A click of OK arrives as WM_COMMAND with BN_CLICKED in the high word of wParam and the
    // control id in the low word; every other command is ignored and answered with 0.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED && int(wParam & 0xFFFF) == IDOK)
            accept();
        return 0;
    });

    // Only the capture configuration is kept, and it is written back whole on OK, so its fields
    // other than the interval and the frame count go back as they were read.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    config_ = record.captureConfig;
    LoadValues();
}

void CContinuousShotDlg::LoadValues()
{
    // A negative stored interval shows as 0 rather than wrapping round to a huge unsigned value.
    time_->SetValue(UINT(std::max(config_.intervalMs, 0)));
    // Shown as stored, even outside what typing may enter.
    const QSignalBlocker quiet(frames_);
    frames_->setText(QString::number(config_.frameCount));
}

void CContinuousShotDlg::accept()
{
    // Nothing comes back for a field the rules reject, such as an empty one or a count outside the
    // allowed range.
    const std::optional<int> frames = camera::SequenceFramesOfField(frames_->text().toStdString());
    if (!frames) {
        // An emptied field would otherwise store the edit's "no value" as the count.
        frames_->setText(QString::number(camera::RestoredSequenceFrames(config_.frameCount)));
        // Focus and selection go back to the field, so the next keystrokes replace the restored
        // count.
        frames_->setFocus(Qt::OtherFocusReason);
        frames_->selectAll();
        return;
    }
    // Both numbers enter config_ only after the count has passed, so a rejected OK leaves config_
    // exactly as it was when the dialog opened.
    config_.intervalMs = std::int32_t(time_->GetValue());
    config_.frameCount = *frames;
    // The manager is written before the dialog closes, so by the time the caller reads Config() it
    // already holds what was stored.
    VlxCameraSetCameraCaptureConfig(&config_);
    QDialog::accept();
}

void CContinuousShotDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter is OK wherever the focus is; Escape cancels (the dialog's own handling).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter takes the same path as the OK button, so a bad count keeps the dialog open here
        // too.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CContinuousShotDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath outline;
    // The corner radii are 9 pixels across and 7.5 down, and the mask is rebuilt on every resize
    // so it always matches the current size.
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 9, 7.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CContinuousShotDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    // A near-white strip 20 pixels high runs over the top of the background, behind the title
    // label at y 2.
    painter.fillRect(QRect(0, 0, width(), 20), QColor(250, 250, 250));
}

void CContinuousShotDlg::mousePressEvent(QMouseEvent* event)
{
    // The whole client area drags the dialog, as its caption would.
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CContinuousShotDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}
