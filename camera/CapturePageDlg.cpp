// The Capture tab page.
#include "camera/CapturePageDlg.h"

#include "camera/CameraPanelDlg.h"
#include "camera/CaptureNotices.h"
#include "camera/CapturePageLayout.h"
#include "camera/CapturePagePanels.h"
#include "camera/CaptureProgressDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/ParamGroupDlg.h"
#include "camera/SliderScrollAction.h"
#include "camera/WhiteBalanceWizardDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <array>
#include <climits>

namespace {

// Section titles, in section order.
constexpr std::array<std::uint32_t, CCapturePageDlg::kSectionCount> kSectionTitles {
    IDS_SECTION_MAIN_CONTROL,
    IDS_SECTION_FILE_SAVE,
    IDS_SECTION_EXPOSURE_CONTROL,
    IDS_SECTION_COLOR_CONTROL,
    IDS_SECTION_FLUORESCENCE,
    IDS_SECTION_TEMPERATURE,
    IDS_SECTION_FLUORESCENCE_COLOR,
    IDS_SECTION_PARAMETER,
};

constexpr UINT kLogoBitmap = 640;
constexpr QSize kCheckUpdateSize {120, 19};

// Widgets reached through the services may be null; those are skipped rather than dereferenced.
void SetShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

} // namespace

// The order matters. The scroll bar and logo controls come first, then the message handlers and
// the service binding. The frame-rate bar and progress panel follow, then the sections.
// LayoutPanels runs last because it places the bar, the progress panel and every header, all of
// which must exist by then.
CCapturePageDlg::CCapturePageDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_bg.bmp"), parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // The range stays empty and disabled until SetScrollHeight learns the content height.
    scrollBar_->setRange(0, 0);
    scrollBar_->setEnabled(false);
    // On actionTriggered, sliderPosition already holds the position the action proposes. OnScroll
    // gets that as the track position. The slider is then set back to the axis's position, so the
    // axis, not the widget, decides where the page stands.
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        OnScroll(camera::ScrollActionOfSlider(action), scrollBar_->sliderPosition());
        scrollBar_->setSliderPosition(vertical_.Position());
    });

    logo_ = new QLabel(this);
    logo_->setObjectName(QString::number(IDC_LOGO));
    logo_->setPixmap(QPixmap::fromImage(SkinBitmap::Load(kLogoBitmap)));
    logo_->adjustSize();
    // Clicks on the logo are the page's to handle.
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    brand_ = new QLabel(QStringLiteral("Varrek"), this);
    brand_->setObjectName(QString::number(IDC_BRAND));
    brand_->setAttribute(Qt::WA_TranslucentBackground);
    // The brand text and the Check Update button start hidden but are still placed by every
    // layout.
    brand_->hide();
    checkUpdate_ = new CSkinButton(this);
    checkUpdate_->SetDlgCtrlID(IDC_CHECK_UPDATE);
    checkUpdate_->setObjectName(QString::number(IDC_CHECK_UPDATE));
    checkUpdate_->setText(QStringLiteral("Check Update"));
    checkUpdate_->SetBitmaps(639, 636, 638, 637, 0, 0, 0, 0, 4);
    checkUpdate_->resize(kCheckUpdateSize);
    checkUpdate_->hide();

    OnMessage(WM_PANEL_RELAYOUT, [this](WPARAM w, LPARAM l) { return OnPanelRelayout(w, l); });
    OnMessage(WM_CAPTURE_SAVED, [this](WPARAM w, LPARAM l) { return OnCaptureSaved(w, l); });
    OnMessage(WM_CAPTURE_COUNT, [this](WPARAM w, LPARAM l) { return OnCaptureCount(w, l); });
    OnMessage(WM_CAPTURE_FAILED, [this](WPARAM w, LPARAM l) { return OnCaptureFailed(w, l); });

    services_.BindCapturePage(this);
    VlxReflashCamera();
    // The bar first: the progress panel, made after it, stands over it during a run.
    (new CFrameRateDlg(services_, this))->show();
    (new CCaptureProgressDlg(services_, this))->hide();
    CreateSections();
    LayoutPanels();
}

