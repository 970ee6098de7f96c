// The exposure and gain panel.
#include "camera/ExposureDlg.h"

#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QLabel>

using camera::ButtonSkin;

namespace {

constexpr QSize kPanelSize {196, 214};
constexpr ButtonSkin kLockSkin {350, 347, 349, 348};
constexpr ButtonSkin kExtendSkin {212, 214, 213, 215};
constexpr ButtonSkin kUpdateSkin {194, 196, 195, 197};

} // namespace

// Builds the controls, routes messages, then sets ranges and enablement from the manager before
// binding; values are not read here but arrive through the page's refreshes.
CExposureDlg::CExposureDlg(Services& services, QWidget* parent)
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

    // Only button clicks are dispatched, by control id in the low word; other notifications are
    // swallowed.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    // Our sliders send one message per release, so a release is handled exactly once.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM) -> LRESULT {
            OnSliderChanged(int(wParam));
            return 0;
        });
    OnMessage(WM_TIMECTRL_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        OnTimeChanged();
        return 0;
    });
    // Only the reapply timer is handled; other timer ids fall through with no effect.
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == IDT_EXPOSURE_REAPPLY)
            OnReapplyTimer();
        return 0;
    });

    UpdateControlRanges();
    services_.BindExposurePanel(this);
}

CExposureDlg::~CExposureDlg()
{
    // Unbinds only if the services still point at this panel.
    if (&services_.ExposurePanel() == static_cast<IExposureDlg*>(this))
        services_.BindExposurePanel(nullptr);
}

void CExposureDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    // Puts the label 4 pixels right of the button: for {8, 6, 13, 13} right() is 20, so the label
    // starts at x 24, y 5.
    auto radio = [&](int id, int labelId, const QString& text, QRect place, int labelWidth) {
        CSkinButton* button
            = c.Button(id, QString(), place, ButtonBehaviour::RadioButton, camera::kRadioSkin, 0);
        c.Label(labelId, text, {place.right() + 4, place.top() - 1, labelWidth, 16});
        return button;
    };
    // Group starts split the radios into Auto and Manual, Normal and High, and 8Bit and 16Bit, so
    // ticking one unticks only its partner.
    radio(IDC_AUTO, IDC_AUTO_LABEL, QStringLiteral("Auto Exposure"), {8, 6, 13, 13}, 90)
        ->SetGroupStart(true);
    radio(IDC_MANUAL, IDC_MANUAL_LABEL, QStringLiteral("Manual Exposure"), {8, 24, 13, 13}, 90);
    // The exposure radios' group ends here: setting a radio unticks the rest of its group,
    // and the lock and Extend keep ticks of their own.
    c.Button(IDC_LOCK, QString(), {160, 8, 24, 24}, ButtonBehaviour::CheckBox, kLockSkin, 0)
        ->SetGroupStart(true);
    c.Slider(IDC_TARGET, {8, 42}, 180, 308, 0);

    c.Label(IDC_EXPOSURE_LABEL, QStringLiteral("Exposure"), {8, 60, 60, 16});
    // Its caption needs the face's whole width.
    c.Button(IDC_EXTEND, QStringLiteral("Extend"), {72, 59, 44, 18}, ButtonBehaviour::CheckBox,
        kExtendSkin, 0);
    // Nearly the whole face of its push-button skin: the caption grows "?" while a change
    // waits for it.
    c.Button(IDC_UPDATE, QStringLiteral("Update"), {120, 59, 68, 18}, ButtonBehaviour::PushButton,
        kUpdateSkin);
    // Unit marks sit 45 pixels apart, at x 10, 55, 100 and 145, above the time entry's fields.
    int x = 10;
    for (auto [id, text] : {std::pair {IDC_MINUTES_LABEL, "M"}, {IDC_SECONDS_LABEL, "S"},
             {IDC_MS_LABEL, "mS"}, {IDC_US_LABEL, "\u03bcS"}}) {
        c.Label(id, QString::fromUtf8(text), {x, 78, 30, 14});
        x += 45;
    }
    time_ = new CTimeSpanEditUs(this);
    time_->setObjectName(QString::number(IDC_TIME));
    // Below the unit marks, so their descenders show.
    time_->Create(this, {0, 92, 196, 30}, IDC_TIME, 319, 320);
    time_->SetEditBitmaps(319, 318);
    time_->SetUpButtonBitmaps(317, 314, 316, 315);
    time_->SetDownButtonBitmaps(313, 310, 312, 311);
    time_->SetConfirmButtonBitmaps(320, 320, 320, 320);
    // The exposure slider has no range here; UpdateControlRanges sets it.
    c.Slider(IDC_EXPOSURE, {8, 124}, 180);

    c.Label(IDC_GAIN_LABEL, QStringLiteral("Gain(dB)"), {8, 142, 70, 16});
    CSkinEdit* gainText = c.ValueText(IDC_GAIN_TEXT, {110, 140, 78, 18});
    gainText->SetBitmaps(294, 295);
    c.Slider(IDC_GAIN, {8, 160}, 180);

    c.Label(IDC_FRAME_SPEED_LABEL, QStringLiteral("Frame Speed"), {8, 178, 70, 16});
    radio(IDC_NORMAL, IDC_NORMAL_LABEL, QStringLiteral("Normal"), {84, 180, 13, 13}, 40)
        ->SetGroupStart(true);
    radio(IDC_HIGH, IDC_HIGH_LABEL, QStringLiteral("High"), {140, 180, 13, 13}, 40);
    c.Label(IDC_DATA_WIDTH_LABEL, QStringLiteral("Data Width"), {8, 196, 70, 16});
    radio(IDC_8BIT, IDC_8BIT_LABEL, QStringLiteral("8Bit"), {84, 198, 13, 13}, 40)
        ->SetGroupStart(true);
    radio(IDC_16BIT, IDC_16BIT_LABEL, QStringLiteral("16Bit"), {140, 198, 13, 13}, 40);
}

