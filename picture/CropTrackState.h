// The crop selection's rubber band and tracker as a state machine fed with the view's
// mouse events (Qt-free). Points are in the view's content coordinates; every
// rectangle stays within the bounds given when a track begins (the drawn picture).
#pragma once

#include "controls/BoundedTracker.h"

class CropTrackState
{
public:
    // Dotted frame with resize handles outside it.
    static constexpr UINT kStyle = CBoundedTracker::dottedLine | CBoundedTracker::resizeOutside;

    CropTrackState();

    // Off the tracker (or without one) a rubber band starts at the point; on it, the
    // handle or the body under the point moves or resizes it. A running track is
    // abandoned first.
    void Begin(TrackerPoint point, const TrackerRect& bounds);
    void Move(TrackerPoint point);
    // The button was released: true when a rectangle with an area results (normalised);
    // otherwise, as after a click that moved nothing, the rectangle is emptied.
    bool End(TrackerPoint point);
    // Escape or the right button: the rectangle is emptied.
    void Cancel();
    void Clear();
    // Places the tracker between tracks (the picture moved or was zoomed under it).
    void Place(const TrackerRect& rect);

    bool IsTracking() const { return rubberBand_ || tracker_.IsTracking(); }
    bool HasRect() const { return !tracker_.m_rect.Normalized().IsEmpty(); }
    const TrackerRect& Rect() const { return tracker_.m_rect; }
    const CBoundedTracker& Tracker() const { return tracker_; }

private:
    TrackerPoint Clamped(TrackerPoint point) const;

    CBoundedTracker tracker_;
    TrackerRect bounds_;
    bool rubberBand_ = false;
    TrackerPoint anchor_;
};