// The page is unbound only while the services still point at it, so a page bound later keeps its
// place. DeleteSectionHeaders leaves the vector empty, so running it here after the tab view
// already did deletes nothing twice.
CCapturePageDlg::~CCapturePageDlg()
{
    if (&services_.CapturePage() == static_cast<ICapturePageDlg*>(this))
        services_.BindCapturePage(nullptr);
    DeleteSectionHeaders();
}

// All headers are made before any panel, so each panel gets an existing header as its parent.
void CCapturePageDlg::CreateSections()
{
    for (int i = 0; i < kSectionCount; ++i) {
        auto* header = new CPanelHeaderDlg(this);
        header->SetPanelId(i);
        header->SetTitle(LoadString(kSectionTitles[std::size_t(i)]));
        header->setObjectName(LoadString(kSectionTitles[std::size_t(i)]));
        header->show();
        sections_.push_back(header);
    }

    // The panels other parts of the program build take their sections when they exist;
    // until then the section is a title bar that does not open.
    for (int i = 0; i < kSectionCount; ++i) {
        CPanelHeaderDlg* header = sections_[std::size_t(i)];
        QWidget* panel = nullptr;
        // Section 0 holds the main camera panel and kParameterSection holds the parameter groups.
        // Section 1, checked separately, holds the capture save panel. Sections 2 to 6 come from
        // MakeSectionPanel.
        if (i == 0) {
            cameraPanel_ = new CCameraPanelDlg(engine_, services_, header);
            // The wizard is made as a child of the panel that asks for it, with that panel's
            // handle as its owner.
            cameraPanel_->SetWhiteBalanceWizardFactory([this](CCameraPanelDlg& owner) {
                return new CWhiteBalanceWizardDlg(services_, owner.GetHandle(), &owner);
            });
            panel = cameraPanel_;
        } else if (i == kParameterSection) {
            panel = new CParamGroupDlg(engine_, services_, header);
        }
        if (i == 1)
            panel = new CCaptureSaveDlg(engine_, services_, header);
        if (!panel)
            panel = camera::MakeSectionPanel(i, services_, header);
        // A section with no panel gets no expand button and is only as tall as its title bar.
        if (!panel) {
            header->ShowExpandButton(0);
            header->setGeometry(6, 0, kSectionWidth, header->GetHeaderHeight());
            continue;
        }
        // The header is sized to hold its panel plus 2 pixels. The loop below then folds every
        // section but the main one.
        header->setGeometry(6, 0, kSectionWidth, header->GetHeaderHeight() + panel->height() + 2);
        header->SetExpanded(1);
        header->SetPanel(panel);
        panel->show();
    }
    for (int i = 1; i < kSectionCount; ++i)
        sections_[std::size_t(i)]->SetExpanded(0);
    // The main section is opened after the others fold, so it is the only one shown open at start.
    sections_[0]->SetExpanded(1);
}

void CCapturePageDlg::ExpandSection(int index)
{
    // Out-of-range indexes give a null header from Section and change nothing.
    if (CPanelHeaderDlg* header = Section(index))
        header->SetExpanded(1);
}

CCameraPanelDlg* CCapturePageDlg::CameraPanel() const
{
    return cameraPanel_;
}

CPanelHeaderDlg* CCapturePageDlg::Section(int index) const
{
    // Any negative index or one at or past the count gives null, including every index once the
    // headers are deleted.
    if (index < 0 || index >= int(sections_.size()))
        return nullptr;
    return sections_[std::size_t(index)];
}

void CCapturePageDlg::DeleteSectionHeaders()
{
    // The panels are the headers' children and go with them.
    while (!sections_.empty()) {
        // cameraPanel_ is a QPointer, so it turns null when its header takes the main panel down
        // with it.
        delete sections_.back();
        sections_.pop_back();
    }
}

// ---------------------------------------------------------------- reload