CSkinButton& CExposureDlg::Button(int id) const
{
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CExposureDlg::Slider(int id) const
{
    return *static_cast<CSkinSlider*>(controls_.Find(id));
}

// Normal sends speed 2 and High speed 1, the same value RefreshValues tests to tick High.
void CExposureDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_AUTO:
        OnAuto();
        break;
    case IDC_MANUAL:
        OnManual();
        break;
    case IDC_LOCK:
        OnLock();
        break;
    case IDC_EXTEND:
        OnExtend();
        break;
    case IDC_UPDATE:
        OnUpdate();
        break;
    case IDC_NORMAL:
        OnFrameSpeed(2);
        break;
    case IDC_HIGH:
        OnFrameSpeed(1);
        break;
    case IDC_8BIT:
        OnDataWidth(0);
        break;
    case IDC_16BIT:
        OnDataWidth(1);
        break;
    default:
        break;
    }
}

// Read from the manager on each call, so it always reflects the current mode and model.
camera::ExposureScale CExposureDlg::Scale() const
{
    return camera::ReadExposureScale(camera::ReadRecord());
}

// Other panels' values and resolutions can change with exposure settings, so the main camera panel
// rereads both.
void CExposureDlg::RefreshMainPanel()
{
    ICameraPanelDlg& main = services_.CameraPanel();
    main.RefreshValues();
    main.RefreshResolutions();
}

// ---------------------------------------------------------------- refreshes

