// The recording settings dialog.
#include "camera/RecordConfigDlg.h"

#include "camera/PanelControls.h"
#include "camera/RecordStopRules.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/video/FfmpegEncoders.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

using camera::kRadioSkin;
using camera::kSmallButtonSkin;

namespace {

constexpr QColor kGroupColour(216, 220, 227);

CSkinComboBox* MakeCombo(QWidget* parent, int id, QRect place, const camera::ButtonSkin& skin)
{
    auto* combo = new CSkinComboBox(parent);
    combo->SetDlgCtrlID(id);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(place);
    combo->SetBitmaps(skin.normal, skin.pressed, skin.hover, skin.disabled);
    return combo;
}

void MakeGroup(QWidget* parent, int id, const QString& title, QRect place)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::number(id));
    group->setGeometry(place);
    group->setStyleSheet(QStringLiteral("QGroupBox { background: transparent; color: black; }"
                                        "QGroupBox::title { background-color: rgb(%1, %2, %3); }")
                             .arg(kGroupColour.red())
                             .arg(kGroupColour.green())
                             .arg(kGroupColour.blue()));
    group->lower();
}

} // namespace

CRecordConfigDlg::CRecordConfigDlg(QWidget* parent, const video::VideoEncoderCatalogue* catalogue)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(IDD));
    setFixedSize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));
    BuildControls();

    // Frames is index 0 and seconds index 1; OnStopUnitSelected and ShowStopRule rely on that
    // order.
    stopUnit_->clear();
    stopUnit_->addItem(LoadString(IDS_UNIT_FRAME));
    stopUnit_->addItem(LoadString(IDS_UNIT_SECONDS));
    stopUnit_->setCurrentIndex(0);

    // A null catalogue lists this machine's encoders; listed_ then fixes the entries and codes for
    // the dialog's whole life.
    listed_ = video::ListRecordableEncoders(
        catalogue != nullptr ? *catalogue : video::MachineEncoderCatalogue());
    for (const video::ListedEncoder& entry : listed_)
        codecList_->addItem(QString::fromStdString(entry.description));
    // "No Compressor" always sits at index listed_.size(), the index CodecEntryFor returns when no
    // entry matches and FourccOfEntry maps to kFourccDib.
    codecList_->addItem(QStringLiteral("No Compressor"));
    codecList_->setCurrentIndex(int(listed_.size()));
    selected_ = int(listed_.size());
    configurable_ = false;

    // Edits go to config_, a copy of the manager's capture configuration; nothing reaches the
    // manager until accept().
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    config_ = record.captureConfig;

    // Chosen by code first, index second: with stored index 2 but the stored code listed at 0,
    // entry 0 is shown.
    codecList_->setCurrentIndex(
        camera::CodecEntryFor(config_.codecIndex, config_.codecFourcc, listed_));
    // Syncs selected_ and the Config button with the entry just chosen, since setCurrentIndex here
    // sends no selection message.
    OnCodecSelected();
    // LoadStopRule sets the range before ShowStopRule writes the clamped value into the field.
    LoadStopRule();
    ShowStopRule();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The high word carries the notification and the low word the control id; only clicks are
        // handled.
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_MANUAL:
            OnManualStop();
            break;
        case IDC_AUTO:
            OnAutoStop();
            break;
        case IDOK:
            accept();
            break;
        case IDCANCEL:
            reject();
            break;
        default:
            break;
        }
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // For this message wParam is the id of the combo box whose selection changed.
        if (wParam == IDC_CODEC_LIST)
            OnCodecSelected();
        else if (wParam == IDC_STOP_UNIT)
            OnStopUnitSelected();
        return 0;
    });
}

CRecordConfigDlg::~CRecordConfigDlg() = default;

