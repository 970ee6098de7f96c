// The "File Save" panel of the Capture page: where and how captures are saved (the manager's
// file-save naming or this configuration, time-stamped names, folder, file name, still
// format), continuous shooting and recording with their settings dialogs, the Capture
// action and the Video button, and the capture file queue whose worker lists the files of
// a sequence while the manager keeps writing them.
//
// Made by the Capture page as the panel of its "File Save" section (a child of the
// section's header, which owns it); it binds itself as the services' capture-save panel
// and unbinds when it dies. The manager holds the one capture configuration: every edit
// here is stored in it at once, every camera-state refresh between runs shows it again,
// and every capture starts from it as read at that moment, with what this panel shows
// laid over it. UI thread only, apart from the
// queue's worker (see CaptureFileQueue); the worker is joined before the panel dies.
#pragma once

#include "camera/CaptureFileQueue.h"
#include "camera/CaptureSaveRules.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <functional>

class CImageManager;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinNumberEdit;
class CTimeSpanEdit;
class QDialog;
class QLabel;
class Services;

class CCaptureSaveDlg : public CSkinnedPanel, public MessageWindow, public ICaptureSaveDlg
{
public:
    static constexpr int IDD = 151;
    static constexpr int IDC_PATH = 1059;
    static constexpr int IDC_CAPTURE = 1060;
    static constexpr int IDC_TIME_STAMP = 1061;
    static constexpr int IDC_FILE_NAME = 1062;
    static constexpr int IDC_CONTINUOUS = 1064;
    static constexpr int IDC_FRAMES = 1065;
    static constexpr int IDC_FORMAT = 1066;
    static constexpr int IDC_STOP_VALUE = 1067;
    static constexpr int IDC_CONTINUOUS_CONFIG = 1078;
    static constexpr int IDC_SAVE_DIALOG = 1103;
    static constexpr int IDC_SAVE_CONFIG = 1104;
    static constexpr int IDC_RECORD_CONFIG = 1107;
    static constexpr int IDC_BROWSE = 1108;
    static constexpr int IDC_SEQUENCE_EDIT = 1109;
    static constexpr int IDC_FRAME_COUNTER = 1150;
    static constexpr int IDC_INTERVAL_PLACE = 1197;
    static constexpr int IDC_STOP_MARK = 1275;
    static constexpr int IDC_FRAME_COUNTER_LABEL = 1276;
    static constexpr int IDC_PLAY = 1277;
    static constexpr int IDC_COUNT_TEXT = 1340;
    static constexpr int IDC_STOP_IN_SECONDS = 1349;
    static constexpr int IDC_VIDEO = 1412;
    static constexpr int IDC_COMBINED_MEASURE = 1460;

    // Called on each settings dialog before it runs modally (tests answer it).
    using DialogPrepare = std::function<void(QDialog&)>;
    // Asks for a folder, starting at `current`; an empty answer is a cancel.
    using FolderChooser = std::function<QString(const QString& current)>;
    // Asks for the path of one still, offering `suggested`; an empty answer is a cancel.
    using StillNameChooser = std::function<QString(const QString& suggested)>;

    CCaptureSaveDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CCaptureSaveDlg() override;

    // ---- what the page and the other panels call ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateCameraState() override;
    void Capture() override;
    BOOL IsListWorkerRunning() const override { return queue_.IsRunning() ? 1 : 0; }
    void QueueCapturedFile(const QString& path) override;
    void StopListWorker() override { queue_.RequestStop(); }
    void SetFrameCounter(int frames) override;
    void ShowCountText(BOOL show) override;
    void SetCountText(const QString& text) override;
    void EnableCaptureButton(BOOL enable) override;
    void SetVideoIdle(BOOL enable) override;
    void DisableRunControls() override;
    void SetPlayCaption(const QString& caption) override;
    // Every edit is stored in the manager as it is made, so the panel's copy is the one a
    // parameter group keeps.
    bool GetCaptureConfig(CaptureConfig& out) const override
    {
        out = config_;
        return true;
    }

    // ---- the panel's own operations and handlers ----
    void LoadConfigToControls();
    void UpdateControlStates();
    void StartVideo();
    void OnVideo();
    void OnFormatChanged();
    void OnBrowse();
    void OnContinuousConfig();
    void OnRecordConfig();
    // `listed` files of the running sequence are in the thumbnail list.
    void OnCaptureProgress(int listed);

    void SetDialogPrepare(DialogPrepare prepare) { prepare_ = std::move(prepare); }
    void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    void SetStillNameChooser(StillNameChooser chooser) { stillNamer_ = std::move(chooser); }

    // ---- what the panel shows ----
    const CaptureConfig& Config() const { return config_; }
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinComboBox& FormatList() const { return *format_; }
    CSkinEdit& Edit(int id) const;
    int FrameCounter() const { return frameCounter_; }

private:
    void BuildControls();
    void OnCommand(int id);
    camera::CaptureSaveChoices Choices() const;
    // The capture buttons of this panel and of the frame-rate bar.
    void EnableCaptureButtons(bool enable);
    // After a refusal: the buttons back as the camera's state allows, and why.
    void ReportRefusal(const CaptureConfig& config);
    void SetRecordingLook();
    // The panel's edits go to the manager at once, so it holds the one configuration.
    void StoreConfig();
    // With "Use File Save Dialog": the folder, name and format of the next still, asked for;
    // false when the user cancelled.
    bool AskStillName(camera::CaptureSaveChoices& choices);
    // Runs a settings dialog modally; true on OK.
    bool RunDialog(QDialog& dialog);
    void TakeListedFiles();

    CImageManager& engine_;
    Services& services_;
    camera::PanelControls controls_;
    CaptureConfig config_;
    CSkinComboBox* format_ = nullptr;
    CTimeSpanEdit* interval_ = nullptr;
    int frameCounter_ = 0;
    DialogPrepare prepare_;
    FolderChooser chooser_;
    StillNameChooser stillNamer_;
    // The save dialog runs a nested event loop, in which another capture request may come.
    bool askingName_ = false;
    // Last: its worker is joined before anything it reports to goes away.
    camera::CaptureFileQueue queue_;
};
