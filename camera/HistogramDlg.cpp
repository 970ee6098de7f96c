// The histogram, levels and black-level panel.
#include "camera/HistogramDlg.h"

#include "camera/FluoWizardDlg.h"
#include "camera/LevelsScale.h"
#include "camera/ManagerReads.h"
#include "controls/LevelsSliderWnd.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr QSize kPanelSize {196, 318};
// The panel paints the histogram itself into this area; HistogramRect reports it.
constexpr QRect kHistogramArea {3, 84, 189, 94};
constexpr camera::ButtonSkin kComboSkin {307, 304, 306, 305};

} // namespace

CHistogramDlg::CHistogramDlg(Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , services_(services)
    , controls_(this)
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    BuildControls();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // Only clicks reach OnCommand: the high word is the notification code and the low word the
        // control id.
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_LEVELS_CHANGED, [this](WPARAM w, LPARAM l) { return OnLevelsChanged(w, l); });
    OnMessage(
        WM_HISTOGRAM_REFRESH, [this](WPARAM w, LPARAM l) { return OnHistogramRefresh(w, l); });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == IDC_CHANNEL)
            OnChannelChanged();
        return 0;
    });
    // Both dragging and release apply the black level, so the camera follows the slider while it
    // moves.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM) -> LRESULT {
            if (wParam == IDC_BLACK_LEVEL)
                OnBlackLevelSlider();
            return 0;
        });

    UpdateEnableState();
    // The controls reflect the camera before the panel becomes reachable through the services.
    services_.BindHistogramPanel(this);
}

CHistogramDlg::~CHistogramDlg()
{
    // The panel unbinds only while it is still the one bound, so a panel bound later is not
    // cleared.
    if (&services_.HistogramPanel() == static_cast<IHistogramDlg*>(this))
        services_.BindHistogramPanel(nullptr);
}

void CHistogramDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    c.Label(IDC_BLACK_LEVEL_LABEL, QStringLiteral("BlackLevel"), {13, 18, 60, 16});
    CSkinEdit* blackText = c.ValueText(IDC_BLACK_LEVEL_TEXT, {128, 16, 51, 19});
    blackText->SetClickFocus(1, nullptr);
    c.Slider(IDC_BLACK_LEVEL, {13, 38}, 170)->SetRange(0, 255);

    c.Label(IDC_CHANNEL_LABEL, QStringLiteral("Channel"), {8, 60, 46, 16});
    channel_ = new CSkinComboBox(this);
    channel_->SetDlgCtrlID(IDC_CHANNEL);
    channel_->setObjectName(QString::number(IDC_CHANNEL));
    channel_->SetBitmaps(
        kComboSkin.normal, kComboSkin.pressed, kComboSkin.hover, kComboSkin.disabled);
    channel_->setGeometry(58, 58, 62, 20);
    // The colour list is only the starting state; UpdateCameraState refills the list from the
    // camera's white-balance capability.
    FillChannels(true);
    c.Button(
        IDC_AUTO, QString(), {140, 62, 13, 13}, ButtonBehaviour::CheckBox, camera::kCheckSkin, 0);
    c.Label(IDC_AUTO_LABEL, QStringLiteral("Auto"), {158, 60, 30, 16});

    // The histogram area is painted by the panel itself; the frame marks where.
    auto* frame = new QLabel(this);
    frame->setObjectName(QString::number(IDC_HISTOGRAM));
    frame->setGeometry(kHistogramArea);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setAttribute(Qt::WA_TranslucentBackground);

    levels_ = new CLevelsSliderWnd();
    // The markers hang half their width past the track's ends: the control spans the panel.
    levels_->Create(this, 0, 180, 196, 180 + 20, IDC_LEVELS, 583, 325, 326, 687);
    levels_->setObjectName(QString::number(IDC_LEVELS));
    levels_->SetRange(0, camera::kMarkerMax);
    // The markers start at the full span, 0 to 255, converted to marker units, with the middle
    // marker at its default.
    levels_->SetLowHigh(camera::LevelToMarker(0), camera::LevelToMarker(255));
    levels_->SetMid(camera::kMidMarkerDefault);

    // Each number edit is parented to the panel and found later by its id through the control
    // lookups.
    auto number = [&](int id, QRect place, int maximum) {
        auto* edit = new CSkinNumberEdit(this);
        edit->SetDlgCtrlID(id);
        edit->setObjectName(QString::number(id));
        edit->SetBitmaps(294, 295);
        edit->SetRange(0, maximum);
        edit->setGeometry(place);
        return edit;
    };
    number(IDC_LOW, {3, 208, 51, 19}, 255)->SetDigitsOnly(true);
    // Gamma is shown from 0 to 100; the camera receives the shown value plus 50.
    number(IDC_GAMMA, {72, 208, 51, 19}, 100);
    number(IDC_HIGH, {142, 208, 51, 19}, 255)->SetDigitsOnly(true);
    SetText(IDC_LOW, QStringLiteral("0"));
    SetText(IDC_HIGH, QStringLiteral("255"));
    SetText(IDC_GAMMA, QStringLiteral("0"));

    c.Button(IDC_APPLY, QStringLiteral("Apply"), {15, 234, 69, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    c.Button(IDC_DEFAULT, QStringLiteral("Default"), {111, 234, 69, 19},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    c.Button(IDC_BLACK_BALANCE, QStringLiteral("B.Balance"), {15, 258, 69, 19},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    c.Button(IDC_AREA, QStringLiteral("Area"), {111, 258, 69, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);

    c.Label(IDC_CAPTURE_MODE_LABEL, QStringLiteral("Capture Mode"), {6, 280, 90, 16});
    int x = 5;
    bool first = true;
    // Each radio is followed by its label, and x moves on by 16 + width + 8: Manual at 5, Fine at
    // 69, Excellent at 123.
    for (auto [radio, label, text, width] :
        {std::tuple {IDC_MANUAL_MODE, IDC_MANUAL_LABEL, "Manual", 40},
            {IDC_FINE_MODE, IDC_FINE_LABEL, "Fine", 30},
            {IDC_EXCELLENT_MODE, IDC_EXCELLENT_LABEL, "Excellent", 50}}) {
        CSkinButton* button = c.Button(radio, QString(), {x, 299, 13, 13},
            ButtonBehaviour::RadioButton, camera::kRadioSkin, 0);
        // Only the first radio starts the group, so the three buttons act as one set.
        button->SetGroupStart(first);
        first = false;
        c.Label(label, QString::fromLatin1(text), {x + 16, 298, width, 16});
        x += 16 + width + 8;
    }
    // This button is never shown; EnableCaptureButton only changes its enabled state.
    c.Button(IDC_CAPTURE, QString(), {0, 0, 10, 10}, ButtonBehaviour::PushButton,
         camera::kSmallButtonSkin)
        ->hide();
}

CSkinButton& CHistogramDlg::Button(int id) const
{
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CHistogramDlg::BlackLevel() const
{
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_BLACK_LEVEL));
}

QString CHistogramDlg::Text(int id) const
{
    // The dynamic_cast gives null both for ids that are not edits and for ids not found, so those
    // read as an empty string.
    auto* edit = dynamic_cast<CSkinEdit*>(controls_.Find(id));
    return edit ? edit->text() : QString();
}

void CHistogramDlg::SetText(int id, const QString& text)
{
    if (auto* edit = dynamic_cast<CSkinEdit*>(controls_.Find(id)))
        edit->setText(text);
}

int CHistogramDlg::TextValue(int id) const
{
    // Text that is not a number reads as 0, because QString::toInt returns 0 when it fails.
    return Text(id).toInt();
}

QRect CHistogramDlg::HistogramRect() const
{
    return kHistogramArea;
}

void CHistogramDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_AUTO:
        OnAuto();
        break;
    case IDC_APPLY:
        OnApply();
        break;
    case IDC_DEFAULT:
        OnDefault();
        break;
    case IDC_MANUAL_MODE:
        // The mode numbers 0, 1 and 2 are the values written into the capture config's
        // captureMode.
        OnCaptureMode(0);
        break;
    case IDC_FINE_MODE:
        OnCaptureMode(1);
        break;
    case IDC_EXCELLENT_MODE:
        OnCaptureMode(2);
        break;
    case IDC_BLACK_BALANCE:
        OnBlackBalance();
        break;
    case IDC_AREA:
        OnArea();
        break;
    default:
        break;
    }
}

void CHistogramDlg::EnableCaptureButton(BOOL enable)
{
    Button(IDC_CAPTURE).setEnabled(enable != 0);
}

void CHistogramDlg::FillChannels(bool colour)
{
    // Signals are blocked so clearing and refilling the list emits no selection change from the
    // combo.
    channel_->blockSignals(true);
    channel_->clear();
    // A colour camera gets four entries, RGB, B, G and R; otherwise there is a single gray entry.
    if (colour)
        for (UINT id : {IDS_CHANNEL_RGB, IDS_CHANNEL_B, IDS_CHANNEL_G, IDS_CHANNEL_R})
            channel_->addItem(LoadString(id));
    else
        channel_->addItem(LoadString(IDS_CHANNEL_GRAY));
    channel_->blockSignals(false);
}

// ---------------------------------------------------------------- reload

void CHistogramDlg::UpdateEnableState()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraParameterInfo info = camera::ReadInfo();
    const bool running = camera::IsRunning(record);
    // Everything here depends only on the camera running; the three calls below also need a camera
    // capability or the exposure mode.
    controls_.Enable(
        {IDC_LEVELS, IDC_LOW, IDC_HIGH, IDC_GAMMA, IDC_AUTO, IDC_AUTO_LABEL, IDC_CHANNEL,
            IDC_CHANNEL_LABEL, IDC_BLACK_LEVEL, IDC_BLACK_LEVEL_LABEL, IDC_BLACK_LEVEL_TEXT,
            IDC_APPLY, IDC_DEFAULT, IDC_CAPTURE_MODE_LABEL, IDC_MANUAL_MODE, IDC_MANUAL_LABEL},
        running);
    controls_.Enable({IDC_BLACK_BALANCE}, running && info.hasWhiteBalance);
    controls_.Enable({IDC_AREA}, running && record.exposureInRows);
    controls_.Enable({IDC_FINE_MODE, IDC_FINE_LABEL, IDC_EXCELLENT_MODE, IDC_EXCELLENT_LABEL},
        running && info.hasFluoTools);
    BlackLevel().SetRange(0, 255);
    update();
}

