// The scroll model of the live window and the Capture page.
#include "camera/ScrollAxis.h"

#include <algorithm>

namespace camera {

void ScrollAxis::SetContent(int contentPixels, int clientPixels)
{
    // Content 245 px gives 245/10 - 1 = 23; content under 10 px gives 0.
    maximum_ = std::max(contentPixels / kUnitPixels - 1, 0);
    // Client 100 px gives a page of 10; a page is 10 units here, while PageBack and PageForward
    // move 5.
    page_ = std::max(clientPixels / kUnitPixels, 0);
    position_ = 0;
}

int ScrollAxis::LastPosition() const
{
    // A client under one unit still shows one position's worth; never past the range.
    return std::clamp(maximum_ - std::max(page_, 1) + 1, 0, maximum_);
}

bool ScrollAxis::Scrollable() const
{
    // 23 >= 10 scrolls; content 100 px with client 100 px gives maximum 9 under page 10, which
    // does not scroll.
    return maximum_ > 0 && maximum_ >= page_;
}

int ScrollAxis::Apply(ScrollAction action, int trackPosition)
{
    switch (action) {
    case ScrollAction::LineBack:
        return MoveTo(position_ - 1);
    case ScrollAction::LineForward:
        return MoveTo(position_ + 1);
    case ScrollAction::PageBack:
        return MoveTo(position_ - kPageUnits);
    case ScrollAction::PageForward:
        return MoveTo(position_ + kPageUnits);
    case ScrollAction::Track:
        return MoveTo(trackPosition);
    case ScrollAction::ToStart:
        return MoveTo(0);
    case ScrollAction::ToEnd:
        return MoveTo(LastPosition());
    case ScrollAction::EndScroll:
        break;
    }
    // EndScroll moves nothing and reports no change.
    return 0;
}

int ScrollAxis::MoveTo(int position)
{
    const int target = std::clamp(position, 0, LastPosition());
    // The change can be smaller than asked, or zero at either end; callers shift the content by it
    // times 10 px.
    const int change = target - position_;
    position_ = target;
    return change;
}

int PositionAfterRelayout(int oldPosition, int oldMaximum, const ScrollAxis& relaidOut)
{
    // A range that shrank, or content that now fits, resets to the top; otherwise the old position
    // is clamped to the new last position.
    if (!relaidOut.Scrollable() || relaidOut.Maximum() < oldMaximum)
        return 0;
    return std::clamp(oldPosition, 0, relaidOut.LastPosition());
}

} // namespace camera
