// The two scroll bars the live windows keep at their right and bottom edges, with the
// scroll model of each axis: placed whether needed or not (greyed when the content fits),
// ranged in 10-pixel units, and moved only by the model.
//
// UI thread only.
#pragma once

#include "camera/ScrollAxis.h"

#include <QRect>

#include <functional>

class QScrollBar;
class QWidget;

namespace camera {

class LiveScrollBars
{
public:
    // Told each action the user takes on a bar, with the slider's position for a drag.
    using ActionHandler = std::function<void(Qt::Orientation, ScrollAction, int trackPosition)>;

    // The bars become children of `owner`.
    LiveScrollBars(QWidget& owner, ActionHandler onAction);

    // The owner's area less the bars.
    QRect ClientRect() const;
    // The bars at the right and bottom edges of the owner.
    void Place();
    // Ranges for content of this size in the client area; positions go back to 0.
    void SetContent(int width, int height);
    // Applies an action to one axis; returns the change in units.
    int Apply(Qt::Orientation axis, ScrollAction action, int trackPosition = 0);
    void GetFlags(int* horizontal, int* vertical) const;
    const ScrollAxis& Axis(Qt::Orientation axis) const;
    QScrollBar* Bar(Qt::Orientation axis) const;

private:
    ScrollAxis& Model(Qt::Orientation axis);
    void ShowState();

    QWidget& owner_;
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    ScrollAxis horizontal_;
    ScrollAxis vertical_;
};

} // namespace camera
