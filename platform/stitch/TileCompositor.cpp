// Feathered composition of translated tiles, one canvas row at a time.
#include "platform/stitch/TileCompositor.h"

#include "platform/stitch/StitchWork.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace stitch {
namespace {

struct Placed
{
    const cv::Mat* image;
    cv::Rect area; // on the canvas
};

// Distance to the nearest edge along one axis, 1 on the edge pixels themselves.
inline int EdgeDistance(int at, int begin, int end)
{
    // Counts from 1 at either edge pixel: with begin 10 and end 20, at 10 gives min(1, 10) = 1, at
    // 19 gives min(10, 1) = 1, and at 14 gives min(5, 6) = 5.
    return std::min(at - begin + 1, end - at);
}

template <int Channels>
void BlendSegment(std::uint8_t* out, int x0, int x1, int y, const std::vector<const Placed*>& over)
{
    constexpr int kMaxOver = 32;
    const std::uint8_t* rows[kMaxOver];
    int rowLeft[kMaxOver];
    int rowWeight[kMaxOver];
    const int count = std::min(int(over.size()), kMaxOver);
    for (int k = 0; k < count; ++k) {
        const Placed& p = *over[std::size_t(k)];
        // y is the same for the whole segment, so each tile's source row and its vertical edge
        // distance are looked up once, not per pixel.
        rows[k] = p.image->ptr<std::uint8_t>(y - p.area.y);
        rowLeft[k] = p.area.x;
        rowWeight[k] = EdgeDistance(y, p.area.y, p.area.y + p.area.height);
    }
    for (int x = x0; x < x1; ++x) {
        float sum[Channels] = {};
        float total = 0;
        for (int k = 0; k < count; ++k) {
            const Placed& p = *over[std::size_t(k)];
            // The weight is the smaller of the vertical and horizontal edge distances, so it falls
            // to 1 at any side of the tile and the seam fades in both directions.
            const float w
                = float(std::min(rowWeight[k], EdgeDistance(x, p.area.x, p.area.x + p.area.width)));
            const std::uint8_t* pixel = rows[k] + std::size_t(x - rowLeft[k]) * Channels;
            for (int c = 0; c < Channels; ++c)
                sum[c] += w * pixel[c];
            total += w;
        }
        for (int c = 0; c < Channels; ++c)
            out[std::size_t(x) * Channels + c] = std::uint8_t(sum[c] / total + 0.5f);
    }
}

template <int Channels>
void ComposeRow(cv::Mat& canvas, int y, const std::vector<Placed>& placed)
{
    // Gathers the tiles crossing row y and their left and right edges as cut points.
    std::vector<const Placed*> rowTiles;
    std::vector<int> cuts;
    for (const Placed& p : placed)
        if (y >= p.area.y && y < p.area.y + p.area.height) {
            rowTiles.push_back(&p);
            cuts.push_back(p.area.x);
            cuts.push_back(p.area.x + p.area.width);
        }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::uint8_t* out = canvas.ptr<std::uint8_t>(y);
    std::vector<const Placed*> over;
    // Between two consecutive tile edges the same tiles cover every pixel.
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int x0 = cuts[i];
        const int x1 = cuts[i + 1];
        over.clear();
        for (const Placed* p : rowTiles)
            if (p->area.x <= x0 && p->area.x + p->area.width >= x1)
                over.push_back(p);
        // A gap between tiles keeps the zeros the canvas was made with.
        if (over.empty())
            continue;
        if (over.size() == 1) {
            const Placed& p = *over.front();
            // A single tile needs no weighting, so its bytes are copied straight.
            std::memcpy(out + std::size_t(x0) * Channels,
                p.image->ptr<std::uint8_t>(y - p.area.y) + std::size_t(x0 - p.area.x) * Channels,
                std::size_t(x1 - x0) * Channels);
            continue;
        }
        BlendSegment<Channels>(out, x0, x1, y, over);
    }
}

} // namespace

cv::Mat ComposeTiles(std::span<const cv::Mat> tiles, std::span<const cv::Point> positions,
    const std::atomic<bool>* cancel)
{
    if (tiles.empty() || tiles.size() != positions.size())
        return {};
    const int type = tiles.front().type();
    if (type != CV_8UC1 && type != CV_8UC3)
        return {};
    cv::Rect bounds;
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].type() != type || tiles[i].empty())
            return {};
        const cv::Rect area(positions[i], tiles[i].size());
        // bounds is the union of every tile's rectangle. Tiles at (-5,0) and (10,3), both 20x20,
        // give (-5,0) to (30,23), and after the shift below they sit at (0,0) and (15,3).
        bounds = placed.empty() ? area : (bounds | area);
        placed.push_back({&tiles[i], area});
    }
    for (Placed& p : placed)
        p.area -= bounds.tl();

    cv::Mat canvas = cv::Mat::zeros(bounds.size(), type);
    // Each row writes only its own canvas row, so parallel_for_ can split rows across threads
    // without locking.
    cv::parallel_for_(cv::Range(0, canvas.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            // The return ends only this thread's range; every other range stops at its own next
            // check.
            if (StopBefore(cancel, WorkUnit::ComposeRow))
                return;
            WorkBegins(WorkUnit::ComposeRow);
            if (type == CV_8UC1)
                ComposeRow<1>(canvas, y, placed);
            else
                ComposeRow<3>(canvas, y, placed);
        }
    });
    // A cancel seen here empties the result, even after every row has been done.
    if (cancel && cancel->load())
        return {};
    return canvas;
}

} // namespace stitch