void CExposureDlg::UpdateControlRanges()
{
    // The record and capability info are read once and used for every decision below.
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraParameterInfo info = camera::ReadInfo();
    const bool running = camera::IsRunning(record);
    // The ranges follow the manager as it is now: a Default or a parameter group may have
    // switched long exposure since the last refresh.
    longExposureOn_ = running && record.longExposure != 0;
    // The lock state is kept so handlers and refreshes can tick the lock without rereading the
    // manager.
    aeLocked_ = record.aeLock != 0;

    camera::ExposureRangeInput in;
    in.running = running;
    in.longExposure = longExposureOn_;
    in.scale = camera::ReadExposureScale(record);
    in.longExpMin = info.longExpMin;
    in.longExpMax = info.longExpMax;
    // The long-exposure limits are also passed as milliseconds, converted by the manager.
    VlxCameraValueToTime(&in.longExpMinMs, info.longExpMin);
    VlxCameraValueToTime(&in.longExpMaxMs, info.longExpMax);
    in.gainMin = info.gainMin;
    in.gainMax = info.gainMax;
    in.analogGainMin = info.analogGainMin;
    in.analogGainMax = info.analogGainMax;
    in.aeTargetMin = info.aeTargetMin;
    in.aeTargetMax = info.aeTargetMax;
    // Every slider and entry range is derived together from this one input.
    const camera::ExposureRanges ranges = camera::RangesOf(in);

    // The gain caption is rewritten from its current text and the model code only while the camera
    // runs.
    if (running) {
        auto* gainLabel = static_cast<QLabel*>(controls_.Find(IDC_GAIN_LABEL));
        gainLabel->setText(QString::fromStdString(
            camera::GainLabel(gainLabel->text().toStdString(), record.modelCode)));
    }
    // Frame speed needs a running camera that supports it; 8Bit needs only a running camera, 16Bit
    // also wide data.
    controls_.Enable(
        {IDC_FRAME_SPEED_LABEL, IDC_NORMAL, IDC_NORMAL_LABEL, IDC_HIGH, IDC_HIGH_LABEL},
        running && info.hasFrameSpeed);
    controls_.Enable({IDC_DATA_WIDTH_LABEL, IDC_8BIT, IDC_8BIT_LABEL}, running);
    controls_.Enable({IDC_16BIT, IDC_16BIT_LABEL}, running && info.hasWideData);
    controls_.Enable({IDC_AUTO, IDC_MANUAL, IDC_LOCK, IDC_AUTO_LABEL, IDC_TARGET, IDC_MANUAL_LABEL,
                         IDC_EXPOSURE_LABEL, IDC_EXTEND},
        running);
    controls_.Enable({IDC_GAIN_LABEL, IDC_GAIN_TEXT, IDC_GAIN}, running && info.hasGain);
    controls_.Enable(
        {IDC_EXPOSURE, IDC_MINUTES_LABEL, IDC_SECONDS_LABEL, IDC_MS_LABEL, IDC_US_LABEL}, running);
    time_->Enable(running ? 1 : 0);
    // The Update button is shown and enabled together, only when the computed ranges say so.
    Button(IDC_UPDATE).setVisible(ranges.updateShown);
    Button(IDC_UPDATE).setEnabled(ranges.updateShown);

    // Ranges are set before any position so the later SetPos calls fall within the new bounds.
    Slider(IDC_EXPOSURE).SetRange(ranges.slider.minimum, ranges.slider.maximum);
    time_->SetRange(ranges.entryMin, ranges.entryMax);
    Slider(IDC_GAIN).SetRange(ranges.gain.minimum, ranges.gain.maximum);
    Slider(IDC_TARGET).SetRange(ranges.target.minimum, ranges.target.maximum);

    Button(IDC_EXTEND).SetCheck(longExposureOn_ ? 1 : 0);
    Button(IDC_LOCK).SetCheck(aeLocked_ ? 1 : 0);
    update();
}

