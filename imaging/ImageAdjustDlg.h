// The "Image Processing" panel of the Image page: five sliders that adjust the shown
// picture while they move, Apply and Default, and the buttons that start the levels
// editor, the depth-of-field fusion and the stitching job.
//
// The panel only asks the picture engine; the view's adjustment worker re-renders. The
// stitching road: idle (no progress window, Stitching enabled) -> running (the window
// shows a moving bar, Stitching disabled) -> finished (result text and OK shown,
// Stitching enabled) -> idle when OK is pressed, or at once when the program closes (the
// job cancelled, the window removed). The job reports through WM_STITCH_DONE; a result
// that arrives after the window was removed is still listed and opened.
// UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CImageManager;
class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class CStitchProgressDlg;
class Services;
class StitchJob;

class CImageAdjustDlg : public QWidget, public MessageWindow, public IImageAdjustDlg
{
public:
    static constexpr int IDD = 141;
    static constexpr int IDC_APPLY = 1023;
    static constexpr int IDC_DEFAULT = 1024;
    static constexpr int IDC_LEVELS = 1192;
    static constexpr int IDC_EXTEND_DOF = 1193;
    static constexpr int IDC_STITCHING = 1435;
    static constexpr int kWidth = 198;
    static constexpr int kHeight = 318;

    // `job` is the stitching job the panel starts; null: the program's one job.
    CImageAdjustDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr,
        StitchJob* job = nullptr);
    // Removes a progress window it still holds; a job still running posts to nobody.
    ~CImageAdjustDlg() override;

    // ---- IImageAdjustDlg ----
    // Neutral positions and texts; the engine is not asked (it resets itself).
    void ResetSliders() override;
    void EndStitching() override;

    void UpdateValueTexts();

    // ---- commands ----
    void OnApply();
    void OnDefault();
    void OnLevels();
    void OnExtendDof();
    void OnStitching();
    // What the slider messages run: the slider's value text and its request.
    void OnSliderMoved(int sliderId);

    // The levels editor and the fusion dialog run modally; tests replace them.
    void SetLevelsRunner(std::function<void()> runner) { levelsRunner_ = std::move(runner); }
    void SetExtendDofRunner(std::function<void()> runner) { dofRunner_ = std::move(runner); }

    CSkinSlider* Slider(int sliderId) const;
    CSkinEdit* ValueEdit(int editId) const;
    CSkinButton* StitchingButton() const { return stitching_; }
    CStitchProgressDlg* ProgressDialog() const { return progress_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row
    {
        CSkinSlider* slider = nullptr;
        CSkinEdit* edit = nullptr;
    };
    void BuildControls();
    void AfterEdit();
    BOOL StartJob(const std::string& folder);
    void GetOutputPath(std::string* out) const;
    void OnStitchDone(bool stitched);
    void OnStitchClosed();

    CImageManager& engine_;
    Services& services_;
    StitchJob* job_;
    Row rows_[5];
    CSkinButton* stitching_ = nullptr;
    std::unique_ptr<CStitchProgressDlg> progress_;
    std::function<void()> levelsRunner_;
    std::function<void()> dofRunner_;
    QImage background_;
};