void CRecordConfigDlg::BuildControls()
{
    // Every control below gets its id as objectName, which Control() and Button() later search
    // for.
    const camera::PanelControls controls(this);
    controls.Label(IDC_TITLE, LoadString(IDS_VIDEO_COMPRESSOR_SETTINGS), {14, 2, 200, 16});
    // Hidden, but kept so the id still names a child.
    controls.Label(IDC_VIDEO_COMPRESSOR, QStringLiteral("Video Compressor"), {18, 30, 120, 16})
        ->hide();

    MakeGroup(this, IDC_CODEC_GROUP, QStringLiteral("Codec"), {10, 26, 242, 58});
    codecList_ = MakeCombo(this, IDC_CODEC_LIST, {20, 48, 150, 20}, {624, 625, 627, 626});
    // Encoders of one family share the start of their descriptions; the handler code at
    // the end tells them apart, so a long one gives way in its middle.
    codecList_->SetElideMode(Qt::ElideMiddle);
    controls.Button(IDC_CONFIG, QStringLiteral("Config"), {176, 48, 69, 19},
        ButtonBehaviour::PushButton, kSmallButtonSkin);

    MakeGroup(this, IDC_STOP_GROUP, QStringLiteral("Recording Stop"), {10, 92, 242, 84});
    CSkinButton* manual = controls.Button(
        IDC_MANUAL, QString(), {20, 114, 14, 14}, ButtonBehaviour::RadioButton, kRadioSkin);
    manual->SetGroupStart(true);
    controls.Label(IDC_MANUAL_LABEL, QStringLiteral("Manual"), {38, 113, 60, 16});
    controls.Button(
        IDC_AUTO, QString(), {120, 114, 14, 14}, ButtonBehaviour::RadioButton, kRadioSkin);
    controls.Label(IDC_AUTO_LABEL, QStringLiteral("Auto"), {138, 113, 60, 16});
    controls.Label(IDC_AUTO_STOP_LABEL, QStringLiteral("Automatic Stop"), {20, 144, 96, 16});

    stopValue_ = new CSkinNumberEdit(this);
    stopValue_->SetDlgCtrlID(IDC_STOP_VALUE);
    stopValue_->setObjectName(QString::number(IDC_STOP_VALUE));
    stopValue_->setGeometry(118, 143, 56, 19);
    stopValue_->SetBitmaps(294, 295);
    stopValue_->SetDigitsOnly(true);
    stopValue_->setAlignment(Qt::AlignCenter);
    stopUnit_ = MakeCombo(this, IDC_STOP_UNIT, {180, 143, 64, 20}, {307, 304, 306, 305});

    controls.Button(IDOK, QStringLiteral("OK"), {96, 186, 69, 19}, ButtonBehaviour::PushButton,
        kSmallButtonSkin);
    // Cancel is hidden; Escape still reaches QDialog::keyPressEvent through keyPressEvent below,
    // which rejects without storing.
    controls
        .Button(IDCANCEL, QStringLiteral("Cancel"), {176, 186, 69, 19}, ButtonBehaviour::PushButton,
            kSmallButtonSkin)
        ->hide();
}

QWidget* CRecordConfigDlg::Control(int id) const
{
    // Finds the child whose objectName is the id's decimal text; null if none, so ids must stay
    // unique among the children.
    return findChild<QWidget*>(QString::number(id));
}

CSkinButton& CRecordConfigDlg::Button(int id) const
{
    // Dereferenced without a check: the id must name a CSkinButton built in BuildControls.
    return *findChild<CSkinButton*>(QString::number(id));
}

std::int32_t CRecordConfigDlg::GetSelectedFourcc() const
{
    // The code listed with the entry: asking the catalogue again could name another
    // encoder if the machine's set changed while the dialog was open.
    return camera::FourccOfEntry(listed_, selected_);
}

void CRecordConfigDlg::OnCodecSelected()
{
    // The index shown is the entry recorded: listed_.size() means "No Compressor".
    selected_ = codecList_->currentIndex();
    // No encoder of the catalogue has a configuration dialog of its own.
    configurable_ = false;
    Button(IDC_CONFIG).setEnabled(configurable_);
    update();
}

