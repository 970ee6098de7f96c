// The capture and save panel.
#include "camera/CaptureSaveDlg.h"

#include "camera/ContinuousShotDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "controls/TimeSpanEdit.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/CaptureFile.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

using camera::ButtonSkin;

namespace {

constexpr QSize kPanelSize {196, 222};
constexpr ButtonSkin kCaptureSkin {220, 222, 221, 223};
constexpr ButtonSkin kPlaySkin {571, 572, 574, 573};
constexpr ButtonSkin kPlayingSkin {575, 576, 578, 577};
constexpr ButtonSkin kVideoSkin {655, 652, 654, 653};
constexpr ButtonSkin kRecordingSkin {651, 656, 657, 653};
constexpr COLORREF kRecordingText = 0x0000FF; // red
constexpr COLORREF kIdleText = 0x000000;

void Skin(CSkinButton& button, const ButtonSkin& skin)
{
    // Passes the skin's four states to SetBitmaps in the order normal, pressed, hover, disabled.
    button.SetBitmaps(skin.normal, skin.pressed, skin.hover, skin.disabled, 0, 0, 0, 0, 4);
}

void SetShown(QWidget* widget, bool shown)
{
    // Accepts null, so callers can pass a control lookup or a service's widget without checking it
    // first.
    if (widget)
        widget->setVisible(shown);
}

QString FolderFromDialog(const QString& current)
{
    // Returns an empty string when the user cancels, and OnBrowse then changes nothing.
    return QFileDialog::getExistingDirectory(
        nullptr, LoadString(IDS_SELECT_DIRECTORY), current, QFileDialog::ShowDirsOnly);
}

QString StillNameFromDialog(QWidget* parent, const QString& suggested)
{
    // The suggested path sets the dialog's starting folder and name; an empty result means the
    // user cancelled.
    return QFileDialog::getSaveFileName(parent, QString(), suggested,
        QStringLiteral("Images (*.bmp *.jpg *.tif *.raw);;All Files (*)"));
}

} // namespace

CCaptureSaveDlg::CCaptureSaveDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , engine_(engine)
    , services_(services)
    , controls_(this)
    , chooser_(FolderFromDialog)
    , stillNamer_(
          [this](const QString& suggested) { return StillNameFromDialog(window(), suggested); })
    // The worker only hands names over and posts; the UI thread lists them.
    , queue_([this](int listed) {
        // Runs on the worker: only the count crosses threads, in WPARAM, and the UI thread
        // collects the names when the message arrives.
        PostMessage(GetSafeHwnd(), WM_CAPTURE_PROGRESS, WPARAM(listed), 0);
    })
{
    // Every control here uses its id as its object name, and so does the panel, with IDD.
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    BuildControls();

    // The high word of wParam is the notification code and the low word is the control id; only
    // clicks are dispatched.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (int(wParam) == IDC_FORMAT)
            OnFormatChanged();
        return 0;
    });
    // Files are moved to the strip before the count updates, so the RefreshStrip in
    // OnCaptureProgress already sees them.
    OnMessage(WM_CAPTURE_PROGRESS, [this](WPARAM wParam, LPARAM) -> LRESULT {
        TakeListedFiles();
        OnCaptureProgress(int(wParam));
        return 1;
    });
    // Lets other windows start a still capture by posting, with the same path as the Capture
    // button.
    OnMessage(WM_CAPTURE_REQUEST, [this](WPARAM, LPARAM) -> LRESULT {
        Capture();
        return 0;
    });

    // A name or folder is stored as it changes, like every other edit here.
    for (auto [id, field] : {std::pair {IDC_FILE_NAME, &CaptureConfig::fileName},
             std::pair {IDC_PATH, &CaptureConfig::folder}})
        connect(&Edit(id), &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // The member pointer selects fileName or folder, so both edits share one handler.
            config_.*field = text.toStdString();
            StoreConfig();
        });

    // These steps come after the text handlers are connected, so the setText calls in
    // LoadConfigToControls reach them and store the configuration again.
    config_ = camera::ReadRecord().captureConfig;
    UpdateCameraState();
    LoadConfigToControls();
    UpdateControlStates();
    // Binding comes last, once the controls and configuration are in place.
    services_.BindCaptureSave(this);
}