void CCapturePageDlg::ReloadCameraPanels()
{
    // Every panel is reached through the services, so a panel not built yet is skipped
    // by its stand-in rather than holding up the others.
    services_.FrameRateBar().UpdateCameraState();
    // Each panel takes its control ranges before its values, so values are set against the ranges
    // of the current camera.
    ICameraPanelDlg& main = services_.CameraPanel();
    main.UpdateControlRanges();
    main.RefreshValues();
    main.RefreshResolutions();
    IExposureDlg& exposure = services_.ExposurePanel();
    exposure.UpdateControlRanges();
    exposure.UpdateValues();
    exposure.UpdateLabels();
    IColorAdjustDlg& colour = services_.ColorPanel();
    colour.UpdateControlRanges();
    colour.UpdateValues();
    colour.UpdateLabels();
    IHistogramDlg& histogram = services_.HistogramPanel();
    histogram.UpdateControlRanges();
    histogram.UpdateValues();
    histogram.UpdateLabels();
    IDyeDlg& dye = services_.DyePanel();
    dye.UpdateControlRanges();
    dye.UpdateValues();
    ICoolingDlg& cooling = services_.CoolingPanel();
    cooling.UpdateControlRanges();
    cooling.UpdateTemperature();
    IParamGroupDlg& groups = services_.ParamGroupPanel();
    groups.UpdateControls();
    groups.RefillGroups();
    // The capture save panel is brought up to date last, after every other panel has been
    // refreshed.
    services_.CaptureSave().UpdateCameraState();
}

// ---------------------------------------------------------------- layout and scrolling

QRect CCapturePageDlg::ClientRect() const
{
    // The scroll bar's width is taken off the page's width, never below 0. For example, a page 215
    // wide with a 17-pixel bar leaves 198.
    return QRect(0, 0, std::max(width() - scrollBar_->sizeHint().width(), 0), height());
}

QWidget* CCapturePageDlg::PageChild(QWidget* widget) const
{
    // Only a direct child of this page is returned. A null widget, or one standing on another
    // window, is left where it is.
    return widget && widget->parentWidget() == this ? widget : nullptr;
}

void CCapturePageDlg::LayoutPanels()
{
    // A missing bar gives 0 x 0 inputs, and the layout still starts the headers below the bar's
    // top edge.
    QWidget* bar = PageChild(services_.FrameRateBar().GetWidget());
    QWidget* progress = PageChild(services_.CaptureProgress().GetWidget());

    camera::CapturePageInput input;
    if (bar) {
        input.barWidth = bar->width();
        input.barHeight = bar->height();
    }
    // The headers' current heights are used, so a folded section takes only its title bar's
    // height.
    for (const CPanelHeaderDlg* header : sections_)
        input.headerHeights.push_back(header->height());
    input.headerWidth = kSectionWidth;
    input.clientHeight = ClientRect().height();
    input.logoWidth = logo_->width();
    input.logoHeight = logo_->height();
    input.buttonWidth = checkUpdate_->width();
    input.buttonHeight = checkUpdate_->height();
    const camera::CapturePageLayout layout = camera::LayOutCapturePage(input);

    // The progress panel and the bar share one place. The progress panel, made later, stands over
    // the bar during a run.
    for (QWidget* top : {progress, bar})
        if (top)
            top->move(layout.bar.x, layout.bar.y);
    // The shorter of the two lists bounds the loop, so a count mismatch moves no header past the
    // end.
    for (std::size_t i = 0; i < sections_.size() && i < layout.headers.size(); ++i)
        sections_[i]->move(layout.headers[i].x, layout.headers[i].y);
    logo_->move(layout.logo.x, layout.logo.y);
    brand_->setGeometry(layout.brand.x, layout.brand.y, layout.brand.width, layout.brand.height);
    checkUpdate_->move(layout.checkUpdate.x, layout.checkUpdate.y);
    // This sets the scroll position back to 0, matching the unscrolled places just given to the
    // children.
    SetScrollHeight(width(), layout.scrollHeight);
}

// The width argument is ignored; only the height sets the range.
void CCapturePageDlg::SetScrollHeight(int, int height)
{
    vertical_.SetContent(height, ClientRect().height());
    ShowScrollState();
    update();
}

void CCapturePageDlg::ShowScrollState()
{
    // Signals are held back while the range and value change, so these settings cause no scroll of
    // their own.
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setRange(0, vertical_.LastPosition());
    // The page step is never below 1, even when the axis reports a page of 0.
    scrollBar_->setPageStep(std::max(vertical_.Page(), 1));
    scrollBar_->setValue(vertical_.Position());
    // Kept in place, greyed, when the page needs no scrolling.
    scrollBar_->setEnabled(vertical_.Scrollable());
}

