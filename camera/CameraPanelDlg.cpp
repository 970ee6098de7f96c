// The main camera control panel.
#include "camera/CameraPanelDlg.h"

#include "camera/ExposureScale.h"
#include "camera/LiveAreaPick.h"
#include "camera/ManagerReads.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QStyle>

#include <opencv2/core.hpp>

#include <algorithm>

namespace {

// The fixed size of the panel; every control in BuildControls is placed inside it.
constexpr QSize kPanelSize {196, 192};
constexpr int kTextMargin = 4;

// The skin bitmaps of the panel's controls: normal, pressed, hover, disabled.
struct Skin
{
    UINT normal, pressed, hover, disabled;
};
constexpr Skin kCheckSkin {180, 179, 0, 181};
constexpr Skin kLockSkin {175, 174, 0, 178};
constexpr Skin kPlayStoppedSkin {189, 193, 190, 192};
constexpr Skin kPlayRunningSkin {380, 381, 383, 382};
constexpr Skin kCropSkin {202, 211, 203, 205};
constexpr Skin kRestoreSkin {206, 210, 208, 209};
constexpr Skin kWideButtonSkin {677, 676, 679, 678};
constexpr Skin kComboSkin {303, 300, 302, 301};

// The four bitmaps from Skin fill the first four slots of SetBitmaps, and the margin is passed
// last. The default margin is kTextMargin, and the wide buttons with the longest captions pass 0.
void ApplySkin(CSkinButton* button, const Skin& skin, int textMargin = kTextMargin)
{
    button->SetBitmaps(
        skin.normal, skin.pressed, skin.hover, skin.disabled, 0, 0, 0, 0, textMargin);
}

using camera::ReadExposureScale;
using camera::ReadRecord;

// Services can hand back null widgets, so showing, hiding and repainting skip them.
void SetShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

void Repaint(QWidget* widget)
{
    if (widget)
        widget->update();
}

} // namespace

// Control and Button dereference findChild, so BuildControls must run before the handlers and
// before UpdateControlRanges. The panel is bound to the Services only at the end, once it is fully
// built.
CCameraPanelDlg::CCameraPanelDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    // The panel's template is set in Arial 8.
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    BuildControls();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // Only BN_CLICKED in the high word goes on, with the control id taken from the low word.
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // A preview change also clears every measurement and refreshes the layer list; a capture
        // change only redraws both lists.
        if (wParam == IDC_PREVIEW_LIST) {
            OnPreviewResolutionChanged();
            previewList_->update();
            captureList_->update();
            engine_.ClearAllMeasurements();
            services_.LayerPanel().RefreshLayerList();
        } else if (wParam == IDC_CAPTURE_LIST) {
            OnCaptureResolutionChanged();
            previewList_->update();
            captureList_->update();
        }
        return 0;
    });
    // Dragging and release both apply the exposure, so the camera follows the thumb while it is
    // being dragged.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (wParam == IDC_EXPOSURE_SLIDER)
                OnExposureSlider(int(lParam));
            return 0;
        });
    OnMessage(WM_WBWIZARD_CLOSED, [this](WPARAM w, LPARAM l) { return OnWizardClosed(w, l); });
    OnMessage(WM_CAMERA_REMOVED, [this](WPARAM w, LPARAM l) { return OnCameraRemoved(w, l); });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        OnTimer(id);
        return 0;
    });

    // The enabling is set first; RefreshResolutions then narrows the exposure controls when the
    // camera runs with manual exposure.
    UpdateControlRanges();
    RefreshResolutions();
    services_.BindCameraPanel(this);
}

CCameraPanelDlg::~CCameraPanelDlg()
{
    // The binding is cleared only while it still points at this panel, so a panel bound later
    // stays bound.
    if (&services_.CameraPanel() == static_cast<ICameraPanelDlg*>(this))
        services_.BindCameraPanel(nullptr);
    // The QPointer yields null when the wizard is already gone, and deleting null does nothing.
    delete wizard_.data();
}

// ---------------------------------------------------------------- controls

