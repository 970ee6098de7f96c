// Where the main frame puts its caption bar, its splitters and the windows that float over
// the picture area, from nothing but the frame's size and modes (no widgets involved).
#pragma once

namespace shell {

struct LayoutRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct FrameLayoutInput
{
    int width = 0; // the frame's client size
    int height = 0;
    int border = 0; // sizing border on every side (0 while maximised or in full screen)
    int captionHeight = 0;
    bool fullScreen = false;
    bool comparison = false;
};

// Every rectangle is in the frame's client coordinates; widths and heights are never
// negative.
struct FrameLayout
{
    LayoutRect captionBar;
    LayoutRect outerSplitter;
    // Splitter columns and rows: the left pane and the thumbnail row keep fixed extents,
    // the picture column keeps the tool column's width at its right.
    int outerColumn0 = 0;
    int outerColumn1 = 0;
    int rightRow0 = 0;
    int rightRow1 = 0;
    int pictureColumn0 = 0;
    int pictureColumn1 = 0;

    // The live-video window; the overlay always takes the same rectangle.
    LayoutRect liveVideo;
    // Full screen: the live windows cover the whole frame and every other floating window
    // is hidden; nothing below is placed.
    bool fullScreen = false;
    LayoutRect comparisonPane;
    bool placeMultiView = false; // comparison leaves the container where it was
    LayoutRect multiView;
    LayoutRect sideBar;
    LayoutRect sideBarHighlight; // in the side bar's own coordinates
    LayoutRect rowBar;
    LayoutRect liveToolBar;
};

inline constexpr int kLeftPaneWidth = 220;
inline constexpr int kToolColumnWidth = 40;
inline constexpr int kThumbnailRowHeight = 158;
inline constexpr int kLiveToolBarWidth = 38;
// The splitters' own border and the gap between their panes.
inline constexpr int kSplitterBorder = 2;
inline constexpr int kSplitterGap = 1;

FrameLayout ComputeFrameLayout(const FrameLayoutInput& input);

} // namespace shell
