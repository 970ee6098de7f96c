// The live windows' scroll bars.
#include "camera/LiveScrollBars.h"

#include "camera/SliderScrollAction.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

namespace camera {

// Each bar starts empty and disabled, and stays that way until SetContent gives it a range. The
// owner is its Qt parent, so nothing here deletes it.
LiveScrollBars::LiveScrollBars(QWidget& owner, ActionHandler onAction)
    : owner_(owner)
{
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        auto* bar = new QScrollBar(axis, &owner);
        bar->setRange(0, 0);
        bar->setEnabled(false);
        // The owner is the connection's context, so the connection ends when the owner is
        // destroyed. The lambda still reaches this object through `this`.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, &owner,
            [this, axis, bar, onAction](int action) {
                // The handler runs first and is expected to call Apply. For a drag, sliderPosition
                // is where the user dragged the thumb.
                onAction(axis, ScrollActionOfSlider(action), bar->sliderPosition());
                // The model decides where the bar goes, not the slider's own step.
                bar->setSliderPosition(Axis(axis).Position());
            });
        (axis == Qt::Horizontal ? horizontalBar_ : verticalBar_) = bar;
    }
}

// The bars' size hints are subtracted whether or not the bars are enabled. For example, an owner
// of 300 x 200 with 17-pixel bars gives 283 x 183. Each side is clamped at 0.
QRect LiveScrollBars::ClientRect() const
{
    const int barWidth = verticalBar_->sizeHint().width();
    const int barHeight = horizontalBar_->sizeHint().height();
    return QRect(
        0, 0, std::max(owner_.width() - barWidth, 0), std::max(owner_.height() - barHeight, 0));
}

// The corner square where the two bars would meet is left uncovered.
void LiveScrollBars::Place()
{
    const int barWidth = verticalBar_->sizeHint().width();
    const int barHeight = horizontalBar_->sizeHint().height();
    const QRect client = ClientRect();
    verticalBar_->setGeometry(client.width(), 0, barWidth, client.height());
    horizontalBar_->setGeometry(0, client.height(), client.width(), barHeight);
}

void LiveScrollBars::SetContent(int width, int height)
{
    const QRect client = ClientRect();
    horizontal_.SetContent(width, client.width());
    vertical_.SetContent(height, client.height());
    ShowState();
}

int LiveScrollBars::Apply(Qt::Orientation axis, ScrollAction action, int trackPosition)
{
    // A change of zero leaves the bar untouched, and the caller then moves nothing.
    const int change = Model(axis).Apply(action, trackPosition);
    if (change != 0) {
        // Blocks the bar's signals while its value is copied from the model.
        const QSignalBlocker quiet(Bar(axis));
        Bar(axis)->setValue(Axis(axis).Position());
    }
    return change;
}

void LiveScrollBars::ShowState()
{
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        const ScrollAxis& model = Axis(axis);
        QScrollBar* bar = Bar(axis);
        const QSignalBlocker quiet(bar);
        // The range runs in model units, not pixels. The page step is kept at least 1 even when
        // the model's page is 0.
        bar->setRange(0, model.LastPosition());
        bar->setPageStep(std::max(model.Page(), 1));
        bar->setSingleStep(1);
        bar->setValue(model.Position());
        // Kept in place, greyed, when the picture fits.
        bar->setEnabled(model.Scrollable());
    }
}

// A null pointer is skipped. Each value written is 1 or 0.
void LiveScrollBars::GetFlags(int* horizontal, int* vertical) const
{
    if (horizontal)
        *horizontal = horizontal_.Scrollable() ? 1 : 0;
    if (vertical)
        *vertical = vertical_.Scrollable() ? 1 : 0;
}

// Any orientation other than Qt::Horizontal maps to the vertical axis; Model and Bar choose the
// same way.
const ScrollAxis& LiveScrollBars::Axis(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? horizontal_ : vertical_;
}

ScrollAxis& LiveScrollBars::Model(Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? horizontal_ : vertical_;
}

QScrollBar* LiveScrollBars::Bar(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? horizontalBar_ : verticalBar_;
}

} // namespace camera
