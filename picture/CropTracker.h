// The crop tracker on the picture view: feeds the view's mouse and key events to the
// crop state while a track runs and draws the tracker.
#pragma once

#include "picture/CropTrackState.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QPainter;
class QPoint;

namespace picture {

class CropTracker : public QObject
{
public:
    // Called when a track ends: accepted with the new rectangle, or not (emptied).
    using Finished = std::function<void(QAbstractScrollArea* view, bool accepted)>;

    explicit CropTracker(Finished finished);
    ~CropTracker() override;

    CropTrackState& State() { return state_; }
    const CropTrackState& State() const { return state_; }

    // Starts a track at a point of the view's content; the events that follow on the
    // view drive it until the left button is released.
    void Begin(QAbstractScrollArea* view, QPoint content, const TrackerRect& bounds);
    // The tracker's frame and handles, moved by `offset`; nothing without a rectangle.
    void Draw(QPainter& painter, QPoint offset) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(bool on);
    void Finish(bool accepted);

    CropTrackState state_;
    Finished finished_;
    QPointer<QAbstractScrollArea> view_;
};

} // namespace picture
