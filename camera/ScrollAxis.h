// One scroll bar of the live window and the Capture page, in units of 10 pixels: the
// range a content size gives, the page a client extent gives, and where each scroll
// action leads.
#pragma once

namespace camera {

enum class ScrollAction
{
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    Track, // the thumb dragged to a position
    ToStart,
    ToEnd,
    EndScroll, // the closing notice of a scroll; changes nothing
};

class ScrollAxis
{
public:
    static constexpr int kUnitPixels = 10;
    static constexpr int kPageUnits = 5;

    // Range 0 .. size / 10 - 1 (never below 0), page = client / 10, position 0.
    void SetContent(int contentPixels, int clientPixels);

    int Maximum() const { return maximum_; }
    int Page() const { return page_; }
    int Position() const { return position_; }
    // The furthest position: the one that shows the end of the content.
    int LastPosition() const;
    // The content reaches past the client area by at least one unit.
    bool Scrollable() const;

    // Moves by one action (a page moves up to 5 units, never past the start or the last
    // position) and returns the change in units; the content moves the other way by the
    // change x 10 pixels.
    int Apply(ScrollAction action, int trackPosition = 0);
    // Puts the position at `position` (within 0 .. LastPosition()); returns the change.
    int MoveTo(int position);

private:
    int maximum_ = 0;
    int page_ = 0;
    int position_ = 0;
};

// The Capture page's rule after a section folds or unfolds: the old position stays only
// while the page still scrolls and its range did not shrink; otherwise back to the top.
int PositionAfterRelayout(int oldPosition, int oldMaximum, const ScrollAxis& relaidOut);

} // namespace camera
