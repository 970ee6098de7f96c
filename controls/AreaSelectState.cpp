// Behaviour of the area-selection dialog.
#include "controls/AreaSelectState.h"

#include <algorithm>
#include <cstdlib>

// The tracker starts with the fixed style and colour, a placeholder rectangle and the default
// bounds; selecting_ is false, so no hit test ever looks at that placeholder.
AreaSelectState::AreaSelectState()
{
    tracker_.m_nStyle = kTrackerStyle;
    tracker_.SetColor(kTrackerColour);
    tracker_.m_rect = {-1, -2, -3, -4};
    tracker_.SetBounds(bounds_);
}

// The bounds are kept in two places: bounds_ limits presses and the rubber band, and the tracker's
// copy limits its own drags.
void AreaSelectState::SetBounds(const TrackerRect& bounds)
{
    bounds_ = bounds;
    tracker_.SetBounds(bounds);
}

void AreaSelectState::LButtonDown(TrackerPoint p)
{
    // Once an outcome is decided, presses change nothing; while running, any press hides the
    // buttons, even one outside the bounds.
    if (outcome_ != Outcome::Running)
        return;
    buttonsVisible_ = false;
    if (!bounds_.Contains(p))
        return;
    // Without a selection the tracker's marker rectangle must not catch the press: in
    // coordinates of the picture area it lies at the corner, where presses are real.
    const int hit = selecting_ ? tracker_.HitTest(p) : CBoundedTracker::hitNothing;
    // With no selection, a press starts a rubber band from an 80-pixel square clipped to the
    // bounds. For example, a press at (320,150) with bounds {300,100,900,600} gives
    // {300,110,360,190}. With a selection, only a press on a handle or the body starts a drag, and
    // inversion is allowed; a press elsewhere is ignored.
    if (hit < 0 && !selecting_) {
        anchor_ = p;
        rubberBand_ = true;
        selecting_ = true;
        tracker_.m_rect = {std::max(p.x - kClickSquareHalf, bounds_.left),
            std::max(p.y - kClickSquareHalf, bounds_.top),
            std::min(p.x + kClickSquareHalf, bounds_.right),
            std::min(p.y + kClickSquareHalf, bounds_.bottom)};
    } else if (hit >= 0 && selecting_) {
        tracker_.TrackBegin(p, true);
    }
}

void AreaSelectState::MouseMove(TrackerPoint p)
{
    if (tracker_.IsTracking()) {
        tracker_.TrackMove(p);
        return;
    }
    // After the release rubberBand_ is false, so later moves without a drag leave the selection
    // alone.
    if (!rubberBand_)
        return;
    // The band is never narrower or lower than the minimum, on the side the pointer lies.
    if (std::abs(anchor_.x - p.x) < kMinimumBand)
        p.x = p.x < anchor_.x ? anchor_.x - kMinimumBand : anchor_.x + kMinimumBand;
    if (std::abs(anchor_.y - p.y) < kMinimumBand)
        p.y = p.y < anchor_.y ? anchor_.y - kMinimumBand : anchor_.y + kMinimumBand;
    // For example, anchor (400,300) and pointer (410,360): the x distance of 10 is below 25, so x
    // becomes 425. The result, {404,304,425,360}, is then clamped to the bounds.
    p.x = std::clamp(p.x, bounds_.left, std::max(bounds_.left, bounds_.right));
    p.y = std::clamp(p.y, bounds_.top, std::max(bounds_.top, bounds_.bottom));
    tracker_.m_rect = {anchor_.x + kBandInset, anchor_.y + kBandInset, p.x, p.y};
}

void AreaSelectState::LButtonUp(TrackerPoint p)
{
    if (tracker_.IsTracking())
        tracker_.TrackEnd(p);
    if (!selecting_ && !rubberBand_)
        return; // a release after a press outside the bounds
    rubberBand_ = false;
    const TrackerRect& rect = tracker_.m_rect;
    // A selection larger than 5 pixels each way is normalised and shows the buttons; a smaller one
    // stays selected but without buttons.
    if (std::abs(rect.Width()) > 5 && std::abs(rect.Height()) > 5) {
        tracker_.m_rect = rect.Normalized();
        buttonsVisible_ = true;
    } else {
        buttonsVisible_ = false;
    }
}

void AreaSelectState::LButtonDoubleClick(TrackerPoint p)
{
    // A double click on the body of a settled selection ends the dialog with OK.
    if (selecting_ && !tracker_.IsTracking() && tracker_.HitTest(p) == CBoundedTracker::hitMiddle)
        outcome_ = Outcome::Ok;
}

void AreaSelectState::RButtonDown(TrackerPoint)
{
    tracker_.TrackCancel();
}

void AreaSelectState::RButtonUp(TrackerPoint)
{
    // Right-button release steps back: the first one clears the selection and the second one ends
    // the dialog as cancelled.
    if (selecting_)
        ClearSelection();
    else
        outcome_ = Outcome::Cancel;
}

void AreaSelectState::Escape()
{
    // Escape undoes one level at a time: a running drag, then the selection, then the dialog
    // itself.
    if (tracker_.IsTracking()) {
        tracker_.TrackCancel();
        return;
    }
    if (selecting_) {
        ClearSelection();
        rubberBand_ = false;
        return;
    }
    outcome_ = Outcome::Cancel;
}

void AreaSelectState::Enter()
{
    // A drag in progress is rolled back first, so OK keeps the rectangle as it was before that
    // drag.
    tracker_.TrackCancel();
    outcome_ = Outcome::Ok;
}

void AreaSelectState::CancelButton()
{
    ClearSelection();
    rubberBand_ = false;
    outcome_ = Outcome::Cancel;
}

void AreaSelectState::ClearSelection()
{
    tracker_.TrackCancel();
    selecting_ = false;
    tracker_.m_rect = {-1, -1, -1, -1};
    buttonsVisible_ = false;
}

bool AreaSelectState::GetSelection(TrackerRect& out) const
{
    out = tracker_.m_rect;
    return !out.IsEmpty();
}

TrackerRect AreaSelectState::OkButtonRect() const
{
    const TrackerRect& r = tracker_.m_rect;
    // For example, with right 500 and bottom 400, OK is {460,402,499,420} and Cancel is
    // {390,402,459,420}. Both sit 2 pixels below the selection, 1 pixel apart.
    return {r.right - 40, r.bottom + 2, r.right - 40 + 39, r.bottom + 2 + 18};
}

TrackerRect AreaSelectState::CancelButtonRect() const
{
    const TrackerRect& r = tracker_.m_rect;
    return {r.right - 110, r.bottom + 2, r.right - 110 + 69, r.bottom + 2 + 18};
}

int AreaSelectState::CursorHit(TrackerPoint p) const
{
    // No handle cursor is shown without a selection or while the band is being drawn.
    if (!selecting_ || rubberBand_)
        return CBoundedTracker::hitNothing;
    // The cursor shows the handle where it is seen, also on a mirrored rectangle.
    const int hit = tracker_.NormalizeHit(tracker_.HitTest(p));
    return hit >= 0 ? hit : CBoundedTracker::hitNothing;
}
