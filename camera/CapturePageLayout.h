// How the Capture page stacks its contents: the frame-rate bar (or the progress panel in
// its place), the section headers below it, and the maker's logo with the brand text and
// the Check Update button under them; and how tall that makes the page's scroll range.
#pragma once

#include <vector>

namespace camera {

struct PageRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    friend bool operator==(const PageRect&, const PageRect&) = default;
};

struct CapturePageInput
{
    int barWidth = 0; // the frame-rate bar's size (0 x 0 while it does not exist)
    int barHeight = 0;
    std::vector<int> headerHeights; // each section's current height, in order
    int headerWidth = 0;
    int clientHeight = 0;
    int logoWidth = 0;
    int logoHeight = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
};

struct CapturePageLayout
{
    PageRect bar; // also where the progress panel goes
    std::vector<PageRect> headers;
    PageRect logo;
    PageRect brand;
    PageRect checkUpdate;
    int scrollHeight = 0; // from the top to 10 pixels below the button
};

inline constexpr int kPageBarLeft = 5;
inline constexpr int kPageBarTop = 22;
inline constexpr int kPageGap = 5;
inline constexpr int kPageCentreX = 100;
inline constexpr int kBrandWidth = 150;
inline constexpr int kBrandHeight = 20;

// The logo stands 30 pixels under the last section when the page is too short to hold
// the sections and 80 pixels more; otherwise it is anchored 30 pixels above the bottom.
CapturePageLayout LayOutCapturePage(const CapturePageInput& input);

} // namespace camera