LRESULT CCapturePageDlg::OnPanelRelayout(WPARAM, LPARAM)
{
    // A header folding during the page's own relayout adds nothing to it.
    if (relayingOut_)
        return 0;
    // The flag is cleared on the one exit path below. Any relayout notice raised inside
    // LayoutPanels returns at once.
    relayingOut_ = true;
    const int position = vertical_.Position();
    const int maximum = vertical_.Maximum();
    // Back to the top first: the layout places everything as if unscrolled.
    ScrollContent(position * camera::ScrollAxis::kUnitPixels);
    // A single unit of content puts the axis at position 0 before the real height is known,
    // matching the unscrolled children.
    SetScrollHeight(width(), camera::ScrollAxis::kUnitPixels);
    LayoutPanels();
    // PositionAfterRelayout picks the position to keep from the old position, the old maximum and
    // the new axis. A result of 0 leaves the page at the top, where the layout put it.
    const int kept = camera::PositionAfterRelayout(position, maximum, vertical_);
    if (kept > 0) {
        vertical_.MoveTo(kept);
        // The children move up by the kept units, in pixels, the same amount the axis moved down.
        ScrollContent(-kept * camera::ScrollAxis::kUnitPixels);
        ShowScrollState();
    }
    relayingOut_ = false;
    return 0;
}

void CCapturePageDlg::OnScroll(camera::ScrollAction action, int trackPosition)
{
    // Apply returns the change in scroll units. A change of +2 moves every child up by 2 ×
    // kUnitPixels, and a change of 0 ends the call with nothing moved.
    const int change = vertical_.Apply(action, trackPosition);
    if (change == 0)
        return;
    ScrollContent(-change * camera::ScrollAxis::kUnitPixels);
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(vertical_.Position());
    update();
}

// Positive pixels move children down, negative ones up. The scroll bar stays put, and so do
// top-level windows parented to the page, since their positions are not on the page.
void CCapturePageDlg::ScrollContent(int pixels)
{
    if (pixels == 0)
        return;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && child != scrollBar_ && !child->isWindow())
            child->move(child->pos() + QPoint(0, pixels));
    }
}

void CCapturePageDlg::resizeEvent(QResizeEvent* event)
{
    CSkinnedPanel::resizeEvent(event);
    const QRect client = ClientRect();
    // The scroll bar fills the strip to the right of the client rectangle, over its full height.
    scrollBar_->setGeometry(client.width(), 0, scrollBar_->sizeHint().width(), client.height());
    // The layout places everything as if unscrolled.
    ScrollContent(vertical_.Position() * camera::ScrollAxis::kUnitPixels);
    // LayoutPanels ends in SetScrollHeight, so a resize leaves the page scrolled to the top.
    LayoutPanels();
}

// ---------------------------------------------------------------- capture notices

void CCapturePageDlg::EnableCaptureButtons(bool enable)
{
    const BOOL value = enable ? 1 : 0;
    services_.FrameRateBar().EnableCaptureButton(value);
    services_.CameraPanel().EnableCaptureButton(value);
    services_.CaptureSave().EnableCaptureButton(value);
    services_.HistogramPanel().EnableCaptureButton(value);
}

