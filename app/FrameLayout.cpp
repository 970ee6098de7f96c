// The main frame's layout maths.
#include "app/FrameLayout.h"

#include <algorithm>

namespace shell {

namespace {

int NotNegative(int value)
{
    return std::max(value, 0);
}

LayoutRect Rect(int x, int y, int width, int height)
{
    return {x, y, NotNegative(width), NotNegative(height)};
}

} // namespace

FrameLayout ComputeFrameLayout(const FrameLayoutInput& input)
{
    FrameLayout out;
    const int border = NotNegative(input.border);
    const int innerLeft = border;
    const int innerTop = border;
    const int innerWidth = NotNegative(input.width - 2 * border);
    const int innerHeight = NotNegative(input.height - 2 * border);
    const int innerRight = innerLeft + innerWidth;
    const int innerBottom = innerTop + innerHeight;
    const int captionHeight = std::min(NotNegative(input.captionHeight), innerHeight);

    out.captionBar = Rect(innerLeft, innerTop, innerWidth, captionHeight);
    out.outerSplitter
        = Rect(innerLeft, innerTop + captionHeight, innerWidth, innerHeight - captionHeight);

    out.outerColumn0 = kLeftPaneWidth;
    out.outerColumn1 = NotNegative(innerWidth - kLeftPaneWidth);
    out.pictureColumn0 = NotNegative(out.outerColumn1 - kToolColumnWidth);
    out.pictureColumn1 = kToolColumnWidth;
    // Measured from the top of the whole frame, as the thumbnail row has always been.
    const int rowHeight = NotNegative(innerHeight - kThumbnailRowHeight);
    out.rightRow0 = rowHeight;
    out.rightRow1 = kThumbnailRowHeight;

    if (input.fullScreen) {
        out.fullScreen = true;
        out.liveVideo = Rect(0, 0, input.width, input.height);
        return out;
    }

    // The right column's top-left corner: past the left pane and the splitter's gap.
    const int x0 = std::min(
        out.outerSplitter.x + kSplitterBorder + kLeftPaneWidth + kSplitterGap, innerRight);
    const int y0 = std::min(out.outerSplitter.y + kSplitterBorder, innerBottom);

    const int sideHeight = NotNegative(innerBottom - y0);
    out.sideBar = Rect(x0 - 1, y0, 3, sideHeight);
    out.sideBarHighlight = {0, sideHeight - 128, 3, 112};
    out.rowBar = Rect(x0 - 1, y0 + rowHeight, innerRight - x0, 6);

    // The tool column lies inside three nested splitters (outer, right, picture), each with
    // its border on the right; the live picture stops where the column begins, and the
    // live tool bar stands over the column, centred in it.
    const int toolColumnLeft = innerRight - 3 * kSplitterBorder - kToolColumnWidth;
    const int pictureWidth = NotNegative(toolColumnLeft - x0);
    if (input.comparison) {
        const int half = pictureWidth / 2;
        out.liveVideo = Rect(x0, y0, half, rowHeight);
        out.comparisonPane = Rect(x0 + half, y0, half, rowHeight);
    } else {
        out.liveVideo = Rect(x0, y0, pictureWidth, rowHeight);
        out.comparisonPane = out.liveVideo;
        out.multiView = out.liveVideo;
        out.placeMultiView = true;
    }
    out.liveToolBar = Rect(toolColumnLeft + (kToolColumnWidth - kLiveToolBarWidth) / 2, y0,
        kLiveToolBarWidth, rowHeight);
    return out;
}

} // namespace shell
