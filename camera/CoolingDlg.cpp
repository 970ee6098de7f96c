// The cooling panel.
#include "camera/CoolingDlg.h"

#include "camera/CoolingRules.h"
#include "camera/ManagerReads.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "platform/cameramgr/CameraMessages.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QPainter>

namespace {

// The panel's fixed size, applied in the constructor.
constexpr QSize kPanelSize {196, 170};
// Where the manager draws the temperature over time; the hidden placeholder widget carries this
// geometry so that GraphArea can read it back.
constexpr QRect kGraphArea {8, 54, 160, 80};
// The repaint after a notice reaches past the area: the graph's labels stand there.
constexpr int kGraphMargin = 20;

} // namespace

CCoolingDlg::CCoolingDlg(Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , services_(services)
    , controls_(this)
    , unit_(LoadString(IDS_DEGREE_CELSIUS))
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    BuildControls();

    // Dragging and releasing both go to the same handler, so the target is sent to the camera
    // while the thumb is still moving, not only when it is let go.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM w, LPARAM l) { return OnSliderNotice(w, l); });
    OnMessage(
        WM_TEMPERATURE_CHANGED, [this](WPARAM w, LPARAM l) { return OnTemperatureChanged(w, l); });

    // The window is registered as the receiver of the manager's messages before the first reload
    // and before the panel binds itself as the cooling panel.
    VlxCameraSetHWndReceive(GetSafeHwnd());
    UpdateControlRanges();
    services_.BindCoolingPanel(this);
}

CCoolingDlg::~CCoolingDlg()
{
    // The panel unbinds only if the services still point at it, so a panel bound after it stays in
    // place.
    if (&services_.CoolingPanel() == static_cast<ICoolingDlg*>(this))
        services_.BindCoolingPanel(nullptr);
}

void CCoolingDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    c.Label(IDC_TARGET_LABEL, QStringLiteral("Cooling Degree"), {10, 6, 120, 16});
    // The slider keeps its channel's width, over which its thumb runs: cut narrower, it
    // would draw the warmer targets' thumb past its visible end. The target text stands
    // beside the label, out of its way.
    CSkinSlider* slider = c.Slider(IDC_TARGET_SLIDER, {6, 26}, 0, 168, 169);
    slider->SetBitmapThumb(165, 165, 1, CSkinSlider::kColourAtPoint, 0, 0);
    target_ = c.ValueText(IDC_TARGET_TEXT, {138, 4, 50, 18});
    target_->setReadOnly(true);
    // The widget is never shown and only records the drawing area; paintEvent draws there itself.
    auto* area = new QWidget(this);
    area->setObjectName(QString::number(IDC_GRAPH_AREA));
    area->setGeometry(kGraphArea);
    area->hide();
    c.Label(IDC_CURRENT_LABEL, QStringLiteral("Temperature"), {10, 144, 80, 16});
    current_ = c.ValueText(IDC_CURRENT_TEXT, {96, 142, 70, 18});
    current_->setReadOnly(true);
}

CSkinSlider& CCoolingDlg::Slider() const
{
    // The cast depends on BuildControls having created a slider under this id.
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_TARGET_SLIDER));
}

QString CCoolingDlg::TargetText() const
{
    return target_->text();
}

QString CCoolingDlg::CurrentText() const
{
    return current_->text();
}

QRect CCoolingDlg::GraphArea() const
{
    return controls_.Find(IDC_GRAPH_AREA)->geometry();
}

QString CCoolingDlg::Degrees(double celsius) const
{
    // The degrees are truncated toward zero, so -9.7 becomes "-9" followed by a space and the
    // unit.
    return QString::fromStdString(camera::TemperatureText(celsius, unit_.toStdString()));
}

// ---------------------------------------------------------------- reload

void CCoolingDlg::UpdateControlRanges()
{
    const CameraParameterInfo info = camera::ReadInfo();
    const camera::CoolingRange range = camera::CoolingRangeOf(
        camera::ReadRecord().modelCode, info.hasCooling != 0, info.coolingMin, info.coolingMax);
    controls_.Enable(
        {IDC_TARGET_LABEL, IDC_CURRENT_LABEL, IDC_TARGET_TEXT, IDC_CURRENT_TEXT, IDC_TARGET_SLIDER},
        range.enabled);
    Slider().SetRange(range.minimum, range.maximum, 0);
    update();
}

void CCoolingDlg::UpdateTemperature()
{
    const CameraCurParameter current = camera::ReadCurrent();
    // The slider and its text show the target held in the current parameters, not the measured
    // temperature.
    Slider().SetPos(current.coolingValue);
    target_->setText(Degrees(current.coolingValue));
    ShowCurrentTemperature();
}

void CCoolingDlg::ShowCurrentTemperature()
{
    float celsius = 0;
    VlxCameraGetCurTemperature(&celsius);
    current_->setText(Degrees(celsius));
}

// ---------------------------------------------------------------- handlers

LRESULT CCoolingDlg::OnSliderNotice(WPARAM sliderId, LPARAM)
{
    // Every skinned slider sends these same messages, so ids other than the target slider's are
    // ignored.
    if (sliderId != WPARAM(IDC_TARGET_SLIDER))
        return 0;
    const int target = Slider().GetPos();
    // Each position becomes the new target at once, and the text shows the same whole number that
    // was sent.
    VlxCameraSetTemperature(float(target));
    target_->setText(Degrees(target));
    return 0;
}

LRESULT CCoolingDlg::OnTemperatureChanged(WPARAM, LPARAM)
{
    ShowCurrentTemperature();
    // The repaint is synchronous and reaches 20 pixels past the area's right edge, e.g. from x 8
    // to 187 instead of to 167, so the graph's labels are redrawn too.
    repaint(GraphArea().adjusted(0, 0, kGraphMargin, 0));
    return 0;
}

void CCoolingDlg::paintEvent(QPaintEvent* event)
{
    // The skinned background is painted first, and the manager's drawing goes on top of it.
    CSkinnedPanel::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = GraphArea();
    // QRect's right() and bottom() are inclusive, hence the +1: the area becomes the exclusive
    // RECT {8, 54, 168, 134}.
    RECT rect {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    VlxCameraDrawTemperature(&painter, &rect);
}
