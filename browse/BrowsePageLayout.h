// The Browse page's arithmetic: where the logo and the hidden update button go under the
// sections, how tall the content is, and how each scroll-bar action moves the page.
#pragma once

namespace browse {

// The logo's place for a page of `pageHeight` whose last section ends at `sectionsBottom`:
// 30 pixels above the page's bottom, or 30 below the sections when they leave too little
// room. The button (and the brand beside the logo) follow it; every x is centred on 100.
struct LogoLayoutInput
{
    int pageHeight = 0;
    int sectionsBottom = 0;
    int logoWidth = 0;
    int logoHeight = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
};

struct LogoLayout
{
    int logoLeft = 0;
    int logoTop = 0;
    int brandLeft = 0;
    int brandTop = 0;
    int buttonLeft = 0;
    int buttonTop = 0;
    int contentHeight = 0; // what the scroll range covers
};
LogoLayout PlaceLogo(const LogoLayoutInput& input);

// The vertical scroll bar in 10-pixel units for content of `contentHeight` in a page of
// `clientHeight`: range 0..contentHeight / 10 - 1, page clientHeight / 10.
struct ScrollExtent
{
    int max = 0;
    int page = 0;
    bool scrollable = false; // the range reaches the page
};
ScrollExtent MeasureScroll(int contentHeight, int clientHeight);

// The scroll bar's actions, numbered as the platform numbers them.
enum ScrollCode
{
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kTop = 6,
    kBottom = 7,
    kEndScroll = 8,
};

// The new position and how far the content moves (pixels, down positive).
struct ScrollStep
{
    int pos = 0;
    int contentDy = 0;
    friend bool operator==(const ScrollStep&, const ScrollStep&) = default;
};
ScrollStep StepScroll(int code, int pos, int min, int max, int page, int track);

} // namespace browse