void CCameraPanelDlg::BuildControls()
{
    auto label = [this](int id, const QString& text, QRect place) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName(QString::number(id));
        widget->setGeometry(place);
        // A translucent background lets the panel's skin show behind the text.
        widget->setAttribute(Qt::WA_TranslucentBackground);
        return widget;
    };
    auto button = [this](int id, const QString& text, QRect place, ButtonBehaviour behaviour,
                      const Skin& skin, int margin = kTextMargin) {
        auto* widget = new CSkinButton(this, behaviour);
        widget->SetDlgCtrlID(id);
        widget->setObjectName(QString::number(id));
        widget->setText(text);
        widget->setGeometry(place);
        ApplySkin(widget, skin, margin);
        return widget;
    };
    auto mark = [this](int id, UINT bitmap, QRect place) {
        auto* widget = new QLabel(this);
        widget->setObjectName(QString::number(id));
        widget->setPixmap(QPixmap::fromImage(SkinBitmap::Load(bitmap)));
        widget->setGeometry(place);
        // The lock marks start hidden, and ShowLockMarks reveals them when the resolutions are
        // locked.
        widget->hide();
    };

    label(IDC_PREVIEW_LABEL, QStringLiteral("Preview Resolution"), {8, 3, 140, 15});
    previewList_ = new CSkinComboBox(this);
    captureList_ = new CSkinComboBox(this);
    // Both lists get the same skin and size; only their id and top edge (19 and 57) differ.
    for (auto [list, id, top] :
        {std::tuple {previewList_, IDC_PREVIEW_LIST, 19}, {captureList_, IDC_CAPTURE_LIST, 57}}) {
        list->SetDlgCtrlID(id);
        list->setObjectName(QString::number(id));
        list->SetBitmaps(
            kComboSkin.normal, kComboSkin.pressed, kComboSkin.hover, kComboSkin.disabled);
        list->setGeometry(8, top, 129, 19);
    }
    label(IDC_CAPTURE_LABEL, QStringLiteral("Capture Resolution"), {8, 41, 140, 15});
    mark(IDC_PREVIEW_LOCK_MARK, 177, {141, 22, 12, 12});
    mark(IDC_CAPTURE_LOCK_MARK, 176, {141, 60, 12, 12});
    button(
        IDC_RESOLUTION_LOCK, QString(), {160, 38, 20, 20}, ButtonBehaviour::CheckBox, kLockSkin, 0);

    label(IDC_EXPOSURE_LABEL, QStringLiteral("Exposure"), {8, 81, 100, 15});
    exposureSlider_ = new CSkinSlider(this);
    exposureSlider_->SetDlgCtrlID(IDC_EXPOSURE_SLIDER);
    exposureSlider_->setObjectName(QString::number(IDC_EXPOSURE_SLIDER));
    exposureSlider_->move(8, 98);
    exposureSlider_->SetBitmapChannel(168, 169, 0, 0, 0, 0);
    exposureSlider_->SetBitmapThumb(165, 165, 1, CSkinSlider::kColourAtPoint, 0, 0);
    exposureSlider_->SetRange(1, 10000);

    exposureTime_ = new CSkinEdit(this);
    exposureTime_->SetDlgCtrlID(IDC_EXPOSURE_TIME);
    exposureTime_->setObjectName(QString::number(IDC_EXPOSURE_TIME));
    exposureTime_->SetBitmaps(294, 295);
    exposureTime_->SetClickFocus(1, nullptr);
    exposureTime_->setGeometry(8, 117, 84, 19);
    button(IDC_AUTO_EXPOSURE, QString(), {100, 120, 14, 14}, ButtonBehaviour::CheckBox, kCheckSkin);
    label(IDC_AUTO_EXPOSURE_LABEL, QStringLiteral("Auto Exposure"), {118, 118, 78, 17});

    // The two longest captions of the four need the face's whole width.
    button(IDC_WHITE_BALANCE, QStringLiteral("White Balance"), {8, 143, 86, 19},
        ButtonBehaviour::PushButton, kWideButtonSkin, 0);
    button(IDC_DEFAULT_SETTING, QStringLiteral("Default Setting"), {100, 143, 86, 19},
        ButtonBehaviour::PushButton, kWideButtonSkin, 0);
    button(IDC_WB_WIZARD, QStringLiteral("WB Wizard"), {8, 167, 86, 19},
        ButtonBehaviour::PushButton, kWideButtonSkin);
    button(IDC_FLUO_WIZARD, QStringLiteral("Fluo Wizard"), {100, 167, 86, 19},
        ButtonBehaviour::PushButton, kWideButtonSkin);

    // Never shown: their state and actions serve the other windows.
    button(IDC_PLAY, LoadString(IDS_PLAY), {8, 192, 69, 19}, ButtonBehaviour::PushButton,
        kPlayStoppedSkin)
        ->hide();
    button(IDC_FLIP_H, QString(), {8, 192, 14, 14}, ButtonBehaviour::CheckBox, kCheckSkin)->hide();
    button(IDC_FLIP_V, QString(), {8, 192, 14, 14}, ButtonBehaviour::CheckBox, kCheckSkin)->hide();
    button(IDC_CROP, QString(), {8, 192, 24, 24}, ButtonBehaviour::PushButton, kCropSkin)->hide();
    button(IDC_RESTORE, QString(), {8, 192, 24, 24}, ButtonBehaviour::PushButton, kRestoreSkin)
        ->hide();
    button(IDC_CAPTURE, QString(), {8, 192, 69, 19}, ButtonBehaviour::PushButton, kPlayStoppedSkin)
        ->hide();
    // Restore stays disabled until a crop succeeds.
    Button(IDC_RESTORE).setEnabled(false);
}