void CExposureDlg::RefreshValues()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraCurParameter current = camera::ReadCurrent();
    const auto exposureUs = std::uint32_t(current.exposureUs);
    // In long exposure the slider works in manager values, converted from whole milliseconds: 2500
    // microseconds gives 2 ms, the remainder dropped.
    if (longExposureOn_) {
        int value = 0;
        VlxCameraTimeToValue(&value, int(exposureUs / 1000u));
        Slider(IDC_EXPOSURE).SetPos(value);
    } else {
        Slider(IDC_EXPOSURE)
            .SetPos(camera::ExposureSliderPosition(camera::ReadExposureScale(record), exposureUs));
    }
    time_->SetValue(exposureUs);
    Slider(IDC_TARGET).SetPos(current.aeTarget);
    // Model code 4 shows gainValue and gain families 1 to 3 show analog gain; for any other case
    // the gain slider keeps its position.
    if (record.modelCode == 4)
        Slider(IDC_GAIN).SetPos(current.gainValue);
    else if (record.gainFamily >= 1 && record.gainFamily <= 3)
        Slider(IDC_GAIN).SetPos(current.analogGain);
    // A locked exposure is shown as Auto, even when the manager's auto state is off.
    const bool autoShown = current.autoExposure != 0 || record.aeLock != 0;
    Button(IDC_AUTO).SetCheck(autoShown ? 1 : 0);
    Button(IDC_MANUAL).SetCheck(autoShown ? 0 : 1);
    Button(IDC_HIGH).SetCheck(current.frameSpeed == 1 ? 1 : 0);
    Button(IDC_NORMAL).SetCheck(current.frameSpeed == 1 ? 0 : 1);
    Button(IDC_16BIT).SetCheck(current.wideData ? 1 : 0);
    Button(IDC_8BIT).SetCheck(current.wideData ? 0 : 1);
    // A refresh discards any unsent long-exposure change and clears the Update mark.
    updatePending_ = false;
    ShowUpdateMark();
    Button(IDC_EXTEND).SetCheck(longExposureOn_ ? 1 : 0);
    Button(IDC_LOCK).SetCheck(aeLocked_ ? 1 : 0);
}

// Enablement changes only while the camera runs; the exposure display and gain text are refreshed
// in every case.
void CExposureDlg::UpdateAeEnabling()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraParameterInfo info = camera::ReadInfo();
    const CameraCurParameter current = camera::ReadCurrent();
    if (camera::IsRunning(record)) {
        const camera::AeEnabling enabling
            = camera::AeEnablingOf(current.autoExposure != 0 || record.aeLock != 0,
                info.hasGain != 0, info.hasLongExposure != 0);
        // Gain follows the auto state only for gain family 3; other families keep what
        // UpdateControlRanges set.
        if (record.gainFamily == 3)
            controls_.Enable({IDC_GAIN_LABEL, IDC_GAIN, IDC_GAIN_TEXT}, enabling.gain);
        controls_.Enable({IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_MINUTES_LABEL, IDC_SECONDS_LABEL,
                             IDC_MS_LABEL, IDC_US_LABEL},
            enabling.exposure);
        time_->Enable(enabling.exposure ? 1 : 0);
        controls_.Enable({IDC_TARGET, IDC_LOCK}, enabling.targetAndLock);
        controls_.Enable({IDC_EXTEND}, enabling.longExposure);
        // The Update button follows long-exposure enabling only while long exposure is on.
        if (longExposureOn_)
            controls_.Enable({IDC_UPDATE}, enabling.longExposure);
    }
    ShowExposure();
    // The gain text is rebuilt from the slider's position so it matches the value RefreshValues
    // set.
    SetGainText(Slider(IDC_GAIN).GetPos());
    update();
}

void CExposureDlg::ShowExposure()
{
    // The time entry shows the manager's current exposure; the frame-rate bar is told only outside
    // long exposure.
    time_->SetValue(std::uint32_t(camera::ReadCurrent().exposureUs));
    if (!longExposureOn_)
        PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
}

// Ticks Extend first so OnExtend reads it as on and takes the same path as a click.
void CExposureDlg::EnableLongExposure()
{
    Button(IDC_EXTEND).SetCheck(1);
    OnExtend();
}

// ---------------------------------------------------------------- handlers

void CExposureDlg::OnAuto()
{
    // After the manager switches, values are reread before enablement, since enablement depends on
    // the new auto state.
    VlxCameraSetAeState(1);
    RefreshValues();
    UpdateAeEnabling();
    RefreshMainPanel();
}

void CExposureDlg::OnManual()
{
    VlxCameraSetAeState(0);
    // Manual clears the lock in the manager, in aeLocked_ and on the button, so all three agree.
    aeLocked_ = false;
    VlxCameraSetAELock(0);
    Button(IDC_LOCK).SetCheck(0);
    // Manual stays manual: only the refreshes of the Auto button follow.
    RefreshValues();
    UpdateAeEnabling();
    RefreshMainPanel();
}

