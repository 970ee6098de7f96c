// The "Temperature" panel of the Capture page: the sensor cooling target of a cooled
// camera on a slider with its text, the sensor's current temperature, and the camera
// manager's drawing of the temperature over time.
//
// Made by the Capture page as the panel of its temperature section (a child of the
// section's header, which owns it); it binds itself as the services' cooling panel and
// registers as the receiver of the manager's WM_TEMPERATURE_CHANGED at once, and unbinds
// when it dies (the manager's later notices to it are dropped). UI thread only.
#pragma once

#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

class CSkinEdit;
class CSkinSlider;
class QPainter;
class Services;

class CCoolingDlg : public CSkinnedPanel, public MessageWindow, public ICoolingDlg
{
public:
    static constexpr int IDD = 707;
    static constexpr int IDC_TARGET_SLIDER = 1093;
    static constexpr int IDC_TARGET_LABEL = 1531;
    static constexpr int IDC_TARGET_TEXT = 1532;
    static constexpr int IDC_GRAPH_AREA = 1533;
    static constexpr int IDC_CURRENT_LABEL = 1534;
    static constexpr int IDC_CURRENT_TEXT = 1535;

    explicit CCoolingDlg(Services& services, QWidget* parent = nullptr);
    ~CCoolingDlg() override;

    // ---- the page's reload ----
    void UpdateControlRanges() override;
    void UpdateTemperature() override;

    // ---- handlers ----
    // WM_SKINSLIDER_DRAGGING and WM_SKINSLIDER_RELEASED; other sliders' notices do nothing.
    LRESULT OnSliderNotice(WPARAM sliderId, LPARAM);
    LRESULT OnTemperatureChanged(WPARAM, LPARAM);

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinSlider& Slider() const;
    QString TargetText() const;
    QString CurrentText() const;
    // Where the manager draws the temperature, in panel coordinates.
    QRect GraphArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void ShowCurrentTemperature();
    QString Degrees(double celsius) const;

    Services& services_;
    camera::PanelControls controls_;
    CSkinEdit* target_ = nullptr;
    CSkinEdit* current_ = nullptr;
    QString unit_;
};