QWidget* CCameraPanelDlg::Control(int id) const
{
    // The lookup is by the id's text among direct children, which is how every control made in
    // BuildControls is named.
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

CSkinButton& CCameraPanelDlg::Button(int id) const
{
    // The id must name a CSkinButton made in BuildControls, because the result is dereferenced.
    return *findChild<CSkinButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CCameraPanelDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_PLAY:
        OnPlay();
        break;
    case IDC_RESOLUTION_LOCK:
        OnResolutionLock();
        break;
    case IDC_AUTO_EXPOSURE:
        OnAutoExposure();
        break;
    case IDC_WHITE_BALANCE:
        OnWhiteBalance();
        break;
    case IDC_DEFAULT_SETTING:
        OnDefaultSetting();
        break;
    case IDC_WB_WIZARD:
        OnWhiteBalanceWizard();
        break;
    case IDC_FLUO_WIZARD:
        OnFluoWizard();
        break;
    case IDC_CROP:
        CropIfRunning();
        break;
    case IDC_RESTORE:
        RestoreIfRunning();
        break;
    case IDC_CAPTURE:
        services_.CaptureSave().Capture();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- Play and Stop

void CCameraPanelDlg::TogglePlay()
{
    OnPlay();
}

void CCameraPanelDlg::OnPlay()
{
    // The play state is told whether the manager reports the camera as stopped, and the actions it
    // returns are carried out.
    Perform(play_.OnPress(ReadRecord().stopped != 0));
}

void CCameraPanelDlg::Perform(const camera::PlayActions& actions)
{
    // Steps run in a fixed order: kill any retry, try the stop, then start, then arm a retry. A
    // stop's result is fed back, and its actions run recursively before this call's start and
    // retry flags are handled.
    if (actions.killRetry)
        KillTimer(IDT_STOP_RETRY);
    if (actions.tryStop) {
        const bool released = TryStop();
        if (released)
            FinishStop();
        Perform(play_.OnStopResult(released));
    }
    if (actions.start)
        StartCamera();
    if (actions.armRetry)
        SetTimer(IDT_STOP_RETRY, kStopRetryMs);
}

bool CCameraPanelDlg::StartCamera()
{
    ILiveVideoDlg& live = services_.LiveVideo();
    // An empty list reports -1, which falls back to entry 0.
    const int preview = std::max(previewList_->currentIndex(), 0);
    // Any result other than 1 shows the failure message and returns false before any window
    // changes.
    if (VlxCameraInit(preview, live.GetDrawTarget(), live.GetHandle(), 1) != 1) {
        AfxMessageBox(IDS_CAMERA_INIT_FAILED, MB_OK);
        return false;
    }
    VlxCameraParameterInit();
    SetPlayCaption(LoadString(IDS_STOP));
    SetPlayLook(true);

    ILiveOverlayDlg& overlay = services_.LiveOverlay();
    live.ZoomFit();
    overlay.ZoomFit();
    live.LayoutFromImageSize();
    overlay.LayoutFromImageSize();
    // The comparison pane and the tool bar take the zoom the live window fitted to.
    services_.ComparisonPane().SetZoom(live.GetZoom());
    services_.LiveToolBar().ShowZoomPercent(live.GetZoom());
    // The frame rate bar learns of the new exposure through a posted message, after this call
    // returns.
    PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
    services_.CapturePage().ReloadCameraPanels();
    Repaint(PageWidget());
    services_.CaptureSave().UpdateCameraState();
    services_.CaptureSave().SetPlayCaption(LoadString(IDS_STOP));
    services_.FrameRateBar().UpdateCameraState();
    services_.FrameRateBar().SetPlayCaption(LoadString(IDS_STOP));
    services_.LiveToolBar().UpdateFlipChecks();

    // The canvas is opened after the live layout, because OpenMeasurementCanvas copies the live
    // zoom into the engine.
    OpenMeasurementCanvas();

    services_.TitleBar().UpdateCameraCombo();
    services_.MeasureToolBar().UpdateToolStates();
    return true;
}

void CCameraPanelDlg::OpenMeasurementCanvas()
{
    // Measurements on the live picture are drawn over a blank picture of the sensor's
    // size, opened as the document.
    engine_.SetMeasureWnd(0);
    int width = 0, height = 0;
    if (VlxCameraGetImageSize(&width, &height) != 1 || width <= 0 || height <= 0) {
        // If the size cannot be read, or is not positive, the canvas is 640 by 480.
        width = 640;
        height = 480;
    }
    std::string folder;
    engine_.GetDataFolder(folder);
    // Without a data folder the name would land in whatever the current folder is.
    if (!folder.empty()) {
        // The name is appended directly, so the folder text must end with its separator: "/data/"
        // gives "/data/_Dynmeasure_.jpg".
        const std::string path = folder + "_Dynmeasure_.jpg";
        CxImage canvas;
        // An 8-bit canvas set to zero is all black; the document opens it only if both creation
        // and saving succeed.
        bool saved = canvas.Create(width, height, 8);
        if (saved) {
            canvas.GetMatView().setTo(cv::Scalar(0));
            saved = canvas.Save(path);
        }
        if (saved) {
            // Open notification is switched off for this open only, and switched back on
            // afterwards.
            engine_.SetOpenNotify(0);
            services_.Document().OnOpenDocument(path.c_str(), OpenOrigin::LiveCanvas);
            engine_.SetOpenNotify(1);
        }
    }
    // The engine takes the live zoom, and the view is rescrolled even when no canvas was opened.
    engine_.SetZoom(services_.LiveVideo().GetZoom());
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

bool CCameraPanelDlg::TryStop()
{
    // The bars and the list worker are told first; the result is whether the manager released the
    // camera, judged by a nonzero return.
    PostMessage(services_.FrameRateBar().GetHandle(), WM_CAMERA_STOPPED, 0, 0);
    PostMessage(services_.CaptureProgress().GetHandle(), WM_PROGRESS_END, 0, 0);
    services_.CaptureSave().StopListWorker();
    return VlxCameraUnInit() != 0;
}

void CCameraPanelDlg::FinishStop()
{
    SetPlayCaption(LoadString(IDS_PLAY));
    // A crop in force is undone as part of stopping, so the next start begins with the full image.
    if (cropped_)
        Restore();
    UpdateControlRanges();
    services_.CapturePage().ReloadCameraPanels();
    services_.CaptureSave().UpdateCameraState();
    services_.CaptureSave().SetPlayCaption(LoadString(IDS_PLAY));
    services_.FrameRateBar().UpdateCameraState();
    services_.FrameRateBar().SetPlayCaption(LoadString(IDS_PLAY));
    services_.LiveToolBar().UpdateFlipChecks();
    SetShown(services_.FrameRateBar().GetWidget(), true);
    SetShown(services_.CaptureProgress().GetWidget(), false);
    Repaint(PageWidget());

    services_.TitleBar().UpdateCameraCombo();
    services_.MeasureToolBar().UpdateToolStates();
}

void CCameraPanelDlg::SetPlayCaption(const QString& caption)
{
    Button(IDC_PLAY).setText(caption);
}

void CCameraPanelDlg::SetPlayLook(bool running)
{
    ApplySkin(&Button(IDC_PLAY), running ? kPlayRunningSkin : kPlayStoppedSkin);
}

QWidget* CCameraPanelDlg::PageWidget() const
{
    // The panel stands under its section header, which stands on the page.
    QWidget* header = parentWidget();
    // Returns the header's parent when there is one, otherwise the header itself, which may be
    // null; Repaint skips null.
    return header && header->parentWidget() ? header->parentWidget() : header;
}

// ---------------------------------------------------------------- timers and removal

void CCameraPanelDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    case IDT_STOP_RETRY:
        // Each retry tick tells the play state whether the manager now reports the camera as
        // stopped.
        Perform(play_.OnRetryTimer(ReadRecord().stopped != 0));
        break;
    case IDT_REMOVE_RETRY:
    case IDT_DESELECT_RETRY:
        // While the release still fails, the timer keeps running and the release is tried again on
        // the next tick.
        if (VlxCameraUnInit() == 0)
            break;
        KillTimer(id);
        // The timer id says which notice started the retry: the remove retry means the camera was
        // unplugged.
        FinishRelease(id == IDT_REMOVE_RETRY);
        break;
    case IDT_EXPOSURE_REAPPLY: {
        // A one-shot timer: the exposure the camera holds now is set again with 1 as the second
        // argument, and the frame rate bar is told.
        KillTimer(IDT_EXPOSURE_REAPPLY);
        CameraCurParameter current;
        VlxCameraGetCurParameter(&current);
        VlxCameraSetExposureTimeMS(std::uint32_t(current.exposureUs), 1);
        PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
        break;
    }
    default:
        break;
    }
}

LRESULT CCameraPanelDlg::OnCameraRemoved(WPARAM wParam, LPARAM)
{
    // A nonzero wParam marks an unplugged camera; zero marks one that was only deselected.
    const bool unplugged = wParam != 0;
    if (VlxCameraUnInit() == 0) {
        StartReleaseRetry(unplugged);
        return 0;
    }
    // The release succeeded directly, so any retry left from an earlier notice is dropped.
    KillTimer(IDT_REMOVE_RETRY);
    KillTimer(IDT_DESELECT_RETRY);
    FinishRelease(unplugged);
    return 0;
}

void CCameraPanelDlg::StartReleaseRetry(bool unplugged)
{
    // One release is outstanding at a time; the newer notice decides what follows it.
    KillTimer(unplugged ? IDT_DESELECT_RETRY : IDT_REMOVE_RETRY);
    SetTimer(unplugged ? IDT_REMOVE_RETRY : IDT_DESELECT_RETRY, kReleaseRetryMs);
}

void CCameraPanelDlg::EndCaptureRun()
{
    services_.CaptureSave().StopListWorker();
    PostMessage(services_.CaptureProgress().GetHandle(), WM_PROGRESS_END, 0, 0);
    SetShown(services_.CaptureProgress().GetWidget(), false);
    SetShown(services_.FrameRateBar().GetWidget(), true);
}

void CCameraPanelDlg::FinishRelease(bool unplugged)
{
    // The caption goes back to Play first; the frame rate bar is told through a posted message.
    SetPlayCaption(LoadString(IDS_PLAY));
    PostMessage(services_.FrameRateBar().GetHandle(), WM_CAMERA_STOPPED, 0, 0);
    EndCaptureRun();
    // The camera is stopped now; a Play retry left from an earlier busy stop must not
    // start it again.
    Perform(play_.OnStoppedElsewhere());
    if (cropped_)
        Restore();
    UpdateControlRanges();
    // An unplugged camera is removed from the manager, while a deselected one only clears the
    // selection with -1.
    if (unplugged)
        VlxRemoveCurrentCamera();
    else
        VlxSetCamera(-1);
    services_.MainFrame().RefreshCameraList();
    services_.CapturePage().ReloadCameraPanels();
    services_.ImagePage().UpdatePanelStates();
    services_.LiveToolBar().EnableByCamera();
    services_.MeasureToolBar().UpdateToolStates();
}

// ---------------------------------------------------------------- enabling and values

void CCameraPanelDlg::UpdateControlRanges()
{
    const CameraMgrParameter record = ReadRecord();
    // Present means the manager has a camera model, -1 meaning none; running additionally needs
    // the camera to be unstopped.
    const bool present = record.modelCode != -1;
    const bool running = present && record.stopped == 0;
    CameraParameterInfo info;
    VlxCameraGetParameterInfo(&info, 1);

    SetPlayLook(running);
    for (int id : {IDC_EXPOSURE_LABEL, IDC_EXPOSURE_TIME, IDC_AUTO_EXPOSURE_LABEL,
             IDC_AUTO_EXPOSURE, IDC_DEFAULT_SETTING})
        Control(id)->setEnabled(running);
    // Both white-balance buttons need a running camera that reports white balance. The fluo wizard
    // needs gain family 2 and exposure counted in rows.
    Button(IDC_WHITE_BALANCE).setEnabled(running && info.hasWhiteBalance != 0);
    Button(IDC_WB_WIZARD).setEnabled(running && info.hasWhiteBalance != 0);
    Button(IDC_FLUO_WIZARD)
        .setEnabled(running && record.gainFamily == 2 && record.exposureInRows != 0);
    if (running) {
        // With long exposure, the slider and the edit are disabled and the slider range is left as
        // it was.
        if (record.longExposure) {
            EnableExposureSlider(false);
            exposureTime_->setEnabled(false);
        } else {
            EnableExposureSlider(true);
            exposureSlider_->SetRange(1, camera::ExposureSliderMax(ReadExposureScale(record)));
        }
    } else {
        EnableExposureSlider(false);
        // A stopped or absent camera gets back the range from BuildControls, 1 to 10000.
        exposureSlider_->SetRange(1, 10000);
    }

    Button(IDC_RESOLUTION_LOCK).setEnabled(present && info.hasResolutionLock != 0);
    for (int id :
        {IDC_PREVIEW_LIST, IDC_CAPTURE_LIST, IDC_PREVIEW_LABEL, IDC_CAPTURE_LABEL, IDC_PLAY})
        Control(id)->setEnabled(present);
    update();
}

void CCameraPanelDlg::RefreshValues()
{
    const CameraMgrParameter record = ReadRecord();
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    // The slider position is derived from the current exposure in microseconds, through the
    // model's scale.
    exposureSlider_->SetPos(camera::ExposureSliderPosition(
        ReadExposureScale(record), std::uint32_t(current.exposureUs)));
    ShowExposureTime();
    Button(IDC_AUTO_EXPOSURE).SetCheck(current.autoExposure != 0);
    Button(IDC_FLIP_H).SetCheck(current.flipH != 0);
    Button(IDC_FLIP_V).SetCheck(current.flipV != 0);
    // Only gain family 3 relabels the white-balance button, which then names the current manual or
    // auto mode.
    if (record.gainFamily == 3)
        Button(IDC_WHITE_BALANCE)
            .setText(LoadString(current.wbMode != 0 ? IDS_MANUAL_WB : IDS_AUTO_WB));
}

void CCameraPanelDlg::SelectIndex(CSkinComboBox& list, int index)
{
    // The manager's indices are bytes; one that names no entry selects nothing.
    const int entry = index & 0xFF;
    // For example, an index of 0x103 gives entry 3: with 5 entries it selects entry 3, and with 3
    // entries it selects nothing (-1).
    list.setCurrentIndex(entry < list.count() ? entry : -1);
}

void CCameraPanelDlg::RefreshResolutions()
{
    const CameraMgrParameter record = ReadRecord();
    for (auto [list, preview] : {std::pair {previewList_, 1}, {captureList_, 0}}) {
        CSkinComboBox* target = list;
        target->clear();
        // The manager calls back once per resolution text, and each call is appended in order; 1
        // asks for the preview list and 0 for the capture list.
        VlxCameraRegisterpixel(
            [target](const std::string& entry) { target->addItem(QString::fromStdString(entry)); },
            preview);
    }
    const bool locked = record.resolutionLock != 0;
    Button(IDC_RESOLUTION_LOCK).SetCheck(locked);
    SelectIndex(*previewList_, record.previewResolution);
    SelectIndex(*captureList_, record.captureResolution);

    // Only for a running camera: manual exposure needs auto exposure off, no long exposure and no
    // AE lock. When stopped, the enabling from UpdateControlRanges stands.
    if (record.modelCode != -1 && record.stopped == 0) {
        CameraCurParameter current;
        VlxCameraGetCurParameter(&current);
        const bool manual = !current.autoExposure && !record.longExposure && !record.aeLock;
        for (int id : {IDC_EXPOSURE_LABEL, IDC_EXPOSURE_TIME, IDC_AUTO_EXPOSURE_LABEL})
            Control(id)->setEnabled(manual);
        EnableExposureSlider(manual);
    }
    ShowLockMarks(locked);
    ShowExposureTime();
}

void CCameraPanelDlg::EnableExposureSlider(bool enable)
{
    // The slider's own state stops its drags and hides its thumb; the widget's keeps
    // input away and greys it with the other controls.
    exposureSlider_->Enable(enable ? 1 : 0);
    exposureSlider_->setEnabled(enable);
}

void CCameraPanelDlg::ShowLockMarks(bool locked)
{
    SetShown(Control(IDC_PREVIEW_LOCK_MARK), locked);
    SetShown(Control(IDC_CAPTURE_LOCK_MARK), locked);
}

void CCameraPanelDlg::ShowExposureTime()
{
    const CameraMgrParameter record = ReadRecord();
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    const std::uint32_t shown
        = camera::ShownExposureUs(ReadExposureScale(record), std::uint32_t(current.exposureUs));
    exposureTime_->setText(QString::fromStdString(camera::FormatExposureTime(shown)));
}

// ---------------------------------------------------------------- resolutions

void CCameraPanelDlg::OnPreviewResolutionChanged()
{
    // The record is read before the change, so the restart below depends on whether the camera was
    // running beforehand.
    const CameraMgrParameter before = ReadRecord();
    VlxCameraSetResPreview(std::max(previewList_->currentIndex(), 0));
    ApplyPreviewChange(before);
}

void CCameraPanelDlg::ApplyPreviewChange(const CameraMgrParameter& before)
{
    const CameraMgrParameter after = ReadRecord();
    // The manager may move the capture resolution with the preview.
    SelectIndex(*captureList_, after.captureResolution);
    // The play state is asked to restart only when the camera was running, and is told whether the
    // manager has stopped it since.
    if (before.stopped == 0)
        Perform(play_.OnRestart(after.stopped != 0));
}

void CCameraPanelDlg::OnCaptureResolutionChanged()
{
    const int previewBefore = previewList_->currentIndex();
    VlxCameraSetResCapture(std::max(captureList_->currentIndex(), 0));
    const CameraMgrParameter after = ReadRecord();
    SelectIndex(*previewList_, after.previewResolution);
    // A restart follows only while running and when the manager moved the preview: for example, a
    // preview of 2 moved to 1 restarts, while 2 staying 2 does not.
    if (after.stopped == 0 && (after.previewResolution & 0xFF) != previewBefore)
        Perform(play_.OnRestart(false));
}

void CCameraPanelDlg::OnResolutionLock()
{
    const bool locked = Button(IDC_RESOLUTION_LOCK).GetCheck() != 0;
    VlxCameraSetResLockState(locked ? 1 : 0);
    ShowLockMarks(locked);
    const CameraMgrParameter record = ReadRecord();
    // Locking can make the manager move either resolution, so both lists are reselected from its
    // record.
    SelectIndex(*previewList_, record.previewResolution);
    SelectIndex(*captureList_, record.captureResolution);
    previewList_->update();
    captureList_->update();
}

void CCameraPanelDlg::SelectFluoPreviewResolution()
{
    const int count = previewList_->count();
    // Only moves the preview up to the second-to-last entry. With 6 entries, entry 2 becomes 4,
    // while entries 4 or 5 stay; lists with fewer than 2 entries are left alone.
    if (count < 2 || previewList_->currentIndex() >= count - 2)
        return;
    previewList_->setCurrentIndex(count - 2);
    OnPreviewResolutionChanged();
}

// ---------------------------------------------------------------- exposure

void CCameraPanelDlg::OnExposureSlider(int position)
{
    const CameraMgrParameter record = ReadRecord();
    const std::uint32_t microseconds
        = camera::SliderPositionToUs(ReadExposureScale(record), position);
    // Two-step models get the value with 0 as the second argument, and the timer later sets it
    // again with 1 and tells the frame rate bar. Other models get 1 and the notice at once.
    if (camera::IsTwoStepExposureModel(record.modelCode)) {
        VlxCameraSetExposureTimeMS(microseconds, 0);
        SetTimer(IDT_EXPOSURE_REAPPLY, kExposureReapplyMs);
    } else {
        VlxCameraSetExposureTimeMS(microseconds, 1);
        PostMessage(services_.FrameRateBar().GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
    }
    ShowExposureTime();
    services_.ExposurePanel().UpdateValues();
}

void CCameraPanelDlg::OnAutoExposure()
{
    VlxCameraSetAeState(Button(IDC_AUTO_EXPOSURE).GetCheck() != 0 ? 1 : 0);
    // Toggling auto exposure also clears the AE lock, before the values and the enabling are read
    // back.
    VlxCameraSetAELock(0);
    RefreshValues();
    // RefreshResolutions re-decides whether the manual exposure controls are enabled, now that
    // auto exposure has changed.
    RefreshResolutions();
    // Exposure Control's values and its enabling, which auto exposure decides, in the order
    // of the page's reload.
    IExposureDlg& exposure = services_.ExposurePanel();
    exposure.UpdateControlRanges();
    exposure.UpdateValues();
    exposure.UpdateLabels();
    services_.HistogramPanel().LoadValues();
    update();
}

// ---------------------------------------------------------------- buttons

void CCameraPanelDlg::OnWhiteBalance()
{
    services_.ColorPanel().OnWhiteBalance();
}

void CCameraPanelDlg::OnDefaultSetting()
{
    VlxCameraParameterDefault(0);
    // After the defaults, auto exposure is on and unlocked, and the camera panels reload from the
    // manager.
    VlxCameraSetAeState(1);
    VlxCameraSetAELock(0);
    services_.CapturePage().ReloadCameraPanels();
    services_.LiveToolBar().UpdateFlipChecks();
}

void CCameraPanelDlg::OnFluoWizard()
{
    services_.HistogramPanel().StartFluoWizard();
}

void CCameraPanelDlg::OnWhiteBalanceWizard()
{
    if (!wizard_) {
        // Without a factory, or when the factory returns null, the button does nothing.
        if (!wizardFactory_)
            return;
        wizard_ = wizardFactory_(*this);
        if (!wizard_)
            return;
        // Centred on the main window when it fits inside it.
        if (const QWidget* main = services_.MainFrame().GetWidget()) {
            const QRect area = main->geometry();
            // The wizard is centred only when it is smaller than the main window in both
            // directions. An area at (100, 50) of 800 by 600 and a wizard of 300 by 200 give a
            // corner at (350, 250).
            if (wizard_->width() < area.width() && wizard_->height() < area.height()) {
                const QPoint corner(area.left() + (area.width() - wizard_->width()) / 2,
                    area.top() + (area.height() - wizard_->height()) / 2);
                // A top-level wizard, or one with no parent, takes the point as it stands; a child
                // wizard has it mapped into its parent.
                wizard_->move(wizard_->isWindow() || !wizard_->parentWidget()
                        ? corner
                        : wizard_->parentWidget()->mapFromGlobal(corner));
            }
        }
    }
    wizard_->show();
    wizard_->raise();
}

LRESULT CCameraPanelDlg::OnWizardClosed(WPARAM, LPARAM)
{
    // Deleted and reset on close, so the next press builds a fresh wizard through the factory.
    delete wizard_.data();
    wizard_ = nullptr;
    return 0;
}

void CCameraPanelDlg::EnableCaptureButton(BOOL enable)
{
    Button(IDC_CAPTURE).setEnabled(enable != 0);
}

// ---------------------------------------------------------------- flips, crop, restore

void CCameraPanelDlg::ToggleFlipH()
{
    // A stopped camera ignores the flip. Otherwise the hidden check box is toggled, and its new
    // state is sent as the mirror of axis 0.
    if (ReadRecord().stopped != 0)
        return;
    CSkinButton& box = Button(IDC_FLIP_H);
    box.SetCheck(box.GetCheck() ? 0 : 1);
    VlxCameraSetMirror(0, box.GetCheck());
}

void CCameraPanelDlg::ToggleFlipV()
{
    // The same as ToggleFlipH, but for axis 1.
    if (ReadRecord().stopped != 0)
        return;
    CSkinButton& box = Button(IDC_FLIP_V);
    box.SetCheck(box.GetCheck() ? 0 : 1);
    VlxCameraSetMirror(1, box.GetCheck());
}

void CCameraPanelDlg::CropIfRunning()
{
    if (ReadRecord().stopped != 0)
        return;
    QWidget* live = services_.LiveVideo().GetWidget();
    QWidget* child = services_.LiveVideo().GetDrawingChild();
    if (!live || !child)
        return;
    // Marked as cropped, with Crop disabled, before the area is picked; both are undone when no
    // area is picked or the crop call returns anything other than 1.
    cropped_ = 1;
    Button(IDC_CROP).setEnabled(false);

    bool croppedNow = false;
    if (std::optional<RECT> drawing = camera::PickLiveArea(services_, areaPicker_))
        croppedNow = VlxCameraCropImage(&*drawing) == 1;
    if (!croppedNow) {
        cropped_ = 0;
        Button(IDC_CROP).setEnabled(true);
        return;
    }
    ILiveVideoDlg& liveVideo = services_.LiveVideo();
    ILiveOverlayDlg& overlay = services_.LiveOverlay();
    // After the crop, both windows fit and lay out from the shown area instead of the full image
    // size.
    liveVideo.ZoomFit();
    overlay.ZoomFit();
    liveVideo.LayoutFromShowRect();
    overlay.LayoutFromShowRect();
    // The picture is fitted anew: the tool bar shows the zoom it is drawn at.
    services_.LiveToolBar().ShowZoomPercent(liveVideo.GetZoom());
    Repaint(liveVideo.GetWidget());
    Repaint(overlay.GetWidget());
    Button(IDC_RESTORE).setEnabled(true);
    // Measurements are cleared, the layer list refreshed and every measuring tool disabled after
    // each successful crop.
    engine_.ClearAllMeasurements();
    services_.LayerPanel().RefreshLayerList();
    services_.MeasureToolBar().DisableAllTools();
}

void CCameraPanelDlg::RestoreIfRunning()
{
    if (ReadRecord().stopped != 0)
        return;
    Restore();
}

void CCameraPanelDlg::Restore()
{
    // The manager restores the full image before both windows fit and lay out from the image size
    // again.
    VlxCameraRestoreImage();
    ILiveVideoDlg& live = services_.LiveVideo();
    ILiveOverlayDlg& overlay = services_.LiveOverlay();
    live.ZoomFit();
    overlay.ZoomFit();
    live.LayoutFromImageSize();
    overlay.LayoutFromImageSize();
    services_.LiveToolBar().ShowZoomPercent(live.GetZoom());
    Repaint(live.GetWidget());
    Repaint(overlay.GetWidget());
    // The flag is cleared and Crop and Restore swap their enabling, then the measuring tools are
    // re-evaluated.
    cropped_ = 0;
    Button(IDC_CROP).setEnabled(true);
    Button(IDC_RESTORE).setEnabled(false);
    services_.MeasureToolBar().UpdateToolStates();
}
