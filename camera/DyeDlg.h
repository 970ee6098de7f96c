// The "Fluorescence Color" panel of the Capture page: the dye whose wavelengths and display
// colour the camera manager applies to the live picture, chosen by name in a combo box, by
// a slider along the dyes ordered by hue, or by one of seven colour swatches; an Apply
// check box switches the colouring on and off, Default restores the manager's dye.
//
// Made by the Capture page as the panel of its fluorescence colour section (a child of the
// section's header, which owns it); it binds itself as the services' dye panel at once and
// unbinds when it dies. UI thread only.
#pragma once

#include "camera/DyeChoice.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <string>
#include <vector>

class CSkinButton;
class CSkinComboBox;
class CSkinSlider;
class Services;

class CDyeDlg : public CSkinnedPanel, public MessageWindow, public IDyeDlg
{
public:
    static constexpr int IDD = 704;
    static constexpr int IDC_SLIDER = 1093;
    static constexpr int IDC_DEFAULT = 1195;
    static constexpr int IDC_SWATCH_FIRST = 1399; // to 1405, left to right
    static constexpr int IDC_DYE_TYPE_LABEL = 1398;
    static constexpr int IDC_DYE = 1397;
    static constexpr int IDC_CURRENT_LABEL = 1406;
    static constexpr int IDC_CURRENT_COLOUR = 1407;
    static constexpr int IDC_RGB_TEXT = 1408;
    static constexpr int IDC_APPLY = 1473;
    static constexpr int IDC_APPLY_LABEL = 1474;
    static constexpr int kNameLimit = 25;

    explicit CDyeDlg(Services& services, QWidget* parent = nullptr);
    ~CDyeDlg() override;

    // ---- the page's reload ----
    void UpdateControlRanges() override { UpdateEnableState(); }
    void UpdateValues() override { LoadDyeSetting(); }
    void UpdateEnableState();
    void LoadDyeSetting();

    // ---- handlers ----
    void OnDyeSelected();
    void OnSliderChanged();
    // A press at `point` (panel coordinates); true when it hit a swatch.
    bool OnSwatchPress(QPoint point);
    void OnApply();
    void OnDefault();

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinSlider& Slider() const;
    CSkinComboBox& Dye() const { return *dye_; }
    QString RgbText() const;
    QColor CurrentColour() const { return current_; }
    const FluoDyeSetting& Setting() const { return setting_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void ApplyDye(camera::DyeColourMode mode);
    void SelectDyeEntry(const std::string& name);
    void ShowColour(int red, int green, int blue);
    std::vector<std::string> Entries() const;

    Services& services_;
    camera::PanelControls controls_;
    CSkinComboBox* dye_ = nullptr;
    QWidget* currentSwatch_ = nullptr;
    std::vector<std::string> hueNames_;
    FluoDyeSetting setting_;
    QColor current_ {255, 255, 255};
};
