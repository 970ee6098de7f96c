// The shared widget of the levels and range sliders.
#include "controls/LevelMarkerSlider.h"

#include "controls/SkinBitmap.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

// This size is used only when a marker bitmap cannot be read.
constexpr QSize kFallbackMarkerSize {9, 8};

// A marker without its bitmap: an upward wedge, dark for low, light for high, grey for mid.
QImage FlatMarker(LevelMarker marker)
{
    // A transparent premultiplied image lets the background show around the wedge.
    QImage image(kFallbackMarkerSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    // w and h are the last pixel indices, so the apex sits at the top centre and the base on the
    // bottom row, with the outline inside the image.
    const QPolygon wedge({QPoint(w / 2, 0), QPoint(w, h), QPoint(0, h)});
    QColor fill(30, 30, 30);
    if (marker == LevelMarker::High)
        fill = QColor(250, 250, 250);
    else if (marker == LevelMarker::Mid)
        fill = QColor(140, 140, 140);
    painter.setPen(QColor(40, 50, 80));
    painter.setBrush(fill);
    painter.drawPolygon(wedge);
    return image;
}

// A track without its bitmap: a dark-to-light ramp in a thin frame.
QImage FlatTrack(QSize size)
{
    // The track has no alpha channel; the ramp and frame cover every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(image.rect(), ramp);
    painter.setPen(QColor(120, 132, 160));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

LevelMarkerSlider::LevelMarkerSlider(UINT changeMessage, ChildIds ids)
    : changeMessage_(changeMessage)
    , ids_(ids)
{ }

LevelMarkerSlider::~LevelMarkerSlider() = default;

BOOL LevelMarkerSlider::CreateSlider(QWidget* parent, int left, int top, int right, int bottom,
    UINT id, UINT trackBitmap, UINT lowBitmap, UINT highBitmap, UINT midBitmap)
{
    // A second call is refused once the track static exists, and so is a call without a parent.
    if (parent == nullptr || track_ != nullptr)
        return 0;
    // Parent, geometry, id and background are set before the bitmap ids are checked, so the widget
    // is already shown when the all-zero case returns 0.
    setParent(parent);
    setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    SetDlgCtrlID(static_cast<int>(id));
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));
    show();

    const bool hasMid = ids_.mid != 0;
    // The mid bitmap id counts only when the slider has a mid marker.
    if (trackBitmap == 0 && lowBitmap == 0 && highBitmap == 0 && (!hasMid || midBitmap == 0))
        return 0;

    QImage lowImage = SkinBitmap::Load(lowBitmap);
    if (lowImage.isNull())
        lowImage = FlatMarker(LevelMarker::Low);
    QImage highImage = SkinBitmap::Load(highBitmap);
    if (highImage.isNull())
        highImage = FlatMarker(LevelMarker::High);
    QImage trackImage = SkinBitmap::Load(trackBitmap);
    // The flat track leaves one marker width across and one marker height below it, so the markers
    // fit on both ends and under the track.
    if (trackImage.isNull())
        trackImage = FlatTrack(QSize(
            std::max(1, width() - lowImage.width()), std::max(1, height() - lowImage.height())));

    const int trackWidth = trackImage.width();
    const int trackHeight = trackImage.height();
    // Shifting the track right by half the low marker's width lets a marker centred on the track's
    // left end start at x 0.
    track_ = MakeStatic(ids_.track, trackImage, {lowImage.width() / 2, 0});
    // The markers hang just below the track, starting at its two ends; they keep these places
    // until a value call moves them.
    low_ = MakeStatic(ids_.low, lowImage, {0, trackHeight});
    high_ = MakeStatic(ids_.high, highImage, {trackWidth, trackHeight});
    if (hasMid) {
        QImage midImage = SkinBitmap::Load(midBitmap);
        if (midImage.isNull())
            midImage = FlatMarker(LevelMarker::Mid);
        mid_ = MakeStatic(ids_.mid, midImage, {trackWidth / 2, trackHeight});
    }
    return 1;
}