void CRecordConfigDlg::OnStopUnitSelected()
{
    // Any index but 1, including -1 for no selection, means frames.
    config_.stopInSeconds = stopUnit_->currentIndex() == 1 ? 1 : 0;
    UpdateStopControls();
    ShowStopRule();
}

void CRecordConfigDlg::OnManualStop()
{
    // Only the flag changes; the check marks, enabled fields and range follow from it in the two
    // calls below.
    config_.manualStop = 1;
    UpdateStopControls();
    ShowStopRule();
}

void CRecordConfigDlg::OnAutoStop()
{
    config_.manualStop = 0;
    UpdateStopControls();
    ShowStopRule();
}

void CRecordConfigDlg::LoadStopRule()
{
    const bool manual = config_.manualStop != 0;
    Button(IDC_MANUAL).SetCheck(manual);
    Button(IDC_AUTO).SetCheck(!manual);
    // 1 .. 10000 in frames, 1 .. 7200 in seconds.
    stopValue_->SetRange(1, camera::MaxStopValue(config_.stopInSeconds != 0));
    // The automatic-stop label, value and unit are only editable while the stop is automatic.
    for (int id : {IDC_AUTO_STOP_LABEL, IDC_STOP_VALUE, IDC_STOP_UNIT})
        Control(id)->setEnabled(!manual);
}

void CRecordConfigDlg::UpdateStopControls()
{
    const bool manual = config_.manualStop != 0;
    for (int id : {IDC_AUTO_STOP_LABEL, IDC_STOP_VALUE, IDC_STOP_UNIT})
        Control(id)->setEnabled(!manual);
    // The unit may have changed, so the range follows it.
    stopValue_->SetRange(1, camera::MaxStopValue(config_.stopInSeconds != 0));
    Button(IDC_CONFIG).setEnabled(configurable_);
}

void CRecordConfigDlg::ShowStopRule()
{
    const bool manual = config_.manualStop != 0;
    Button(IDC_MANUAL).SetCheck(manual);
    Button(IDC_AUTO).SetCheck(!manual);
    const bool inSeconds = config_.stopInSeconds != 0;
    stopUnit_->setCurrentIndex(inSeconds ? 1 : 0);
    // Written from the stored value, clamped to the current unit: 9000 stored in frames shows as
    // 7200 once the unit is seconds, and 0 shows as 1.
    stopValue_->setText(QString::number(camera::ClampStopValue(config_.stopValue, inSeconds)));
    update();
}

void CRecordConfigDlg::accept()
{
    selected_ = codecList_->currentIndex();
    bool ok = false;
    // Empty or unparsable text gives ok false, so 0 is clamped, which turns into 1; 12000 typed in
    // frames becomes 10000.
    const int typed = stopValue_->text().toInt(&ok);
    const bool inSeconds = config_.stopInSeconds != 0;
    config_.stopValue = camera::ClampStopValue(ok ? typed : 0, inSeconds);
    // Both index and code are stored; CodecEntryFor trusts the code when the dialog opens again.
    config_.codecIndex = std::uint8_t(selected_);
    config_.codecFourcc = GetSelectedFourcc();
    // Stored before QDialog::accept() closes the dialog; reject() never reaches this line.
    VlxCameraSetCameraCaptureConfig(&config_);
    QDialog::accept();
}

void CRecordConfigDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter goes straight to accept(), so OK stores the settings even when the focus is on another
    // control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CRecordConfigDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath outline;
    // The rounded outline becomes the window mask, cutting the corners off the frameless window;
    // it is rebuilt on each resize to match the new size.
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 9, 7.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CRecordConfigDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    // A 20-pixel band along the top is painted over the bitmap behind the title.
    painter.fillRect(QRect(0, 0, width(), 20), QColor(0xFA, 0xFA, 0xFA));
}

void CRecordConfigDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Keeps the offset from the window's top-left to the cursor, so the point grabbed stays
        // under the cursor while moving.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CRecordConfigDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button is still held down.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

void CRecordConfigDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends the drag.
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