LRESULT CCapturePageDlg::OnCaptureSaved(WPARAM wParam, LPARAM lParam)
{
    // The index comes from another thread's notice; the manager answers only for files it
    // saved, and an index beyond int names none.
    std::string name;
    // The range check runs first, so the cast to int never narrows a larger index. An empty name
    // counts as not found, so nothing is queued or listed.
    const bool found = wParam <= WPARAM(INT_MAX)
        && VlxCameraGetSaveImageFileName(int(wParam), &name) == 1 && !name.empty();
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // The buttons and the Video button return to use only when the manager reports the camera as
    // not stopped.
    const bool running = record.stopped == 0;

    ICaptureSaveDlg& save = services_.CaptureSave();
    IFrameRateDlg& bar = services_.FrameRateBar();
    const camera::CaptureSavedActions actions = camera::RouteCaptureSaved(
        {lParam, save.IsListWorkerRunning() != 0, record.captureConfig.continuous != 0, found});
    // The path is empty when no name was found, but then neither queueName nor listName is set.
    const QString path = QString::fromStdString(name);

    if (actions.recordingEnded) {
        // At the end of a recording, both count texts are cleared and the capture is released. The
        // buttons follow the running state.
        bar.ShowCountText(0);
        VlxCameraReleaseCapture();
        save.ShowCountText(0);
        EnableCaptureButtons(running);
        save.DisableRunControls();
    }
    if (actions.queueName)
        save.QueueCapturedFile(path);
    if (actions.listName) {
        services_.ThumbnailStrip().GetList().AddOrReplaceFile(path, 1);
        services_.ThumbnailStrip().RefreshStrip();
    }
    if (actions.postStep)
        PostMessage(services_.CaptureProgress().GetHandle(), WM_PROGRESS_STEP, 0, 0);
    if (actions.stopWorker)
        save.StopListWorker();
    if (actions.endRun) {
        // WM_PROGRESS_END stops the progress panel's timers. The panel is then hidden and the
        // frame-rate bar shown in its place.
        PostMessage(services_.CaptureProgress().GetHandle(), WM_PROGRESS_END, 0, 0);
        SetShown(services_.CaptureProgress().GetWidget(), false);
        SetShown(bar.GetWidget(), true);
        bar.ShowRateLabels(1);
        EnableCaptureButtons(running);
        save.DisableRunControls();
        save.ShowCountText(0);
        bar.ShowCountText(0);
    }
    if (actions.videoIdle)
        save.SetVideoIdle(running ? 1 : 0);
    // The bar is repainted after every saved notice, whatever actions ran.
    if (QWidget* barWidget = bar.GetWidget())
        barWidget->update();
    return 0;
}

LRESULT CCapturePageDlg::OnCaptureCount(WPARAM wParam, LPARAM)
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    const CaptureConfig& config = record.captureConfig;
    // wParam is passed unchanged; MakeCaptureCountText narrows it to int.
    const camera::CaptureCountText count = camera::MakeCaptureCountText(
        {wParam, config.format == CAPTURE_FORMAT_VIDEO, config.stopInSeconds != 0,
            config.manualStop != 0, config.stopValue, config.frameCount});

    ICaptureSaveDlg& save = services_.CaptureSave();
    // Only the counter: the panel's other fields may hold what the user is typing.
    save.SetFrameCounter(count.counter);
    // While the worker lists a continuous run, the bar and panel count texts stay as they are.
    if (save.IsListWorkerRunning() && config.continuous)
        return 0;
    const QString text = QString::fromStdString(count.text);
    services_.FrameRateBar().SetCountText(text);
    save.SetCountText(text);
    return 0;
}

LRESULT CCapturePageDlg::OnCaptureFailed(WPARAM wParam, LPARAM)
{
    CaptureFailure failure;
    // An index beyond int, or one the manager cannot answer for, shows no message at all.
    if (wParam > WPARAM(INT_MAX) || VlxCameraGetCaptureFailure(int(wParam), &failure) != 1)
        return 0;
    // One substitution for all arguments: a folder named with "%2" stays as it is.
    const QString file = QString::fromStdString(failure.file);
    const QString reason = QString::fromStdString(failure.reason);
    QString text;
    switch (camera::TextForCaptureFailure(failure)) {
    case camera::CaptureFailureText::StillLost:
        text = LoadString(IDS_CAPTURE_SAVE_FAILED).arg(file, reason);
        break;
    case camera::CaptureFailureText::SequenceStopped:
        text = LoadString(IDS_SEQUENCE_SAVE_FAILED)
                   .arg(file, reason, QString::number(failure.filesSaved),
                       QString::number(failure.filesWanted));
        break;
    case camera::CaptureFailureText::RecordingLost:
        text = LoadString(IDS_RECORDING_SAVE_FAILED).arg(file, reason);
        break;
    case camera::CaptureFailureText::RecordingCutShort:
        text = LoadString(IDS_RECORDING_CUT_SHORT)
                   .arg(file, reason, QString::number(failure.framesKept));
        break;
    }
    // The box is modal, so this handler returns only after the user closes it.
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return 0;
}

// ---------------------------------------------------------------- the logo

void CCapturePageDlg::mousePressEvent(QMouseEvent* event)
{
    // The logo links to the maker's site; only a web address is ever opened.
    if (event->button() == Qt::LeftButton && logo_->isVisible()
        && logo_->geometry().contains(event->position().toPoint()))
        ShellOpenWebPage(LoadString(IDS_WEB_SITE));
    // The press is passed to the base panel in every case, whether or not the logo was hit.
    CSkinnedPanel::mousePressEvent(event);
}