void CHistogramDlg::LoadValues()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraCurParameter current = camera::ReadCurrent();
    // The manager's channel indexes four-entry arrays: never trust it further than that.
    const int c = camera::ChannelIndex(record.showChannel);
    const int high = record.levelsHigh[c];
    const int low = record.levelsLow[c];
    // The manager stores gamma 50 higher than shown: a stored 75 shows as 25.
    const int gammaShown = record.levelsGamma[c] - 50;
    Button(IDC_AUTO).SetCheck(record.levelsAuto[c] ? 1 : 0);
    const int entry = camera::EntryOfChannel(c);
    // An entry past the list, such as a colour channel while only the gray entry is listed, falls
    // back to the first entry.
    if (entry < channel_->count())
        channel_->setCurrentIndex(entry);
    else
        channel_->setCurrentIndex(0);
    // LoadValues passes true to GammaShownToMid, while OnApply passes false.
    levels_->SetMid(camera::GammaShownToMid(gammaShown, true));
    levels_->SetLowHigh(camera::LevelToMarker(low), camera::LevelToMarker(high));
    // The black-level position comes from the current parameters, not from the record the levels
    // are read from.
    BlackLevel().SetPos(current.blackLevel);
    SetText(IDC_HIGH, QString::number(high));
    SetText(IDC_LOW, QString::number(low));
    SetText(IDC_GAMMA, QString::number(gammaShown));
    update();
}