QLabel* LevelMarkerSlider::MakeStatic(int id, const QImage& image, QPoint topLeft)
{
    auto* label = new QLabel(this);
    // The id becomes the object name of each static.
    label->setObjectName(QString::number(id));
    // The statics never take the mouse: every press, move and release reaches the slider.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(QRect(topLeft, image.size()));
    label->show();
    return label;
}

QRect LevelMarkerSlider::GetTrackRect() const
{
    return track_ ? track_->geometry() : QRect();
}

QLabel* LevelMarkerSlider::StaticOf(LevelMarker marker) const
{
    switch (marker) {
    case LevelMarker::Low:
        return low_;
    case LevelMarker::High:
        return high_;
    case LevelMarker::Mid:
        return mid_;
    case LevelMarker::None:
        break;
    }
    return nullptr;
}

QRect LevelMarkerSlider::GetMarkerRect(LevelMarker marker) const
{
    const QLabel* label = StaticOf(marker);
    return label ? label->geometry() : QRect();
}

void LevelMarkerSlider::PlaceMarker(LevelMarker marker, int value)
{
    QLabel* label = StaticOf(marker);
    if (label == nullptr || track_ == nullptr)
        return;
    const QRect track = track_->geometry();
    // The track's right edge as a window rectangle has it: one past the last pixel.
    const int left = LevelMarkerModel::MarkerLeft(
        value, label->width(), model_.Maximum(), track.left(), track.left() + track.width());
    // Only x changes, so each marker stays on the row it was created on.
    label->move(left, label->y());
}

void LevelMarkerSlider::SetRange(int /*minimum*/, int maximum)
{
    // The model's range always starts at 0, so the minimum is ignored.
    model_.SetRange(maximum);
}

void LevelMarkerSlider::SetLowHigh(int low, int high)
{
    // A refused pair leaves both the values and the markers untouched.
    if (!model_.SetLowHigh(low, high))
        return;
    PlaceMarker(LevelMarker::Low, model_.Low());
    PlaceMarker(LevelMarker::High, model_.High());
    update();
}

void LevelMarkerSlider::SetMidValue(int mid)
{
    model_.SetMid(mid);
    PlaceMarker(LevelMarker::Mid, model_.Mid());
    update();
}

void LevelMarkerSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
    else
        painter.drawImage(rect(), background_);
}

void LevelMarkerSlider::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class and leave the current drag as it is.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    auto on = [&](LevelMarker marker) {
        const QLabel* label = StaticOf(marker);
        return label != nullptr && label->geometry().contains(point);
    };
    // A press on no marker sets None, and moves are then ignored until the next press.
    dragMarker_ = model_.Pick(on(LevelMarker::Low), on(LevelMarker::High), on(LevelMarker::Mid));
}

void LevelMarkerSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragMarker_ == LevelMarker::None || track_ == nullptr)
        return;
    const QRect track = track_->geometry();
    // The mid marker rounds to the nearest value and the low and high markers truncate, as the
    // last argument chooses.
    const int value
        = LevelMarkerModel::ValueAt(static_cast<int>(event->position().x()), model_.Maximum(),
            track.left(), track.left() + track.width(), dragMarker_ == LevelMarker::Mid);
    model_.Drag(dragMarker_, value);
    // The marker goes where the model's stored value puts it, so a refused drag keeps the marker
    // at its old value.
    PlaceMarker(dragMarker_,
        dragMarker_ == LevelMarker::Low        ? model_.Low()
            : dragMarker_ == LevelMarker::High ? model_.High()
                                               : model_.Mid());
    update();
    // Every move while dragging is reported, also when the value was refused or unchanged.
    PostMessage(HandleOf(parentWidget()), changeMessage_, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void LevelMarkerSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag.
    if (event->button() == Qt::LeftButton)
        dragMarker_ = LevelMarker::None;
}