void CExposureDlg::OnLock()
{
    // Locking turns the auto state off and the lock on; unlocking turns auto back on.
    aeLocked_ = Button(IDC_LOCK).GetCheck() != 0;
    VlxCameraSetAeState(aeLocked_ ? 0 : 1);
    VlxCameraSetAELock(aeLocked_ ? 1 : 0);
    RefreshValues();
    UpdateAeEnabling();
}

void CExposureDlg::OnExtend()
{
    longExposureOn_ = Button(IDC_EXTEND).GetCheck() != 0;
    // The record is read before switching, so the scale, model and preview below are those of the
    // mode being left.
    const CameraMgrParameter before = camera::ReadRecord();
    VlxCameraSetLongExposureState(longExposureOn_ ? 1 : 0);
    const camera::ExposureScale scale = camera::ReadExposureScale(before);
    const int position = Slider(IDC_EXPOSURE).GetPos();
    if (longExposureOn_) {
        // For this model and preview setting the preview is set to 0 before the long exposure
        // value is sent.
        if (before.modelCode == 7 && before.previewResolution == 1) {
            VlxCameraSetResPreview(0);
            if (camera::IsRunning(before)) {
                // A restart makes the camera take the full-sensor preview.
                services_.CameraPanel().TogglePlay();
                services_.CameraPanel().TogglePlay();
            }
        }
        int value = 1;
        // The slider's old position becomes milliseconds: in rows, 400 rows at 0.025 ms per row
        // gives 10 ms; otherwise the position already is milliseconds.
        const int milliseconds
            = scale.inRows ? int(double(position) * double(scale.rowTimeMs)) : position;
        VlxCameraTimeToValue(&value, milliseconds);
        VlxCameraSetExposureValue(value);
    } else {
        int milliseconds = 1;
        // Leaving long exposure, the position is a long-exposure value, converted to milliseconds
        // and then to a normal exposure.
        VlxCameraValueToTime(&milliseconds, position);
        VlxCameraSetExposureTimeMS(camera::ExposureAfterLongExposureUs(scale, milliseconds), 1);
        VlxCameraReStartLongExpTime();
    }
    // The Extend state changes the ranges, so they are recomputed before values and enablement are
    // read back.
    UpdateControlRanges();
    RefreshValues();
    UpdateAeEnabling();
    RefreshMainPanel();
}

void CExposureDlg::OnUpdate()
{
    // Sends the typed time and restarts long-exposure timing; this is the only place a
    // long-exposure change reaches the camera.
    VlxCameraSetExposureTimeMS(time_->GetValue(), 1);
    VlxCameraReStartLongExpTime();
    ShowExposure();
    // Posted here whatever the mode, so the frame-rate bar hears of the new exposure even in long
    // exposure.
    PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
    updatePending_ = false;
    ShowUpdateMark();
    services_.CameraPanel().RefreshValues();
}

void CExposureDlg::OnFrameSpeed(int speed)
{
    // Frame speed can change ranges, so ranges, values and enablement are refreshed in that order.
    VlxCameraSetFrameSpeed(speed);
    UpdateControlRanges();
    RefreshValues();
    UpdateAeEnabling();
}

void CExposureDlg::OnDataWidth(int wide)
{
    // Data width is handled like frame speed: the manager changes first, then ranges, values and
    // enablement.
    VlxCameraSetDataWide(wide);
    UpdateControlRanges();
    RefreshValues();
    UpdateAeEnabling();
}

void CExposureDlg::SetGainText(int position)
{
    const CameraMgrParameter record = camera::ReadRecord();
    const camera::GainShown shown
        = camera::GainOfPosition(record.gainFamily, record.modelCode, position);
    // With no setter the model shows no gain value and the text keeps what it had.
    if (shown.setter != camera::GainSetter::None)
        static_cast<CSkinEdit*>(controls_.Find(IDC_GAIN_TEXT))
            ->setText(QString::fromStdString(shown.text));
}