CCaptureSaveDlg::~CCaptureSaveDlg()
{
    // The queue stops before the window goes away, so its worker posts no more progress to this
    // panel.
    queue_.Stop();
    // Unbinds only if the services still point here, so a panel bound later keeps its binding.
    if (&services_.CaptureSave() == static_cast<ICaptureSaveDlg*>(this))
        services_.BindCaptureSave(nullptr);
}

void CCaptureSaveDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    // A 13 x 13 check box with its label 17 px to the right and 1 px higher, so the text lines up
    // with the box.
    auto check = [&](int id, int labelId, const QString& text, QPoint at, int labelWidth) {
        CSkinButton* button = c.Button(id, QString(), {at.x(), at.y(), 13, 13},
            ButtonBehaviour::CheckBox, camera::kCheckSkin, 0);
        c.Label(labelId, text, {at.x() + 17, at.y() - 1, labelWidth, 16});
        return button;
    };
    auto edit = [&](int id, QRect place) {
        auto* field = new CSkinEdit(this);
        field->SetDlgCtrlID(id);
        field->setObjectName(QString::number(id));
        field->SetBitmaps(297, 296);
        field->setGeometry(place);
        return field;
    };
    // Sequence and counter fields are created hidden, with values limited to 1 .. maximum.
    auto number = [&](int id, QRect place, int maximum) {
        auto* field = new CSkinNumberEdit(this);
        field->SetDlgCtrlID(id);
        field->setObjectName(QString::number(id));
        field->SetBitmaps(294, 295);
        field->SetRange(1, maximum);
        field->setGeometry(place);
        field->hide();
        return field;
    };

    check(IDC_COMBINED_MEASURE, 1461, QStringLiteral("Combined Measurement"), {8, 6}, 150);
    c.Button(IDC_SAVE_DIALOG, QString(), {8, 25, 13, 13}, ButtonBehaviour::RadioButton,
         camera::kRadioSkin, 0)
        ->SetGroupStart(true);
    c.Label(1131, QStringLiteral("Use File Save Dialog"), {25, 24, 150, 16});
    c.Button(IDC_SAVE_CONFIG, QString(), {8, 43, 13, 13}, ButtonBehaviour::RadioButton,
        camera::kRadioSkin, 0);
    c.Label(1132, QStringLiteral("Use File Save Config"), {25, 42, 150, 16});
    // Ends the radios' group, so checking a radio never clears the checks after it.
    check(IDC_TIME_STAMP, 1133, QStringLiteral("Use Time-stamped"), {8, 61}, 150)
        ->SetGroupStart(true);

    c.Label(1141, QStringLiteral("File Name:"), {8, 81, 60, 16});
    edit(IDC_FILE_NAME, {66, 79, 122, 19});
    c.Label(1144, QStringLiteral("Path:"), {8, 103, 32, 16});
    edit(IDC_PATH, {40, 101, 86, 19})->SetClickFocus(1, nullptr);
    c.Button(IDC_BROWSE, QStringLiteral("Browse..."), {130, 101, 58, 19},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);

    c.Label(1140, QStringLiteral("Image File Format"), {8, 125, 100, 16});
    format_ = new CSkinComboBox(this);
    format_->SetDlgCtrlID(IDC_FORMAT);
    format_->setObjectName(QString::number(IDC_FORMAT));
    format_->SetBitmaps(307, 304, 306, 305);
    format_->setGeometry(112, 123, 76, 20);
    // The position of each entry is the list index that ListEntryOfFormat and FormatOfListEntry
    // convert to and from, so the order must match those functions.
    for (const char* entry : {".bmp", ".jpg", ".tif", ".raw"})
        format_->addItem(QString::fromLatin1(entry));

    check(IDC_CONTINUOUS, 1134, QStringLiteral("Continuous Shooting"), {8, 151}, 110);
    c.Button(IDC_CONTINUOUS_CONFIG, QStringLiteral("Config"), {144, 149, 44, 19},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    c.Button(IDC_RECORD_CONFIG, QStringLiteral("Rec Config"), {8, 176, 70, 19},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    CSkinButton* video = c.Button(IDC_VIDEO, LoadString(IDS_VIDEO), {96, 172, 92, 26},
        ButtonBehaviour::PushButton, kVideoSkin);
    video->SetAlignRight(1);
    QLabel* count = c.Label(IDC_COUNT_TEXT, QStringLiteral("0"), {96, 200, 92, 16});
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->hide();

    // Never shown: they take part in the enabling and carry values only.
    for (CSkinButton* hidden : {
             c.Button(IDC_CAPTURE, QString(), {8, 200, 60, 20}, ButtonBehaviour::PushButton,
                 kCaptureSkin),
             c.Button(IDC_PLAY, QStringLiteral(" Play"), {8, 200, 60, 20},
                 ButtonBehaviour::PushButton, kPlaySkin),
             c.Button(IDC_SEQUENCE_EDIT, QStringLiteral("Change"), {144, 149, 44, 19},
                 ButtonBehaviour::CheckBox, camera::kSmallButtonSkin),
             c.Button(IDC_STOP_IN_SECONDS, QString(), {8, 200, 13, 13}, ButtonBehaviour::CheckBox,
                 camera::kCheckSkin, 0),
         })
        hidden->hide();
    // Hidden, yet UpdateControlStates still enables and disables these ids.
    QLabel* hiddenLabels[] = {
        c.Label(1003, QStringLiteral("Frame"), {8, 200, 40, 16}),
        c.Label(1143, QStringLiteral("Nums"), {8, 200, 40, 16}),
        c.Label(1145, QStringLiteral("No.Of:"), {8, 200, 40, 16}),
        c.Label(IDC_STOP_MARK, QStringLiteral("F"), {8, 200, 12, 16}),
        c.Label(IDC_FRAME_COUNTER_LABEL, QStringLiteral("Frame Count:"), {8, 200, 70, 16}),
        c.Label(1350, QStringLiteral("Use Recording Time"), {8, 200, 100, 16}),
        c.Label(1146, QString(), {8, 200, 40, 16}),
        c.Label(1147, QString(), {8, 200, 40, 16}),
        c.Label(1198, QStringLiteral("M"), {8, 200, 12, 16}),
        c.Label(1199, QStringLiteral("S"), {8, 200, 12, 16}),
        c.Label(1200, QStringLiteral("Ms"), {8, 200, 16, 16}),
    };
    for (QLabel* label : hiddenLabels)
        label->hide();
    // These hold frame count, stop value and frame counter for LoadConfigToControls and
    // SetFrameCounter even though they are never shown.
    number(IDC_FRAMES, {8, 200, 60, 19}, 4000000);
    number(IDC_STOP_VALUE, {8, 200, 60, 19}, 4000000);
    number(IDC_FRAME_COUNTER, {8, 200, 60, 19}, 4000000)->SetClickFocus(1);

    interval_ = new CTimeSpanEdit(this);
    interval_->setObjectName(QString::number(IDC_INTERVAL_PLACE));
    interval_->Create(this, {0, 200, 196, 30}, IDC_INTERVAL_PLACE, 319, 320);
    interval_->SetEditBitmaps(319, 318);
    interval_->SetUpButtonBitmaps(317, 314, 316, 315);
    interval_->SetDownButtonBitmaps(313, 310, 312, 311);
    interval_->SetConfirmButtonBitmaps(320, 320, 320, 320);
    // The interval field accepts 1 to 3600000, in the units CTimeSpanEdit uses.
    interval_->SetRange(1, 3600000);
    interval_->hide();
}

CSkinButton& CCaptureSaveDlg::Button(int id) const
{
    // The id must name a CSkinButton made in BuildControls, because the cast is unchecked.
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinEdit& CCaptureSaveDlg::Edit(int id) const
{
    // As with Button, the id must name a CSkinEdit or one of its subclasses, such as the number
    // fields.
    return *static_cast<CSkinEdit*>(controls_.Find(id));
}

void CCaptureSaveDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_TIME_STAMP:
        // Each check writes its flag into config_ and stores it right away; time stamp and
        // continuous also change what else is enabled.
        config_.timeStampNames = Button(id).GetCheck();
        StoreConfig();
        UpdateControlStates();
        break;
    case IDC_CONTINUOUS:
        config_.continuous = Button(id).GetCheck();
        StoreConfig();
        UpdateControlStates();
        break;
    case IDC_COMBINED_MEASURE:
        config_.combinedMeasure = Button(id).GetCheck();
        StoreConfig();
        break;
    case IDC_SAVE_DIALOG:
    case IDC_SAVE_CONFIG:
        // The two radios share one flag, 1 for the save dialog and 0 for the configured name, and
        // UpdateControlStates sets both checks from it.
        config_.useSaveDialog = id == IDC_SAVE_DIALOG ? 1 : 0;
        StoreConfig();
        LoadConfigToControls();
        UpdateControlStates();
        break;
    case IDC_BROWSE:
        OnBrowse();
        break;
    case IDC_RECORD_CONFIG:
        OnRecordConfig();
        break;
    case IDC_CONTINUOUS_CONFIG:
        OnContinuousConfig();
        break;
    case IDC_VIDEO:
        OnVideo();
        break;
    case IDC_CAPTURE:
        Capture();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- state and configuration

void CCaptureSaveDlg::UpdateCameraState()
{
    // Rebuilds the panel from the manager's record: presence, play state and recording decide the
    // buttons, and the configuration is reloaded between runs.
    const CameraMgrParameter record = camera::ReadRecord();
    const bool present = record.modelCode != -1;
    const bool playing = record.stopped == 0;
    const bool recording = record.recording != 0;
    // A recording running now can always be stopped from here, also after a reload.
    const bool recordingVideo = recording && record.captureConfig.format == CAPTURE_FORMAT_VIDEO;

    CSkinButton& play = Button(IDC_PLAY);
    Skin(play, present && playing ? kPlayingSkin : kPlaySkin);
    play.setEnabled(present);
    // A still capture needs a camera that is present, playing and not recording.
    Button(IDC_CAPTURE).setEnabled(present && playing && !recording);
    CSkinButton& video = Button(IDC_VIDEO);
    // A video recording gets the red recording look; a non-video recording leaves the video
    // button's look unchanged; when idle it returns to the normal skin.
    if (recordingVideo)
        SetRecordingLook();
    else if (!recording) {
        Skin(video, kVideoSkin);
        video.SetTextColor(kIdleText);
    }
    // While a recording runs, the video button stays enabled only for a video recording, so that
    // this button can stop it.
    video.setEnabled(present && (!recording || recordingVideo));
    // During a non-video run the count label is shown; during a video run it is left as StartVideo
    // set it.
    if (!recording)
        SetShown(Control(IDC_COUNT_TEXT), false);
    else if (config_.format != CAPTURE_FORMAT_VIDEO)
        SetShown(Control(IDC_COUNT_TEXT), true);
    // The frame counter is usable only while the camera plays and records.
    controls_.Enable({IDC_FRAME_COUNTER, IDC_FRAME_COUNTER_LABEL}, playing && recording);
    // Between runs the manager's configuration is the one that counts: a parameter group
    // loaded since, or a settings dialog, shows here at once.
    if (!recording) {
        config_ = record.captureConfig;
        LoadConfigToControls();
        UpdateControlStates();
    }
    update();
}

void CCaptureSaveDlg::StoreConfig()
{
    // Never under a running capture: the page routes that run's files by the stored one.
    const CameraMgrParameter record = camera::ReadRecord();
    if (record.recording)
        return;
    // Only what this panel shows is its to change; the rest stays as the dialogs or a
    // parameter group left it.
    CaptureConfig stored = record.captureConfig;
    stored.useSaveDialog = config_.useSaveDialog;
    stored.timeStampNames = config_.timeStampNames;
    stored.continuous = config_.continuous;
    stored.format = config_.format;
    stored.stillFormat = config_.stillFormat;
    stored.fileName = config_.fileName;
    stored.folder = config_.folder;
    stored.combinedMeasure = config_.combinedMeasure;
    // Writes the merged configuration, then adopts it, so fields the panel does not show follow
    // the manager.
    VlxCameraSetCameraCaptureConfig(&stored);
    config_ = stored;
}

void CCaptureSaveDlg::LoadConfigToControls()
{
    Edit(IDC_PATH).setText(QString::fromStdString(config_.folder));
    Edit(IDC_FILE_NAME).setText(QString::fromStdString(config_.fileName));
    auto& stop = static_cast<CSkinNumberEdit&>(Edit(IDC_STOP_VALUE));
    // The stop value's maximum depends on the configuration, so it is set before the value is
    // shown.
    stop.SetRange(1, camera::StopValueMaximum(config_));
    stop.setText(QString::number(config_.stopValue));
    // A negative interval is shown as 0.
    interval_->SetValue(UINT(std::max(config_.intervalMs, 0)));
    Edit(IDC_FRAMES).setText(QString::number(config_.frameCount));
    Button(IDC_TIME_STAMP).SetCheck(config_.timeStampNames ? 1 : 0);
    Button(IDC_CONTINUOUS).SetCheck(config_.continuous ? 1 : 0);
    {
        // Blocks the combo's signals, so a selection made while loading is not handled as a user
        // change to the format.
        const QSignalBlocker quiet(format_);
        format_->setCurrentIndex(camera::ListEntryOfFormat(config_.stillFormat));
    }
    Button(IDC_STOP_IN_SECONDS).SetCheck(config_.stopInSeconds ? 1 : 0);
    static_cast<QLabel*>(Control(IDC_STOP_MARK))
        ->setText(QString::fromLatin1(camera::StopUnitMark(config_)));
    Button(IDC_COMBINED_MEASURE).SetCheck(config_.combinedMeasure ? 1 : 0);
    update();
}

void CCaptureSaveDlg::UpdateControlStates()
{
    // The sequence-edit flag comes from the hidden check's state, not from the configuration.
    const camera::CaptureSaveEnables enables = camera::EnablesFor(
        {config_.useSaveDialog != 0, config_.timeStampNames != 0, config_.continuous != 0,
            Button(IDC_SEQUENCE_EDIT).GetCheck() != 0, config_.format == CAPTURE_FORMAT_VIDEO});
    Button(IDC_SAVE_DIALOG).SetCheck(config_.useSaveDialog ? 1 : 0);
    Button(IDC_SAVE_CONFIG).SetCheck(config_.useSaveDialog ? 0 : 1);
    controls_.Enable({1141, IDC_FILE_NAME}, enables.fileName);
    controls_.Enable(
        {IDC_FORMAT, 1134, IDC_CONTINUOUS, 1133, IDC_TIME_STAMP, 1144, IDC_PATH, IDC_BROWSE},
        enables.fileSettings);
    controls_.Enable({IDC_CONTINUOUS_CONFIG, IDC_SEQUENCE_EDIT, 1146}, enables.continuousConfig);
    controls_.Enable({1143, 1003, IDC_FRAMES, 1198, 1199, 1200, 1147}, enables.sequenceFields);
    interval_->Enable(enables.sequenceFields ? 1 : 0);
    controls_.Enable({1350, IDC_STOP_IN_SECONDS, 1145, IDC_STOP_VALUE}, enables.recordingStop);
    update();
}

camera::CaptureSaveChoices CCaptureSaveDlg::Choices() const
{
    camera::CaptureSaveChoices choices;
    // Everything except the save-dialog flag is read from the controls, so unsaved edits still
    // take part in a capture.
    choices.useSaveDialog = config_.useSaveDialog != 0;
    choices.timeStampNames = Button(IDC_TIME_STAMP).GetCheck() != 0;
    choices.continuous = Button(IDC_CONTINUOUS).GetCheck() != 0;
    choices.formatEntry = format_->currentIndex();
    choices.fileName = Edit(IDC_FILE_NAME).text().toStdString();
    choices.folder = Edit(IDC_PATH).text().toStdString();
    choices.combinedMeasure = Button(IDC_COMBINED_MEASURE).GetCheck() != 0;
    return choices;
}

void CCaptureSaveDlg::OnFormatChanged()
{
    // One list choice sets both the capture format and the still format.
    const std::uint8_t format = camera::FormatOfListEntry(format_->currentIndex());
    config_.format = format;
    config_.stillFormat = format;
    StoreConfig();
    UpdateControlStates();
}

// ---------------------------------------------------------------- capture and recording

void CCaptureSaveDlg::EnableCaptureButtons(bool enable)
{
    Button(IDC_CAPTURE).setEnabled(enable);
    // Changes both this panel's capture button and the frame-rate bar's.
    services_.FrameRateBar().EnableCaptureButton(enable ? 1 : 0);
}

void CCaptureSaveDlg::ReportRefusal(const CaptureConfig& config)
{
    // Brings both panels back in line with the manager's record before the message box opens.
    UpdateCameraState();
    services_.FrameRateBar().UpdateCameraState();
    DisableRunControls();
    SetShown(Control(IDC_COUNT_TEXT), false);
    // The manager refuses names that would leave the folder; with the camera ready, that
    // is the reason to give.
    const CameraMgrParameter record = camera::ReadRecord();
    const bool cameraReady = camera::IsRunning(record) && !record.recording;
    // A name counts as bad when the folder is empty, or when a non-empty file name fails
    // IsSafeCaptureName.
    const bool badName = config.folder.empty()
        || (!config.fileName.empty() && !IsSafeCaptureName(config.fileName));
    AfxMessageBox(
        LoadString(cameraReady && badName ? IDS_CAPTURE_NAME_REFUSED : IDS_CAPTURE_REFUSED));
}

bool CCaptureSaveDlg::AskStillName(camera::CaptureSaveChoices& choices)
{
    // The dialog opens in a folder only when it exists, else in the process's own; the first
    // capture makes the section's folder anyway.
    if (!choices.folder.empty())
        QDir().mkpath(QString::fromStdString(choices.folder));
    // With no namer set, the capture behaves as if the user had cancelled.
    const QString path = stillNamer_
        ? stillNamer_(QString::fromStdString(camera::SuggestedStillPath(choices)))
        : QString();
    if (path.isEmpty())
        return false;
    const camera::StillName name
        = camera::StillNameOf(path.toStdString(), camera::FormatOfListEntry(choices.formatEntry));
    choices.folder = name.folder;
    choices.fileName = name.fileName;
    choices.formatEntry = camera::ListEntryOfFormat(name.format);
    return true;
}

void CCaptureSaveDlg::Capture()
{
    // The save dialog runs a nested event loop, and a posted WM_CAPTURE_REQUEST or a click could
    // arrive meanwhile; this flag drops any such request.
    if (askingName_)
        return;
    camera::CaptureSaveChoices choices = Choices();
    // Copies the section's own folder, name and format before the dialog replaces them in choices.
    const camera::CaptureSaveChoices section = choices;
    if (choices.useSaveDialog) {
        askingName_ = true;
        const bool named = AskStillName(choices);
        askingName_ = false;
        // A cancelled dialog writes nothing and leaves every button as it was.
        if (!named)
            return;
    }

    // Controls are locked before the manager call and stay locked until OnCaptureProgress sees the
    // last file, or until ReportRefusal runs.
    EnableCaptureButtons(false);
    Button(IDC_VIDEO).setEnabled(false);
    SetFrameCounter(0);
    controls_.Enable({IDC_FRAME_COUNTER, IDC_FRAME_COUNTER_LABEL}, true);

    CaptureConfig config = camera::BuildStillConfig(
        camera::ReadRecord(), choices, services_.CapturePage().GetHandle(), engine_.GetMeasure());
    config_ = config;
    // Any result other than 1 is a refusal.
    if (VlxCameraCapture(&config) != 1) {
        ReportRefusal(config);
        update();
        return;
    }
    if (choices.useSaveDialog) {
        // The dialog named this one still: the section keeps its own folder, name and
        // format, which the manager stored with the run.
        CaptureConfig kept = config;
        kept.folder = section.folder;
        kept.fileName = section.fileName;
        kept.format = camera::FormatOfListEntry(section.formatEntry);
        kept.stillFormat = kept.format;
        VlxCameraSetCameraCaptureConfig(&kept);
        config_ = kept;
    }

    IFrameRateDlg& bar = services_.FrameRateBar();
    // The rate labels give way to the count during the run; OnCaptureProgress shows them again at
    // the end.
    bar.ShowRateLabels(0);
    ICaptureProgressDlg& progress = services_.CaptureProgress();
    if (QWidget* panel = progress.GetWidget()) {
        panel->show();
        panel->raise();
    }
    // Posted rather than sent, so the panel starts its estimate after it has been shown.
    PostMessage(progress.GetHandle(), WM_PROGRESS_START, 0, 0);
    const int total = camera::RunTotal(config);
    // The count starts from 0 of the run's total.
    bar.SetCountText(QString::fromStdString(camera::CountText(0, total)));
    bar.ShowCountText(1);
    // The list worker starts only when NeedsListWorker says the run needs one, and then the last
    // listed file ends the run.
    if (camera::NeedsListWorker(config))
        queue_.Start(total);
    update();
}

void CCaptureSaveDlg::SetRecordingLook()
{
    CSkinButton& video = Button(IDC_VIDEO);
    Skin(video, kRecordingSkin);
    video.SetTextColor(kRecordingText);
}

void CCaptureSaveDlg::StartVideo()
{
    EnableCaptureButtons(false);
    // The caption reads Stop before the manager is asked; on a refusal SetVideoIdle(1) restores
    // the idle caption and skin.
    Button(IDC_VIDEO).setText(LoadString(IDS_STOP));
    SetFrameCounter(0);
    controls_.Enable({IDC_FRAME_COUNTER, IDC_FRAME_COUNTER_LABEL, IDC_COUNT_TEXT}, true);

    CaptureConfig config = camera::BuildVideoConfig(
        camera::ReadRecord(), Choices(), services_.CapturePage().GetHandle());
    config_ = config;
    if (VlxCameraCapture(&config) != 1) {
        SetVideoIdle(1);
        ReportRefusal(config);
        update();
        return;
    }
    SetRecordingLook();
    SetCountText(QString::fromStdString(camera::RecordingStartText(config)));
    ShowCountText(1);
    update();
}

void CCaptureSaveDlg::OnVideo()
{
    // The same button stops a running recording or starts a video.
    if (camera::ReadRecord().recording)
        VlxCameraStopRecording();
    else
        StartVideo();
}

void CCaptureSaveDlg::QueueCapturedFile(const QString& path)
{
    // The path reaches the thumbnail strip only after the queue posts WM_CAPTURE_PROGRESS and
    // TakeListedFiles runs on the UI thread.
    queue_.Append(path.toStdString());
}

void CCaptureSaveDlg::TakeListedFiles()
{
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    // AddOrReplaceFile means a name that is listed again replaces its entry instead of adding a
    // second one.
    for (const std::string& name : queue_.TakeListed())
        strip.GetList().AddOrReplaceFile(QString::fromStdString(name), 1);
}

void CCaptureSaveDlg::OnCaptureProgress(int listed)
{
    // The run's own total: the stored frame count may change while it runs.
    const int total = queue_.Total();
    IFrameRateDlg& bar = services_.FrameRateBar();
    bar.SetCountText(QString::fromStdString(camera::CountText(listed, total)));
    services_.ThumbnailStrip().RefreshStrip();
    ICaptureProgressDlg& progress = services_.CaptureProgress();
    PostMessage(progress.GetHandle(), WM_PROGRESS_STEP, 0, 0);
    // Each report advances the progress panel one step, and only the report that reaches the total
    // ends the run: with a total of 5, the fifth report posts both STEP and END.
    if (listed != total)
        return;

    PostMessage(progress.GetHandle(), WM_PROGRESS_END, 0, 0);
    SetShown(progress.GetWidget(), false);
    SetShown(bar.GetWidget(), true);
    bar.ShowRateLabels(1);
    // Capture is enabled again only if the camera is still playing.
    if (camera::ReadRecord().stopped == 0)
        EnableCaptureButtons(true);
    DisableRunControls();
    bar.ShowCountText(0);
    ShowCountText(0);
    if (QWidget* widget = bar.GetWidget())
        widget->update();
    update();
}

// ---------------------------------------------------------------- the page's calls

void CCaptureSaveDlg::SetFrameCounter(int frames)
{
    frameCounter_ = frames;
    // Blocks the counter field's signals, so setting its text does not count as an edit.
    const QSignalBlocker quiet(Control(IDC_FRAME_COUNTER));
    Edit(IDC_FRAME_COUNTER).setText(QString::number(frames));
}

void CCaptureSaveDlg::ShowCountText(BOOL show)
{
    SetShown(Control(IDC_COUNT_TEXT), show != 0);
}

void CCaptureSaveDlg::SetCountText(const QString& text)
{
    static_cast<QLabel*>(Control(IDC_COUNT_TEXT))->setText(text);
}

void CCaptureSaveDlg::EnableCaptureButton(BOOL enable)
{
    Button(IDC_CAPTURE).setEnabled(enable != 0);
}

void CCaptureSaveDlg::SetVideoIdle(BOOL enable)
{
    CSkinButton& video = Button(IDC_VIDEO);
    Skin(video, kVideoSkin);
    video.SetTextColor(kIdleText);
    video.setText(LoadString(IDS_VIDEO));
    video.setEnabled(enable != 0);
}

void CCaptureSaveDlg::DisableRunControls()
{
    controls_.Enable({IDC_FRAME_COUNTER, IDC_FRAME_COUNTER_LABEL}, false);
}

void CCaptureSaveDlg::SetPlayCaption(const QString& caption)
{
    Button(IDC_PLAY).setText(caption);
}

// ---------------------------------------------------------------- folder and dialogs

void CCaptureSaveDlg::OnBrowse()
{
    const QString chosen = chooser_ ? chooser_(Edit(IDC_PATH).text()) : QString();
    if (chosen.isEmpty())
        return;
    // The chosen folder gets a trailing separator before it is shown and stored.
    const std::string folder = camera::FolderWithSeparator(chosen.toStdString());
    Edit(IDC_PATH).setText(QString::fromStdString(folder));
    config_.folder = folder;
    StoreConfig();
}

bool CCaptureSaveDlg::RunDialog(QDialog& dialog)
{
    // Calls the optional prepare_ hook on the dialog before it runs modally.
    if (prepare_)
        prepare_(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void CCaptureSaveDlg::OnContinuousConfig()
{
    CContinuousShotDlg dialog(window());
    if (!RunDialog(dialog))
        return;
    // These values go into config_ and the controls only; StoreConfig does not copy frame count or
    // interval.
    config_.frameCount = dialog.Config().frameCount;
    config_.intervalMs = dialog.Config().intervalMs;
    LoadConfigToControls();
}

void CCaptureSaveDlg::OnRecordConfig()
{
    CRecordConfigDlg dialog(window());
    if (!RunDialog(dialog))
        return;
    const CaptureConfig& chosen = dialog.Config();
    config_.manualStop = chosen.manualStop;
    config_.stopInSeconds = chosen.stopInSeconds;
    config_.stopValue = chosen.stopValue;
    config_.codecIndex = chosen.codecIndex;
    // The FourCC comes from the dialog's current selection, not from its configuration.
    config_.codecFourcc = dialog.GetSelectedFourcc();
    LoadConfigToControls();
}
