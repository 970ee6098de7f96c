// The frame-rate bar.
#include "camera/FrameRateDlg.h"

#include "camera/CaptureProgressTiming.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>

using camera::ButtonSkin;

namespace {

constexpr QSize kBarSize {198, 44};
// Each skin names four bitmap resources, read as normal, pressed, hover and disabled; the Play
// button swaps between this skin and the Stop skin as the camera starts and stops.
constexpr ButtonSkin kPlaySkin {189, 193, 190, 192};
constexpr ButtonSkin kStopSkin {380, 381, 383, 382};
constexpr ButtonSkin kCaptureSkin {185, 187, 186, 188};

} // namespace

CFrameRateDlg::CFrameRateDlg(Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , services_(services)
    , controls_(this)
{
    setObjectName(QString::number(IDD));
    resize(kBarSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);

    const camera::PanelControls& c = controls_;
    c.Button(
        IDC_PLAY, LoadString(IDS_PLAY), {4, 4, 64, 22}, ButtonBehaviour::PushButton, kPlaySkin);
    c.Button(IDC_CAPTURE, QStringLiteral("Capture"), {72, 4, 64, 22}, ButtonBehaviour::PushButton,
         kCaptureSkin)
        ->SetAlignRight(1);
    c.Label(IDC_RATE_LABEL, QStringLiteral("frame rate"), {140, 4, 56, 14});
    c.Label(IDC_FPS, QStringLiteral("fps"), {140, 18, 56, 14});
    QLabel* count = c.Label(IDC_COUNT_TEXT, QStringLiteral("0"), {140, 30, 56, 14});
    // The counter stays hidden until UpdateCameraState or ShowCountText asks for it.
    count->hide();
    // Hidden in the bar's layout: the indicator, its switch and a spare value text.
    c.Button(IDC_INDICATOR, QString(), {4, 30, 13, 13}, ButtonBehaviour::CheckBox,
         camera::kCheckSkin, 0)
        ->hide();
    c.ValueText(IDC_EDIT, {20, 28, 40, 14})->hide();
    CSkinSlider* slider = c.Slider(IDC_SLIDER, {20, 30}, 112);
    // The indicator stays disabled until its switch is checked, which OnIndicatorCheck reads.
    slider->Enable(0);
    slider->hide();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The high word carries the notification code and the low word the control id; only clicks
        // are handled.
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_INDICATOR:
            OnIndicatorCheck();
            break;
        case IDC_CAPTURE:
            services_.CaptureSave().Capture();
            break;
        case IDC_PLAY:
            services_.CameraPanel().TogglePlay();
            // The camera panel toggles first, so the refresh below reads the new stopped state and
            // sets the caption, skin and enabling to match.
            UpdateCameraState();
            break;
        default:
            break;
        }
        return 0;
    });
    OnMessage(WM_EXPOSURE_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        OnExposureChanged();
        return 0;
    });
    OnMessage(WM_FRAME_STATS, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        OnFrameStats(wParam, lParam);
        return 0;
    });
    OnMessage(WM_CAMERA_STOPPED, [this](WPARAM, LPARAM) -> LRESULT {
        OnCameraStopped();
        return 0;
    });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        // wParam is the timer's id, so other timers sent to this window are ignored.
        if (id == IDT_EXPOSURE_PROGRESS)
            OnIndicatorTick();
        return 0;
    });

    // The buttons match the camera before the bar becomes reachable through the services.
    UpdateCameraState();
    services_.BindFrameRateBar(this);
}

CFrameRateDlg::~CFrameRateDlg()
{
    KillTimer(IDT_EXPOSURE_PROGRESS);
    // The bar unbinds only while it is still the one bound, so a bar bound after it is not
    // cleared.
    if (&services_.FrameRateBar() == static_cast<IFrameRateDlg*>(this))
        services_.BindFrameRateBar(nullptr);
}

CSkinButton& CFrameRateDlg::Button(int id) const
{
    // Precondition: `id` is one of the buttons made in the constructor; the cast is not checked.
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CFrameRateDlg::Indicator() const
{
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_SLIDER));
}

QLabel& CFrameRateDlg::Label(int id) const
{
    return *static_cast<QLabel*>(controls_.Find(id));
}

