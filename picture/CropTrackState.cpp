// Rubber band and tracker of the crop selection.
#include "picture/CropTrackState.h"

#include <algorithm>

CropTrackState::CropTrackState()
{
    tracker_.m_nStyle = kStyle;
    tracker_.SetColor(0); // black, like the view's other frames
}

TrackerPoint CropTrackState::Clamped(TrackerPoint point) const
{
    return {std::clamp(point.x, bounds_.left, std::max(bounds_.left, bounds_.right)),
        std::clamp(point.y, bounds_.top, std::max(bounds_.top, bounds_.bottom))};
}

void CropTrackState::Begin(TrackerPoint point, const TrackerRect& bounds)
{
    // A track whose release never came (the button went up over another window): a
    // moved tracker goes back to where it was, a rubber band goes away.
    tracker_.TrackCancel();
    if (rubberBand_)
        Clear();
    bounds_ = bounds.Normalized();
    tracker_.SetBounds(bounds_);
    if (HasRect() && tracker_.HitTest(point) >= 0 && tracker_.TrackBegin(point, true))
        return;
    rubberBand_ = true;
    anchor_ = Clamped(point);
    tracker_.m_rect = {anchor_.x, anchor_.y, anchor_.x, anchor_.y};
}

void CropTrackState::Move(TrackerPoint point)
{
    if (tracker_.IsTracking()) {
        tracker_.TrackMove(point);
    } else if (rubberBand_) {
        const TrackerPoint to = Clamped(point);
        tracker_.m_rect = {anchor_.x, anchor_.y, to.x, to.y};
    }
}

bool CropTrackState::End(TrackerPoint point)
{
    if (!IsTracking())
        return false;
    bool changed = true;
    if (tracker_.IsTracking()) {
        changed = tracker_.TrackEnd(point);
    } else {
        Move(point);
        rubberBand_ = false;
    }
    tracker_.m_rect = tracker_.m_rect.Normalized();
    if (!changed || tracker_.m_rect.IsEmpty()) {
        Clear();
        return false;
    }
    return true;
}

void CropTrackState::Cancel()
{
    if (!IsTracking())
        return;
    tracker_.TrackCancel();
    rubberBand_ = false;
    Clear();
}

void CropTrackState::Clear()
{
    tracker_.TrackCancel();
    rubberBand_ = false;
    tracker_.m_rect = {};
}

void CropTrackState::Place(const TrackerRect& rect)
{
    if (!IsTracking())
        tracker_.m_rect = rect.Normalized();
}
