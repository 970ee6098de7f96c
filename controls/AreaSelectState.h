// The area-selection dialog's behaviour as a state machine: rubber band, selection,
// tracking through the bounded tracker, the placement of the OK and Cancel buttons and
// the way the dialog ends. Qt-free; the dialog forwards its events and paints the state.
#pragma once

#include "controls/BoundedTracker.h"

class AreaSelectState
{
public:
    enum class Outcome
    {
        Running,
        Ok,
        Cancel,
    };

    static constexpr UINT kTrackerStyle = CBoundedTracker::dottedLine
        | CBoundedTracker::resizeOutside | CBoundedTracker::handlesCentred;
    static constexpr COLORREF kTrackerColour = 0x3200FF; // RGB(255, 0, 50)
    static constexpr int kClickSquareHalf = 40;
    static constexpr int kMinimumBand = 25;
    static constexpr int kBandInset = 4;

    AreaSelectState();

    void SetBounds(const TrackerRect& bounds);
    const TrackerRect& Bounds() const { return bounds_; }

    // Mouse and key events in the dialog's coordinates.
    void LButtonDown(TrackerPoint p);
    void MouseMove(TrackerPoint p);
    void LButtonUp(TrackerPoint p);
    void LButtonDoubleClick(TrackerPoint p);
    void RButtonDown(TrackerPoint p);
    void RButtonUp(TrackerPoint p);
    void Escape(); // the dialog's cancel: clears a selection first
    void Enter(); // also the OK button
    void CancelButton();

    Outcome GetOutcome() const { return outcome_; }
    bool HasSelection() const { return selecting_; }
    bool IsRubberBanding() const { return rubberBand_; }
    const CBoundedTracker& Tracker() const { return tracker_; }

    // The selection; true when it is not empty.
    bool GetSelection(TrackerRect& out) const;

    // The buttons under the selection's bottom-right corner, when shown.
    bool ButtonsVisible() const { return buttonsVisible_; }
    TrackerRect OkButtonRect() const;
    TrackerRect CancelButtonRect() const;

    // The hit code whose cursor to show at p, or hitNothing for the dialog's cursor.
    int CursorHit(TrackerPoint p) const;

private:
    void ClearSelection();

    CBoundedTracker tracker_;
    TrackerRect bounds_ {300, 100, 900, 600};
    TrackerPoint anchor_;
    bool rubberBand_ = false;
    bool selecting_ = false;
    bool buttonsVisible_ = false;
    Outcome outcome_ = Outcome::Running;
};