void CHistogramDlg::UpdateCameraState()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraParameterInfo info = camera::ReadInfo();
    const CameraCurParameter current = camera::ReadCurrent();
    // The capability-dependent parts are skipped when modelCode is -1 or the camera is stopped;
    // the black-level text and mode radios below are still refreshed.
    if (record.modelCode != -1 && record.stopped == 0) {
        controls_.Enable({IDC_BLACK_LEVEL, IDC_BLACK_LEVEL_LABEL, IDC_BLACK_LEVEL_TEXT},
            info.hasBlackLevel != 0);
        FillChannels(info.hasWhiteBalance != 0);
        const int entry = camera::EntryOfChannel(camera::ChannelIndex(record.showChannel));
        channel_->setCurrentIndex(entry < channel_->count() ? entry : 0);
    }
    if (!record.longExposure)
        PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
    SetText(IDC_BLACK_LEVEL_TEXT, QString::number(current.blackLevel));
    const int mode = record.captureConfig.captureMode;
    // A mode above 2 leaves all three radios as they were.
    if (mode <= 2) {
        Button(IDC_MANUAL_MODE).SetCheck(mode == 0 ? 1 : 0);
        Button(IDC_FINE_MODE).SetCheck(mode == 1 ? 1 : 0);
        Button(IDC_EXCELLENT_MODE).SetCheck(mode == 2 ? 1 : 0);
    }
    update();
}

// ---------------------------------------------------------------- levels

void CHistogramDlg::ShowLevels(int low, int high)
{
    levels_->SetLowHigh(camera::LevelToMarker(low), camera::LevelToMarker(high));
    SetText(IDC_LOW, QString::number(low));
    SetText(IDC_HIGH, QString::number(high));
}

void CHistogramDlg::RepaintHistogram()
{
    // The counter counts requests, and only the histogram area is invalidated, not the whole
    // panel.
    ++histogramRepaints_;
    update(kHistogramArea);
}

LRESULT CHistogramDlg::OnLevelsChanged(WPARAM, LPARAM)
{
    // Markers sitting together would ask the manager for an empty span.
    const camera::LevelPair levels = camera::OrderedLevels(
        camera::MarkerToLevel(levels_->GetLow()), camera::MarkerToLevel(levels_->GetHigh()));
    // The middle marker gives the shown gamma, which reaches the camera as shown + 50, e.g. 30
    // becomes 80.
    const int gammaShown = camera::MidToGammaShown(levels_->GetMid());
    VlxCameraSetGammaEx(gammaShown + 50);
    VlxCameraSetLevelsValues(short(levels.low), short(levels.high));
    SetText(IDC_LOW, QString::number(levels.low));
    SetText(IDC_HIGH, QString::number(levels.high));
    SetText(IDC_GAMMA, QString::number(gammaShown));
    RepaintHistogram();
    return 0;
}

LRESULT CHistogramDlg::OnHistogramRefresh(WPARAM, LPARAM)
{
    int low = 0, high = 255;
    VlxCameraGetLevelsValues(&low, &high);
    // In auto mode the manager chooses the levels, so the panel shows them; otherwise the user's
    // values stay on screen.
    if (Button(IDC_AUTO).GetCheck())
        ShowLevels(low, high);
    RepaintHistogram();
    return 0;
}

void CHistogramDlg::OnAuto()
{
    VlxCameraSetAutoLevelsState(Button(IDC_AUTO).GetCheck());
}

void CHistogramDlg::OnApply()
{
    // Both edits are read as numbers and put in order before anything is sent, so the camera
    // always gets low then high.
    const camera::LevelPair levels = camera::OrderedLevels(TextValue(IDC_LOW), TextValue(IDC_HIGH));
    // Out-of-range gamma is clamped: typing 140 shows as 100 on the marker and sends 150 to the
    // camera.
    const int gammaShown = std::clamp(TextValue(IDC_GAMMA), 0, 100);
    // Typed values are placed with AppliedMarker, whereas values loaded from the camera use
    // LevelToMarker.
    levels_->SetLowHigh(camera::AppliedMarker(levels.low), camera::AppliedMarker(levels.high));
    levels_->SetMid(camera::GammaShownToMid(gammaShown, false));
    VlxCameraSetGammaEx(gammaShown + 50);
    VlxCameraSetLevelsValues(short(levels.low), short(levels.high));
    SetText(IDC_LOW, QString::number(levels.low));
    SetText(IDC_HIGH, QString::number(levels.high));
    RepaintHistogram();
}