void CExposureDlg::OnSliderChanged(int id)
{
    if (id == IDC_TARGET) {
        // The target goes straight to the manager, with no refresh of other controls.
        VlxCameraSetAeTarget(Slider(IDC_TARGET).GetPos());
        return;
    }
    if (id == IDC_GAIN) {
        const CameraMgrParameter record = camera::ReadRecord();
        const int position = Slider(IDC_GAIN).GetPos();
        const camera::GainShown shown
            = camera::GainOfPosition(record.gainFamily, record.modelCode, position);
        // The gain kind decides which manager call takes the raw slider position.
        if (shown.setter == camera::GainSetter::AnalogGain)
            VlxCameraSetAnalogGain(position);
        else if (shown.setter == camera::GainSetter::GainValue)
            VlxCameraSetGainValue(position);
        if (shown.setter != camera::GainSetter::None)
            static_cast<CSkinEdit*>(controls_.Find(IDC_GAIN_TEXT))
                ->setText(QString::fromStdString(shown.text));
        services_.CameraPanel().RefreshValues();
        return;
    }
    if (id != IDC_EXPOSURE)
        return;
    const int position = Slider(IDC_EXPOSURE).GetPos();
    // In long exposure the entry shows the slider's time: 1500 ms becomes 1,500,000 microseconds,
    // and negative results show as 0.
    if (longExposureOn_) {
        // Nothing reaches the camera until Update.
        int milliseconds = 1;
        VlxCameraValueToTime(&milliseconds, position);
        time_->SetValue(std::uint32_t(std::max(milliseconds, 0)) * 1000u);
        // The mark is redrawn only on the first pending change, not on every drag step.
        if (!updatePending_) {
            updatePending_ = true;
            ShowUpdateMark();
        }
        return;
    }
    const CameraMgrParameter record = camera::ReadRecord();
    const std::uint32_t us
        = camera::SliderPositionToUs(camera::ReadExposureScale(record), position);
    // Two-step models get the time with flag 0 first; the timer resends the manager's current
    // exposure with flag 1 after kReapplyMs.
    if (camera::IsTwoStepExposureModel(record.modelCode)) {
        VlxCameraSetExposureTimeMS(us, 0);
        SetTimer(IDT_EXPOSURE_REAPPLY, kReapplyMs);
    } else {
        VlxCameraSetExposureTimeMS(us, 1);
    }
    ShowExposure();
    services_.CameraPanel().RefreshValues();
}

void CExposureDlg::OnTimeChanged()
{
    const std::uint32_t us = time_->GetValue();
    // The entry works in microseconds; 12,345 microseconds gives 12 ms, the remainder dropped, for
    // the long-exposure conversion.
    const std::uint32_t ms = us / 1000u;
    if (longExposureOn_) {
        int value = 0;
        VlxCameraTimeToValue(&value, int(ms));
        Slider(IDC_EXPOSURE).SetPos(value);
        if (!updatePending_) {
            updatePending_ = true;
            ShowUpdateMark();
        }
    } else {
        // Outside long exposure the slider follows the typed time and the camera takes it at once.
        Slider(IDC_EXPOSURE).SetPos(camera::ExposureSliderPosition(Scale(), us));
        VlxCameraSetExposureTimeMS(us, 1);
    }
    services_.CameraPanel().RefreshValues();
}

void CExposureDlg::OnReapplyTimer()
{
    // The timer is killed first so the resend happens once per slider change.
    KillTimer(IDT_EXPOSURE_REAPPLY);
    VlxCameraSetExposureTimeMS(std::uint32_t(camera::ReadCurrent().exposureUs), 1);
}

void CExposureDlg::ShowUpdateMark()
{
    // Outside long exposure there is no Update button shown, so the mark is left alone;
    // RefreshValues calls this in either mode.
    if (!longExposureOn_)
        return;
    CSkinButton& update = Button(IDC_UPDATE);
    update.setText(
        QString::fromStdString(camera::UpdateCaption(update.text().toStdString(), updatePending_)));
    // Pending changes colour the caption with kPendingColour; otherwise it returns to black.
    update.SetTextColor(updatePending_ ? kPendingColour : 0x000000);
    update.update();
}
