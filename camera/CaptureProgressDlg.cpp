// The capture progress panel.
#include "camera/CaptureProgressDlg.h"

#include "camera/ManagerReads.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemFonts.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr QSize kPanelSize {198, 44};
// The timer only asks for a new reading; the position comes from the elapsed time, so
// steps shorter than this still fill the bar on time.
constexpr std::uint32_t kShortestTimerMs = 10;

// The timer's period is never below 10 ms. A planned period of 2 ms ticks every 10 ms, and the
// count is still taken from the elapsed time.
std::uint32_t TimerPeriod(const camera::ProgressPlan& plan)
{
    return std::max(plan.periodMs, kShortestTimerMs);
}

} // namespace

CCaptureProgressDlg::CCaptureProgressDlg(Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , services_(services)
    , controls_(this)
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);

    controls_.Label(IDC_COMPLETE, QStringLiteral("Complete:"), {8, 4, 60, 16});
    controls_.ValueText(IDC_TEXT, {72, 3, 60, 18});
    // The slider runs 0 to 100 while an exposure is timed. StartExposure sets that range again at
    // each start.
    controls_.Slider(IDC_SLIDER, {8, 24}, 182)->SetRange(0, 100);

    OnMessage(WM_PROGRESS_START, [this](WPARAM, LPARAM) -> LRESULT {
        OnStart();
        return 0;
    });
    OnMessage(WM_PROGRESS_STEP, [this](WPARAM wParam, LPARAM) -> LRESULT {
        OnStep(wParam);
        return 0;
    });
    OnMessage(WM_PROGRESS_END, [this](WPARAM, LPARAM) -> LRESULT {
        OnEnd();
        return 0;
    });
    // A single timer handler serves both timers and tells them apart by id. Any other id is
    // ignored.
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == IDT_CAPTURE_EXPOSURE)
            OnExposureTick();
        else if (id == IDT_CAPTURE_INTERVAL)
            OnIntervalTick();
        return 0;
    });
    // The panel binds itself only after its controls and handlers exist. The destructor unbinds it
    // only while the services still point at it.
    services_.BindCaptureProgress(this);
}

CCaptureProgressDlg::~CCaptureProgressDlg()
{
    // Both timers stop before the panel goes, so no tick arrives for a destroyed panel.
    KillTimer(IDT_CAPTURE_EXPOSURE);
    KillTimer(IDT_CAPTURE_INTERVAL);
    if (&services_.CaptureProgress() == static_cast<ICaptureProgressDlg*>(this))
        services_.BindCaptureProgress(nullptr);
}

CSkinSlider& CCaptureProgressDlg::Bar() const
{
    // The slider and text exist from the constructor on, and both accessors dereference what Find
    // returns without a check.
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_SLIDER));
}

CSkinEdit& CCaptureProgressDlg::Text() const
{
    return *static_cast<CSkinEdit*>(controls_.Find(IDC_TEXT));
}

// The timing is read fresh each time from the current parameters, the manager's record and the
// camera information.
camera::ExposureTimingInput CCaptureProgressDlg::ReadTiming() const
{
    const CameraCurParameter current = camera::ReadCurrent();
    const CameraMgrParameter record = camera::ReadRecord();
    camera::ExposureTimingInput input;
    input.exposureUs = std::uint32_t(current.exposureUs);
    input.flatField = current.flatField != 0;
    input.exposureInRows = record.exposureInRows != 0;
    input.modelCode = record.modelCode;
    input.previewResolution = record.previewResolution;
    input.captureResolution = record.captureResolution;
    input.captureFlag = record.captureConfig.startFlag != 0;
    input.captureMode = record.captureConfig.captureMode;
    input.sensorKind = camera::ReadInfo().sensorCode;
    return input;
}

void CCaptureProgressDlg::ShowPercent(int percent)
{
    Text().setText(QStringLiteral("%1%").arg(percent));
}

void CCaptureProgressDlg::StartExposure(const camera::ProgressPlan& plan)
{
    // The count and start tick are reset here. Each tick works out its count from the time since
    // then, not from how many ticks came.
    plan_ = plan;
    count_ = 0;
    baseCount_ = 0;
    startTick_ = GetTickCount();
    Bar().SetRange(0, 100);
    if (plan.restartPosition)
        Bar().SetPos(0);
    SetTimer(IDT_CAPTURE_EXPOSURE, TimerPeriod(plan));
}

void CCaptureProgressDlg::OnStart()
{
    update();
    ShowPercent(0);
    StartExposure(camera::PlanExposure(ReadTiming()));
}

void CCaptureProgressDlg::OnExposureTick()
{
    update();
    // The base count from the last step, plus the steps since then, is capped at the plan's total
    // and shown as a percent.
    count_ = std::min(
        baseCount_ + camera::StepsAfter(plan_.periodMs, GetTickCount() - startTick_, plan_.steps),
        plan_.steps);
    const int percent = camera::PercentOf(count_, plan_.steps);
    Bar().SetPos(percent);
    ShowPercent(percent);
}

// A non-zero wParam is used directly as the bar position and the percent, and becomes the new
// base. Zero ends the exposure. For a continuous run, zero then times the interval from this tick.
void CCaptureProgressDlg::OnStep(WPARAM steps)
{
    update();
    count_ = int(steps);
    baseCount_ = count_;
    startTick_ = GetTickCount();
    if (steps != 0) {
        Bar().SetPos(int(steps));
        ShowPercent(int(steps));
        return;
    }
    KillTimer(IDT_CAPTURE_EXPOSURE);
    const CaptureConfig config = camera::ReadRecord().captureConfig;
    if (!config.continuous)
        return;
    Text().setText(QStringLiteral("Interval"));
    plan_ = camera::PlanInterval(config.intervalMs);
    SetTimer(IDT_CAPTURE_INTERVAL, TimerPeriod(plan_));
}

void CCaptureProgressDlg::OnIntervalTick()
{
    update();
    // The interval is timed from the tick OnStep saved, and the bar shows raw steps rather than a
    // percent.
    count_ = std::min(
        camera::StepsAfter(plan_.periodMs, GetTickCount() - startTick_, plan_.steps), plan_.steps);
    Bar().SetPos(count_);
    Text().setText(QStringLiteral("Interval"));
    // Once the interval reaches kIntervalSteps, its timer stops and the next exposure is planned
    // and started.
    if (count_ < camera::kIntervalSteps)
        return;
    KillTimer(IDT_CAPTURE_INTERVAL);
    ShowPercent(0);
    StartExposure(camera::PlanNextExposure(ReadTiming()));
}

// Both timers stop. The bar and the text keep their last values.
void CCaptureProgressDlg::OnEnd()
{
    KillTimer(IDT_CAPTURE_EXPOSURE);
    KillTimer(IDT_CAPTURE_INTERVAL);
}
