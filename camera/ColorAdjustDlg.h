// The "Color Control" panel of the Capture page: red, green and blue gains, gamma,
// contrast and saturation, colour enhancement and monochrome, one-shot white balance over
// the whole picture or a drawn area, black balance, flat-field correction and the colour
// defaults.
//
// Made by the Capture page as the panel of its colour section (a child of the section's
// header, which owns it); it binds itself as the services' colour panel at once and
// unbinds when it dies. It keeps no colour state: every change goes straight to the
// manager and every reload re-reads it. UI thread only.
#pragma once

#include "camera/LiveAreaPick.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class Services;

class CColorAdjustDlg : public CSkinnedPanel, public MessageWindow, public IColorAdjustDlg
{
public:
    static constexpr int IDD = 148;
    static constexpr int IDC_GAMMA = 1006;
    static constexpr int IDC_CONTRAST = 1009;
    static constexpr int IDC_SATURATION = 1013;
    static constexpr int IDC_RED = 1036;
    static constexpr int IDC_BLUE = 1038;
    static constexpr int IDC_GREEN = 1040;
    static constexpr int IDC_ENHANCE = 1042;
    static constexpr int IDC_MONOCHROME = 1044;
    static constexpr int IDC_CONTRAST_LABEL = 1068;
    static constexpr int IDC_GAMMA_LABEL = 1069;
    static constexpr int IDC_BLUE_LABEL = 1070;
    static constexpr int IDC_GREEN_LABEL = 1071;
    static constexpr int IDC_RED_LABEL = 1072;
    static constexpr int IDC_SATURATION_LABEL = 1073;
    static constexpr int IDC_DEFAULT = 1083;
    static constexpr int IDC_BLACK_BALANCE = 1084;
    static constexpr int IDC_AREA_WB = 1085;
    static constexpr int IDC_SMOOTH = 1113;
    static constexpr int IDC_SHARP = 1114;
    static constexpr int IDC_WHITE_BALANCE = 1122;
    static constexpr int IDC_ENHANCE_LABEL = 1127;
    static constexpr int IDC_MONOCHROME_LABEL = 1128;
    static constexpr int IDC_SMOOTH_LABEL = 1129;
    static constexpr int IDC_SHARP_LABEL = 1130;
    static constexpr int IDC_GAMMA_TEXT = 1178;
    static constexpr int IDC_CONTRAST_TEXT = 1179;
    static constexpr int IDC_SATURATION_TEXT = 1180;
    static constexpr int IDC_RED_TEXT = 1181;
    static constexpr int IDC_GREEN_TEXT = 1182;
    static constexpr int IDC_BLUE_TEXT = 1183;
    static constexpr int IDC_COLOUR_CHOICE = 1280;
    static constexpr int IDC_MONOCHROME_CHOICE = 1281;
    static constexpr int IDC_FLAT_FIELDING = 1284;
    static constexpr int IDC_FLAT_FIELD_ON = 1285;

    explicit CColorAdjustDlg(Services& services, QWidget* parent = nullptr);
    ~CColorAdjustDlg() override;

    // ---- the page's reload ----
    void UpdateControlRanges() override;
    void UpdateValues() override { LoadFromCamera(); }
    void UpdateLabels() override { UpdateValueTexts(); }

    // ---- operations other panels call ----
    void LoadFromCamera();
    void UpdateValueTexts();
    void OnWhiteBalance() override;
    void OnBlackBalance() override;

    // ---- handlers ----
    void OnSliderMoved(int id);
    void OnColorEnhancement();
    void OnMonochrome();
    void OnAreaWhiteBalance();
    void OnFlatFielding();
    void OnFlatFieldToggle();
    void OnDefault();
    void SetAreaPicker(camera::LiveAreaPicker picker) { areaPicker_ = std::move(picker); }

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinSlider& Slider(int id) const;
    QString Text(int id) const;

private:
    void BuildControls();
    void OnCommand(int id);
    void ApplyRgbGains();
    // The three gains from the camera into the sliders and their texts.
    void ShowCameraGains();
    // Gain family 3 names its white balance after the camera's mode.
    void ShowWhiteBalanceCaption(bool refreshMainPanel);
    void SetText(int id, const QString& text);
    void EnableSaturation();

    Services& services_;
    camera::PanelControls controls_;
    camera::LiveAreaPicker areaPicker_;
};