void CHistogramDlg::OnDefault()
{
    VlxCameraLevelsDefault();
    // The manager resets first, so the reload shows the defaults it now holds for the selected
    // channel.
    LoadValues();
    RepaintHistogram();
}

void CHistogramDlg::OnChannelChanged()
{
    // The list entry is mapped back to the manager's channel, and LoadValues then shows that
    // channel's levels and auto state.
    VlxCameraSetShowChannel(camera::ChannelOfEntry(channel_->currentIndex()));
    LoadValues();
}

void CHistogramDlg::OnBlackLevelSlider()
{
    VlxCameraSetBlackLevel(BlackLevel().GetPos());
    SetText(IDC_BLACK_LEVEL_TEXT, QString::number(BlackLevel().GetPos()));
}

void CHistogramDlg::OnCaptureMode(int mode)
{
    // The manager takes the mode at once, not only with the next capture.
    CameraMgrParameter record = camera::ReadRecord();
    // The whole capture config is read, changed in this one field and written back, so its other
    // settings are kept.
    record.captureConfig.captureMode = std::uint8_t(mode);
    VlxCameraSetCameraCaptureConfig(&record.captureConfig);
    // The mode can change which controls apply, so enabling is recomputed before the values are
    // reloaded.
    UpdateEnableState();
    LoadValues();
}

void CHistogramDlg::OnBlackBalance()
{
    services_.ColorPanel().OnBlackBalance();
}

void CHistogramDlg::OnArea()
{
    std::optional<RECT> area = camera::PickLiveArea(services_, areaPicker_);
    // A cancelled pick leaves the levels and histogram untouched.
    if (!area)
        return;
    // The manager computes the levels from the picked area, and they are read back to update the
    // markers and texts.
    VlxCameraCalcAreaLevels(&*area);
    int low = 0, high = 255;
    VlxCameraGetLevelsValues(&low, &high);
    ShowLevels(low, high);
    RepaintHistogram();
    levels_->update();
}

void CHistogramDlg::StartFluoWizard()
{
    const CameraParameterInfo info = camera::ReadInfo();
    // For the two sensor codes tested here, the camera panel first switches to its fluorescence
    // preview resolution.
    if (info.sensorCode == 21 || info.sensorCode == 22)
        services_.CameraPanel().SelectFluoPreviewResolution();
    // The long-exposure state is read before it is switched on, so the wizard can give back the
    // earlier state if it is left mid-step.
    const bool longExposureBefore = camera::ReadRecord().longExposure != 0;
    services_.ExposurePanel().EnableLongExposure();
    if (wizardRunner_) {
        // When a runner is set, it is called in place of the modal wizard.
        wizardRunner_();
    } else {
        CFluoWizardDlg wizard(services_, longExposureBefore);
        // exec blocks until the wizard ends, so the live window is refitted only afterwards.
        wizard.exec();
    }
    ILiveVideoDlg& live = services_.LiveVideo();
    live.FitToWindow();
    live.LayoutFromImageSize();
}

// ---------------------------------------------------------------- paint

void CHistogramDlg::paintEvent(QPaintEvent* event)
{
    CSkinnedPanel::paintEvent(event);
    QPainter painter(this);
    // The gray fill clears the area on every paint before the manager draws into it.
    painter.fillRect(kHistogramArea, QColor(191, 191, 191));
    // Right and bottom are one past the last pixel, left + width and top + height, giving 192 and
    // 178, not QRect's inclusive 191 and 177.
    RECT area {kHistogramArea.left(), kHistogramArea.top(),
        kHistogramArea.left() + kHistogramArea.width(),
        kHistogramArea.top() + kHistogramArea.height()};
    // The curves first, the frame over them.
    VlxDrawHistogramData(&painter, &area);
    VlxDrawHistogramFram(&painter, &area);
}
