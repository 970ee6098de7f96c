// Logo placement and scrolling of the Browse page.
#include "browse/BrowsePageLayout.h"

#include <algorithm>

namespace browse {

LogoLayout PlaceLogo(const LogoLayoutInput& in)
{
    LogoLayout out;
    // The logo sits 30 pixels above the page's bottom unless the sections end within 80 pixels of
    // that bottom; then it goes 30 below them. With pageHeight 600 and logoHeight 40,
    // sectionsBottom 400 gives 600 - 40 - 30 = 530, while sectionsBottom 550 (630 > 600) gives
    // 580.
    out.logoTop = in.sectionsBottom + 80 > in.pageHeight ? in.sectionsBottom + 30
                                                         : in.pageHeight - in.logoHeight - 30;
    out.logoLeft = 100 - in.logoWidth / 2;
    out.brandLeft = out.logoLeft + in.logoWidth + 8;
    out.brandTop = out.logoTop + 11;
    out.buttonLeft = 100 - in.buttonWidth / 2;
    out.buttonTop = out.logoTop + in.logoHeight + 8;
    // The scroll range reaches 10 pixels past the button's bottom, since buttonTop is logoTop +
    // logoHeight + 8.
    out.contentHeight = out.logoTop + in.logoHeight + in.buttonHeight + 10;
    return out;
}

ScrollExtent MeasureScroll(int contentHeight, int clientHeight)
{
    ScrollExtent extent;
    // Units are 10 pixels, so content of 1000 gives max 99; content under 10 pixels clamps max to
    // 0.
    extent.max = std::max(contentHeight / 10 - 1, 0);
    extent.page = std::max(clientHeight / 10, 0);
    // Uses the unclamped max, so content of 300 in a client of 400 gives 29 >= 40, false, and the
    // page does not scroll.
    extent.scrollable = contentHeight / 10 - 1 >= extent.page;
    return extent;
}

ScrollStep StepScroll(int code, int pos, int min, int max, int page, int track)
{
    // The highest position that still shows a full page. With max 99 and page 30 it is 70. It
    // never drops below min, even when the page is taller than the range.
    const int last = std::max(max - page + 1, min);
    ScrollStep step {pos, 0};
    switch (code) {
    case kLineUp:
        if (pos - 1 >= min) {
            step.pos = pos - 1;
            step.contentDy = 10;
        } else {
            step.pos = min;
        }
        break;
    case kLineDown:
        if (pos + 1 <= last) {
            step.pos = pos + 1;
            step.contentDy = -10;
        } else {
            step.pos = last;
        }
        break;
    case kPageUp: {
        // A page step moves at most 5 units (50 pixels) and never past min. From pos 3 with min 0
        // it moves 3, so contentDy is 30.
        const int move = std::max(std::min(5, pos - min), 0);
        step.pos = pos - move;
        step.contentDy = move * 10;
        break;
    }
    case kPageDown: {
        const int move = std::max(std::min(5, last - pos), 0);
        step.pos = pos + move;
        step.contentDy = -move * 10;
        break;
    }
    case kThumbTrack:
        // The track position is taken as given; the content shifts by the difference, so dragging
        // from 10 to 4 moves it 60 pixels down.
        step.pos = track;
        step.contentDy = (pos - track) * 10;
        break;
    case kBottom:
        step.pos = last;
        step.contentDy = (pos - last) * 10;
        break;
    case kTop:
        step.pos = min;
        step.contentDy = (pos - min) * 10;
        break;
    // kThumbPosition, kEndScroll and unknown codes keep pos and move nothing.
    default:
        break;
    }
    return step;
}

} // namespace browse