void CFrameRateDlg::UpdateCameraState()
{
    const CameraMgrParameter record = camera::ReadRecord();
    const camera::FrameRateBarState state
        = camera::FrameRateBarStateFor(record.modelCode, record.stopped != 0, record.recording != 0,
            record.captureConfig.format == CAPTURE_FORMAT_VIDEO);
    CSkinButton& play = Button(IDC_PLAY);
    const ButtonSkin& skin = state.playing ? kStopSkin : kPlaySkin;
    // Play and Stop share one button, so the bitmaps and caption are both swapped on every
    // refresh.
    play.SetBitmaps(skin.normal, skin.pressed, skin.hover, skin.disabled, 0, 0, 0, 0, 4);
    play.setText(LoadString(state.playing ? IDS_STOP : IDS_PLAY));
    play.setEnabled(state.playEnabled);
    Button(IDC_CAPTURE).setEnabled(state.captureEnabled);
    // This only ever shows the rate labels; a false state leaves them as they are.
    if (state.showRateLabels)
        ShowRateLabels(1);
    // countLabel has three cases: zero leaves the counter alone, a positive value shows it and a
    // negative one hides it.
    if (state.countLabel != 0)
        ShowCountText(state.countLabel > 0 ? 1 : 0);
    update();
}

void CFrameRateDlg::EnableCaptureButton(BOOL enable)
{
    Button(IDC_CAPTURE).setEnabled(enable != 0);
}

void CFrameRateDlg::SetPlayCaption(const QString& caption)
{
    Button(IDC_PLAY).setText(caption);
}

void CFrameRateDlg::ShowRateLabels(BOOL show)
{
    Label(IDC_RATE_LABEL).setVisible(show != 0);
    Label(IDC_FPS).setVisible(show != 0);
}

void CFrameRateDlg::ShowCountText(BOOL show)
{
    Label(IDC_COUNT_TEXT).setVisible(show != 0);
    Label(IDC_COUNT_TEXT).repaint();
}

void CFrameRateDlg::SetCountText(const QString& text)
{
    Label(IDC_COUNT_TEXT).setText(text);
}

// ---------------------------------------------------------------- the exposure indicator

void CFrameRateDlg::RestartIndicatorAt(int position)
{
    basePosition_ = position;
    // The tick is stored with the position because OnIndicatorTick works out the position from the
    // time since this call.
    baseTick_ = GetTickCount();
    Indicator().SetPos(position);
}

void CFrameRateDlg::OnExposureChanged()
{
    limit_ = camera::IndicatorLimit(std::uint32_t(camera::ReadCurrent().exposureUs));
    // The range runs to limit_ + 1, and counting starts at 1, not 0.
    Indicator().SetRange(0, int(limit_ + 1), 0);
    RestartIndicatorAt(1);
    counting_ = true;
    // The position follows the clock, so the timer only redraws it: no need while it is off.
    if (indicatorOn_)
        SetTimer(IDT_EXPOSURE_PROGRESS, camera::kIndicatorTickMs);
}

void CFrameRateDlg::OnIndicatorTick()
{
    const int steps = camera::StepsAfter(
        camera::kIndicatorTickMs, GetTickCount() - baseTick_, int(limit_ + 1) - basePosition_);
    // Negative steps count as none, and the position never goes past the range's end. With a base
    // of 1 and a limit of 9, 20 steps give 10.
    Indicator().SetPos(std::min(basePosition_ + std::max(steps, 0), int(limit_ + 1)));
}

void CFrameRateDlg::OnFrameStats(WPARAM position, LPARAM frameValue)
{
    // Each frame notice sets the position the manager sends and restarts the clock from it.
    RestartIndicatorAt(int(position));
    char text[32];
    // FrameRateText fills the local buffer, and the text is copied out before the buffer goes out
    // of scope.
    Label(IDC_FPS).setText(QString::fromLatin1(camera::FrameRateText(frameValue, text)));
    Label(IDC_FPS).repaint();
}

void CFrameRateDlg::OnCameraStopped()
{
    // A later switch-on no longer starts the timer until the next exposure change sets counting_
    // again.
    counting_ = false;
    KillTimer(IDT_EXPOSURE_PROGRESS);
}

void CFrameRateDlg::OnIndicatorCheck()
{
    indicatorOn_ = Button(IDC_INDICATOR).GetCheck() != 0;
    Indicator().Enable(indicatorOn_ ? 1 : 0);
    // Switched off, the position stays; switched on, counting resumes from it.
    if (!indicatorOn_) {
        KillTimer(IDT_EXPOSURE_PROGRESS);
    } else if (counting_) {
        // Counting restarts from the position the slider was left at, with the clock reset to now.
        RestartIndicatorAt(Indicator().GetPos());
        SetTimer(IDT_EXPOSURE_PROGRESS, camera::kIndicatorTickMs);
    }
    update();
}
