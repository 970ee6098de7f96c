// The colour and white-balance panel.
#include "camera/ColorAdjustDlg.h"

#include "camera/ColorAdjustRules.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>

namespace {

// The panel is kept at this fixed size; BuildControls places every control inside it.
constexpr QSize kPanelSize {196, 232};

// One slider row: the slider, its caption label and its value text. BuildControls lays out one row
// for each kRows entry.
struct SliderRow
{
    int slider, label, text;
    const char* caption;
};
// Top to bottom.
constexpr SliderRow kRows[] = {
    {CColorAdjustDlg::IDC_GAMMA, CColorAdjustDlg::IDC_GAMMA_LABEL, CColorAdjustDlg::IDC_GAMMA_TEXT,
        "Gamma"},
    {CColorAdjustDlg::IDC_CONTRAST, CColorAdjustDlg::IDC_CONTRAST_LABEL,
        CColorAdjustDlg::IDC_CONTRAST_TEXT, "Contrast"},
    {CColorAdjustDlg::IDC_SATURATION, CColorAdjustDlg::IDC_SATURATION_LABEL,
        CColorAdjustDlg::IDC_SATURATION_TEXT, "Saturation"},
    {CColorAdjustDlg::IDC_RED, CColorAdjustDlg::IDC_RED_LABEL, CColorAdjustDlg::IDC_RED_TEXT,
        "Red"},
    {CColorAdjustDlg::IDC_GREEN, CColorAdjustDlg::IDC_GREEN_LABEL, CColorAdjustDlg::IDC_GREEN_TEXT,
        "Green"},
    {CColorAdjustDlg::IDC_BLUE, CColorAdjustDlg::IDC_BLUE_LABEL, CColorAdjustDlg::IDC_BLUE_TEXT,
        "Blue"},
};

// Turns the camera info's nonzero flags into bools for the enabling rules; exposureInRows comes
// from the manager record, not from the info.
camera::ColorCapabilities CapabilitiesOf(
    const CameraParameterInfo& info, const CameraMgrParameter& record)
{
    camera::ColorCapabilities caps;
    caps.hasWhiteBalance = info.hasWhiteBalance != 0;
    caps.hasSaturation = info.hasSaturation != 0;
    caps.hasColorMode = info.hasColorMode != 0;
    caps.hasMonochrome = info.hasMonochrome != 0;
    caps.hasBayerMode = info.hasBayerMode != 0;
    caps.hasFlatField = info.hasFlatField != 0;
    caps.exposureInRows = record.exposureInRows != 0;
    return caps;
}

} // namespace

// The controls are built before any handler is attached. The panel binds itself as the services'
// colour panel only at the end, once it can answer calls.
CColorAdjustDlg::CColorAdjustDlg(Services& services, QWidget* parent)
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

    // wParam carries the notification code in its high word and the control id in its low word;
    // only clicks are dispatched.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    // Dragging and release share one handler, so the camera gets each new value while the slider
    // is dragged and once more on release.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM) -> LRESULT {
            OnSliderMoved(int(wParam));
            return 0;
        });

    // Enabling and slider ranges come from the manager's state at construction.
    UpdateControlRanges();
    services_.BindColorPanel(this);
}

CColorAdjustDlg::~CColorAdjustDlg()
{
    // The panel unbinds only when it is still the bound panel, so a panel bound after it is not
    // cleared.
    if (&services_.ColorPanel() == static_cast<IColorAdjustDlg*>(this))
        services_.BindColorPanel(nullptr);
}

void CColorAdjustDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    // Rows start at 6 and step 21, so the sixth row sits at 111 and the check boxes below start at
    // 134.
    int top = 6;
    for (const SliderRow& row : kRows) {
        c.Label(row.label, QString::fromLatin1(row.caption), {8, top, 56, 16});
        c.Slider(row.slider, {62, top + 2}, 90);
        c.ValueText(row.text, {154, top - 1, 36, 18});
        top += 21;
    }
    // Each check is a 13×13 box with its label 17 px to its right.
    auto check = [&](int id, int labelId, const QString& text, QPoint at) {
        c.Button(id, QString(), {at.x(), at.y(), 13, 13}, ButtonBehaviour::CheckBox,
            camera::kCheckSkin, 0);
        c.Label(labelId, text, {at.x() + 17, at.y() - 1, 100, 16});
    };
    check(IDC_ENHANCE, IDC_ENHANCE_LABEL, QStringLiteral("Color Enhancement"), {8, 134});
    check(IDC_MONOCHROME, IDC_MONOCHROME_LABEL, QStringLiteral("Monochrome"), {8, 152});
    c.Button(IDC_DEFAULT, QStringLiteral("Default"), {136, 142, 54, 18},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    // Both captions need the face's whole width.
    c.Button(IDC_WHITE_BALANCE, QStringLiteral("White Balance"), {8, 172, 88, 19},
        ButtonBehaviour::PushButton, camera::kWideButtonSkin, 0);
    c.Button(IDC_BLACK_BALANCE, QStringLiteral("Black Balance"), {102, 172, 88, 19},
        ButtonBehaviour::PushButton, camera::kWideButtonSkin, 0);
    c.Button(IDC_AREA_WB, QStringLiteral("Area WB"), {8, 198, 58, 18}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    c.Button(IDC_FLAT_FIELDING, QStringLiteral("FlatFielding"), {72, 198, 90, 18},
        ButtonBehaviour::PushButton, camera::kSmallButtonSkin);
    c.Button(IDC_FLAT_FIELD_ON, QString(), {170, 200, 13, 13}, ButtonBehaviour::CheckBox,
        camera::kCheckSkin, 0);

    // Never shown: they only mirror the camera's modes.
    for (auto [id, group] : {std::pair {IDC_SMOOTH, true}, {IDC_SHARP, false},
             {IDC_COLOUR_CHOICE, true}, {IDC_MONOCHROME_CHOICE, false}}) {
        // SetGroupStart begins a new group at Smooth and at Colour choice, which makes two radio
        // pairs. All four share one spot because they stay hidden.
        CSkinButton* radio = c.Button(
            id, QString(), {8, 220, 13, 13}, ButtonBehaviour::RadioButton, camera::kRadioSkin, 0);
        radio->SetGroupStart(group);
        radio->hide();
    }
    c.Label(IDC_SMOOTH_LABEL, QStringLiteral("Smooth"), {8, 220, 40, 14})->hide();
    c.Label(IDC_SHARP_LABEL, QStringLiteral("Sharp"), {8, 220, 40, 14})->hide();
}

// Requires that `id` names a button built in BuildControls; the result is cast without a check.
CSkinButton& CColorAdjustDlg::Button(int id) const
{
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CColorAdjustDlg::Slider(int id) const
{
    return *static_cast<CSkinSlider*>(controls_.Find(id));
}

// An unknown id gives an empty text here, while SetText below requires that the edit exists.
QString CColorAdjustDlg::Text(int id) const
{
    auto* edit = static_cast<CSkinEdit*>(controls_.Find(id));
    return edit ? edit->text() : QString();
}

void CColorAdjustDlg::SetText(int id, const QString& text)
{
    static_cast<CSkinEdit*>(controls_.Find(id))->setText(text);
}

void CColorAdjustDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_ENHANCE:
        OnColorEnhancement();
        break;
    case IDC_MONOCHROME:
        OnMonochrome();
        break;
    case IDC_WHITE_BALANCE:
        OnWhiteBalance();
        break;
    case IDC_BLACK_BALANCE:
        OnBlackBalance();
        break;
    case IDC_AREA_WB:
        OnAreaWhiteBalance();
        break;
    case IDC_FLAT_FIELDING:
        OnFlatFielding();
        break;
    case IDC_FLAT_FIELD_ON:
        OnFlatFieldToggle();
        break;
    case IDC_DEFAULT:
        OnDefault();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- reload

void CColorAdjustDlg::UpdateControlRanges()
{
    // The three records are read once, and ColorEnablingOf decides every enable group from them.
    const CameraMgrParameter record = camera::ReadRecord();
    const CameraParameterInfo info = camera::ReadInfo();
    const CameraCurParameter current = camera::ReadCurrent();
    const camera::ColorEnabling on = camera::ColorEnablingOf(camera::IsRunning(record),
        CapabilitiesOf(info, record), current.colorEnhance != 0, current.monochrome != 0);

    controls_.Enable(
        {IDC_RED, IDC_RED_LABEL, IDC_RED_TEXT, IDC_GREEN, IDC_GREEN_LABEL, IDC_GREEN_TEXT, IDC_BLUE,
            IDC_BLUE_LABEL, IDC_BLUE_TEXT, IDC_WHITE_BALANCE, IDC_BLACK_BALANCE, IDC_AREA_WB},
        on.channelGains);
    controls_.Enable({IDC_SATURATION, IDC_SATURATION_LABEL, IDC_SATURATION_TEXT}, on.saturation);
    controls_.Enable({IDC_GAMMA, IDC_GAMMA_LABEL, IDC_GAMMA_TEXT, IDC_CONTRAST, IDC_CONTRAST_LABEL,
                         IDC_CONTRAST_TEXT},
        on.gammaContrast);
    controls_.Enable(
        {IDC_COLOUR_CHOICE, IDC_ENHANCE_LABEL, IDC_MONOCHROME_LABEL, IDC_MONOCHROME}, on.colorMode);
    controls_.Enable({IDC_ENHANCE}, on.colorEnhancement);
    controls_.Enable({IDC_MONOCHROME_CHOICE}, on.monochromeChoice);
    controls_.Enable({IDC_FLAT_FIELDING, IDC_DEFAULT}, on.flatFieldCalc);
    controls_.Enable({IDC_FLAT_FIELD_ON}, on.flatFieldToggle);
    controls_.Enable({IDC_SMOOTH_LABEL, IDC_SMOOTH, IDC_SHARP_LABEL, IDC_SHARP}, on.bayerMode);

    // A running camera supplies its own ranges. Otherwise fixed ranges apply: gains and saturation
    // 0–255, gamma 20–150 and contrast 0–100.
    if (camera::IsRunning(record)) {
        Slider(IDC_RED).SetRange(info.redGainMin, info.redGainMax);
        Slider(IDC_GREEN).SetRange(info.greenGainMin, info.greenGainMax);
        Slider(IDC_BLUE).SetRange(info.blueGainMin, info.blueGainMax);
        Slider(IDC_GAMMA).SetRange(info.gammaMin, info.gammaMax);
        Slider(IDC_CONTRAST).SetRange(info.contrastMin, info.contrastMax);
        Slider(IDC_SATURATION).SetRange(info.saturationMin, info.saturationMax);
    } else {
        for (int id : {IDC_RED, IDC_GREEN, IDC_BLUE})
            Slider(id).SetRange(0, 255);
        Slider(IDC_GAMMA).SetRange(20, 150);
        Slider(IDC_CONTRAST).SetRange(0, 100);
        Slider(IDC_SATURATION).SetRange(0, 255);
    }
    update();
}

// The controls take the camera's current values without sending anything back. Sharp and Smooth
// get opposite checks, so exactly one of them shows bayerMode.
void CColorAdjustDlg::LoadFromCamera()
{
    const CameraCurParameter current = camera::ReadCurrent();
    Button(IDC_ENHANCE).SetCheck(current.colorEnhance ? 1 : 0);
    Button(IDC_MONOCHROME).SetCheck(current.monochrome ? 1 : 0);
    Button(IDC_FLAT_FIELD_ON).SetCheck(current.flatField ? 1 : 0);
    Slider(IDC_RED).SetPos(current.redGain);
    Slider(IDC_GREEN).SetPos(current.greenGain);
    Slider(IDC_BLUE).SetPos(current.blueGain);
    Slider(IDC_SATURATION).SetPos(current.saturation);
    Slider(IDC_CONTRAST).SetPos(current.contrast);
    Slider(IDC_GAMMA).SetPos(current.gamma);
    Button(IDC_SHARP).SetCheck(current.bayerMode ? 1 : 0);
    Button(IDC_SMOOTH).SetCheck(current.bayerMode ? 0 : 1);
    // false: this reload does not ask the camera panel to refresh.
    ShowWhiteBalanceCaption(false);
    update();
}

// Saturation enabling is worked out again before the texts, which are taken from the slider
// positions rather than from the camera.
void CColorAdjustDlg::UpdateValueTexts()
{
    EnableSaturation();
    SetText(
        IDC_RED_TEXT, QString::fromStdString(camera::ChannelGainText(Slider(IDC_RED).GetPos())));
    SetText(IDC_GREEN_TEXT,
        QString::fromStdString(camera::ChannelGainText(Slider(IDC_GREEN).GetPos())));
    SetText(
        IDC_BLUE_TEXT, QString::fromStdString(camera::ChannelGainText(Slider(IDC_BLUE).GetPos())));
    SetText(IDC_GAMMA_TEXT, QString::number(Slider(IDC_GAMMA).GetPos()));
    SetText(IDC_CONTRAST_TEXT, QString::number(Slider(IDC_CONTRAST).GetPos()));
    SetText(IDC_SATURATION_TEXT, QString::number(Slider(IDC_SATURATION).GetPos()));
}

void CColorAdjustDlg::EnableSaturation()
{
    const CameraMgrParameter record = camera::ReadRecord();
    // A camera that is not running keeps the enabling that UpdateControlRanges set.
    if (!camera::IsRunning(record))
        return;
    const bool on = camera::SaturationEnabled(CapabilitiesOf(camera::ReadInfo(), record),
        Button(IDC_ENHANCE).GetCheck() != 0, Button(IDC_MONOCHROME).GetCheck() != 0);
    controls_.Enable({IDC_SATURATION, IDC_SATURATION_LABEL, IDC_SATURATION_TEXT}, on);
}

void CColorAdjustDlg::ShowWhiteBalanceCaption(bool refreshMainPanel)
{
    const CameraMgrParameter record = camera::ReadRecord();
    // The caption switches only when the record's gainFamily is 3; for any other family the button
    // keeps "White Balance".
    if (record.gainFamily != 3)
        return;
    const CameraCurParameter current = camera::ReadCurrent();
    Button(IDC_WHITE_BALANCE).setText(LoadString(current.wbMode ? IDS_MANUAL_WB : IDS_AUTO_WB));
    // The handlers pass true so the camera panel shows the gains they changed.
    if (refreshMainPanel)
        services_.CameraPanel().RefreshValues();
}

void CColorAdjustDlg::ShowCameraGains()
{
    const CameraCurParameter current = camera::ReadCurrent();
    // Each gain goes to both its slider and its text, so the two agree after a balance.
    for (auto [slider, text, gain] : {std::tuple {IDC_RED, IDC_RED_TEXT, current.redGain},
             {IDC_GREEN, IDC_GREEN_TEXT, current.greenGain},
             {IDC_BLUE, IDC_BLUE_TEXT, current.blueGain}}) {
        Slider(slider).SetPos(gain);
        SetText(text, QString::fromStdString(camera::ChannelGainText(gain)));
    }
}

// ---------------------------------------------------------------- handlers

void CColorAdjustDlg::OnSliderMoved(int id)
{
    switch (id) {
    case IDC_GAMMA:
        // The value goes to the camera first and then to its text; both use the slider's current
        // position.
        VlxCameraSetGammaValue(Slider(id).GetPos());
        SetText(IDC_GAMMA_TEXT, QString::number(Slider(id).GetPos()));
        break;
    case IDC_CONTRAST:
        VlxCameraSetContrastValue(Slider(id).GetPos());
        SetText(IDC_CONTRAST_TEXT, QString::number(Slider(id).GetPos()));
        break;
    case IDC_SATURATION:
        VlxCameraSetSaturationValue(Slider(id).GetPos());
        SetText(IDC_SATURATION_TEXT, QString::number(Slider(id).GetPos()));
        break;
    case IDC_RED:
    case IDC_GREEN:
    case IDC_BLUE:
        // Moving any colour slider sends all three gains, because VlxCameraSetGain takes them
        // together.
        ApplyRgbGains();
        break;
    default:
        break;
    }
}

void CColorAdjustDlg::ApplyRgbGains()
{
    const int red = Slider(IDC_RED).GetPos();
    const int green = Slider(IDC_GREEN).GetPos();
    const int blue = Slider(IDC_BLUE).GetPos();
    SetText(IDC_RED_TEXT, QString::fromStdString(camera::ChannelGainText(red)));
    SetText(IDC_GREEN_TEXT, QString::fromStdString(camera::ChannelGainText(green)));
    SetText(IDC_BLUE_TEXT, QString::fromStdString(camera::ChannelGainText(blue)));
    VlxCameraSetGain(red, green, blue);
    // The gains have changed, so the white-balance caption and the camera panel are shown again.
    ShowWhiteBalanceCaption(true);
}

void CColorAdjustDlg::OnColorEnhancement()
{
    // The check state is passed to the camera as it stands.
    VlxCameraSetColorEnhancement(Button(IDC_ENHANCE).GetCheck());
    EnableSaturation();
    update();
}

void CColorAdjustDlg::OnMonochrome()
{
    const bool monochrome = Button(IDC_MONOCHROME).GetCheck() != 0;
    VlxCameraSetMonochrome(monochrome ? 1 : 0);
    const CameraMgrParameter record = camera::ReadRecord();
    // Colour enhancement stays enabled only while monochrome is off, and only on a running camera
    // with a colour mode.
    if (camera::IsRunning(record) && camera::ReadInfo().hasColorMode)
        controls_.Enable({IDC_ENHANCE_LABEL, IDC_ENHANCE}, !monochrome);
    EnableSaturation();
    update();
}

void CColorAdjustDlg::OnWhiteBalance()
{
    // Any result other than 1 shows the message.
    if (VlxCameraSetAWBState(1) != 1)
        AfxMessageBox(IDS_NO_COLOR_TEMPERATURE_AREA, MB_OK);
    // The camera's gains are shown whether or not it balanced.
    ShowCameraGains();
    ShowWhiteBalanceCaption(true);
}

void CColorAdjustDlg::OnBlackBalance()
{
    VlxCameraSetABBState(1);
    LoadFromCamera();
    UpdateValueTexts();
}

void CColorAdjustDlg::OnAreaWhiteBalance()
{
    // No picked area leaves the camera untouched.
    std::optional<RECT> area = camera::PickLiveArea(services_, areaPicker_);
    if (!area)
        return;
    VlxCameraSetAreaWBState(&*area);
    ShowCameraGains();
}

void CColorAdjustDlg::OnFlatFielding()
{
    // On failure the toggle is not enabled and the controls are not reloaded.
    if (VlxCameraCalcFlatFielding() != 1) {
        AfxMessageBox(IDS_FLAT_FIELDING_FAILED, MB_OK);
        return;
    }
    // After a calculation, the toggle follows the camera info's flat-field flag, and the reload
    // shows its new state.
    controls_.Enable({IDC_FLAT_FIELD_ON}, camera::ReadInfo().hasFlatField != 0);
    LoadFromCamera();
}

void CColorAdjustDlg::OnFlatFieldToggle()
{
    // The toggle's check state goes straight to the camera.
    VlxCameraSetFlatFieldingState(Button(IDC_FLAT_FIELD_ON).GetCheck());
}

void CColorAdjustDlg::OnDefault()
{
    VlxCameraParameterDefault(2);
    // The page reloads every camera panel, so every panel shows the defaults and not just this
    // one.
    services_.CapturePage().ReloadCameraPanels();
}
