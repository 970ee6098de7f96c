// The "Fluorescence Wizard": a modal window that walks the user through the camera
// manager's two-step fluorescence guide while the live picture is drawn into its own
// preview. The user may pick the dye on a hue slider and switch its colouring on; Imaging
// runs guide step 1 (after the speed-up resolution when asked), Optimize step 2, and
// Finish makes every camera panel read the values the guide set.
//
// Run by the histogram panel after it has prepared the camera. Whichever way it ends, the
// manager draws into the live window again. Escape or closing while a step runs drops the
// step, gives back the speed-up resolution and the long exposure the wizard found, and
// reloads the panels. UI thread only; the manager posts WM_FLUOGUIDE_DONE to it.
#pragma once

#include "camera/FluoGuideMachine.h"
#include "camera/PanelControls.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/ui/MessageWindow.h"

#include <QDialog>

#include <string>
#include <vector>

class CameraFrameSink;
class CLiveDrawingSurface;
class CSkinButton;
class CSkinSlider;
class QComboBox;
class QLabel;
class Services;

class CFluoWizardDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 688;
    static constexpr int IDC_SLIDER = 1094;
    static constexpr int IDC_DEFAULT = 1195;
    static constexpr int IDC_DYE = 1397;
    static constexpr int IDC_CURRENT_LABEL = 1406;
    static constexpr int IDC_CURRENT_COLOUR = 1407;
    static constexpr int IDC_RGB_TEXT = 1408;
    static constexpr int IDC_PREVIEW = 1449;
    static constexpr int IDC_GUIDE_TEXT = 1452;
    static constexpr int IDC_IMAGING = 1454;
    static constexpr int IDC_OPTIMIZE = 1455;
    static constexpr int IDC_FINISH = 1457;
    static constexpr int IDC_SPEED_UP = 1508;
    static constexpr int IDC_SPEED_UP_LABEL = 1509;
    static constexpr int IDC_APPLY = 1535;
    static constexpr int IDC_APPLY_LABEL = 1536;

    // `longExposureBefore`: the camera's long exposure before the launcher switched it on,
    // given back when the wizard is left mid-step.
    CFluoWizardDlg(Services& services, bool longExposureBefore, QWidget* parent = nullptr);
    ~CFluoWizardDlg() override;

    // ---- operations ----
    void LoadDyeSetting();
    void ApplyDyeFromSlider();

    // ---- handlers ----
    void OnImaging();
    void OnOptimize();
    void OnFinish();
    void OnApply();
    void OnDefault();
    LRESULT OnGuideDone(WPARAM wParam, LPARAM lParam);
    // Escape and the window's close: see the class comment.
    void reject() override;

    // ---- what the wizard shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinSlider& Slider() const;
    QString GuideText() const;
    QString RgbText() const;
    CameraFrameSink* PreviewSink() const;
    const camera::FluoGuideMachine& Machine() const { return machine_; }

private:
    void BuildControls();
    void OnCommand(int id);
    void ShowButtons();
    void ShowColour(const FluoDyeSetting& setting);
    void ShowGuideText();
    // Gives the live picture back to where it was drawn before; once.
    void RestoreDrawing();

    Services& services_;
    camera::PanelControls controls_;
    camera::FluoGuideMachine machine_;
    const bool longExposureBefore_;
    CLiveDrawingSurface* preview_ = nullptr;
    QComboBox* dye_ = nullptr;
    QWidget* currentColour_ = nullptr;
    CameraFrameSink* savedTarget_ = nullptr;
    RECT savedRect_ {};
    bool drawingRestored_ = false;
    FluoDyeSetting setting_;
    std::vector<std::string> hueNames_;
};
