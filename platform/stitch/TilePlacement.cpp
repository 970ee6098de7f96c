// Spanning tree and least-squares fit of tile positions.
#include "platform/stitch/TilePlacement.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace stitch {
namespace {

struct DisjointSets
{
    explicit DisjointSets(int count)
        : parent(static_cast<std::size_t>(count))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int Find(int i)
    {
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    }
    bool Join(int a, int b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return false;
        parent[std::size_t(b)] = a;
        return true;
    }
    std::vector<int> parent;
};

bool Valid(const TileShift& s, int count)
{
    return s.from >= 0 && s.from < count && s.to >= 0 && s.to < count && s.from != s.to
        && s.weight > 0 && std::isfinite(s.shift.x) && std::isfinite(s.shift.y);
}

// Positions along the tree edges, breadth first from tile 0, with each tile's way back
// to tile 0 (the index of the tree edge that reached it, -1 for tile 0).
std::optional<std::vector<cv::Point2d>> WalkTree(
    int count, const std::vector<TileShift>& tree, std::vector<int>& reachedBy)
{
    std::vector<cv::Point2d> positions(static_cast<std::size_t>(count));
    reachedBy.assign(static_cast<std::size_t>(count), -1);
    std::vector<char> placed(static_cast<std::size_t>(count), 0);
    placed[0] = 1;
    std::vector<int> queue {0};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        for (std::size_t e = 0; e < tree.size(); ++e) {
            const TileShift& s = tree[e];
            int next = -1;
            cv::Point2d position;
            if (s.from == at && !placed[std::size_t(s.to)]) {
                next = s.to;
                position = positions[std::size_t(at)] + s.shift;
            } else if (s.to == at && !placed[std::size_t(s.from)]) {
                next = s.from;
                position = positions[std::size_t(at)] - s.shift;
            }
            if (next < 0)
                continue;
            positions[std::size_t(next)] = position;
            placed[std::size_t(next)] = 1;
            reachedBy[std::size_t(next)] = int(e);
            queue.push_back(next);
        }
    }
    if (int(queue.size()) != count)
        return std::nullopt;
    return positions;
}

// The tree edges on the way between two tiles.
std::vector<int> TreePath(
    int a, int b, const std::vector<TileShift>& tree, const std::vector<int>& reachedBy)
{
    auto towardRoot = [&](int tile) {
        std::vector<int> edges;
        while (reachedBy[std::size_t(tile)] >= 0) {
            const int e = reachedBy[std::size_t(tile)];
            edges.push_back(e);
            const TileShift& s = tree[std::size_t(e)];
            tile = s.to == tile ? s.from : s.to;
        }
        return edges;
    };
    std::vector<int> up = towardRoot(a);
    std::vector<int> down = towardRoot(b);
    // Both ways end in the same edges near the root; those are not on the path.
    while (!up.empty() && !down.empty() && up.back() == down.back()) {
        up.pop_back();
        down.pop_back();
    }
    up.insert(up.end(), down.begin(), down.end());
    return up;
}

} // namespace

std::optional<std::vector<cv::Point2d>> PlaceTiles(
    int count, std::span<const TileShift> shifts, double tolerance)
{
    if (count <= 0)
        return std::nullopt;
    std::vector<TileShift> valid;
    for (const TileShift& s : shifts)
        if (Valid(s, count))
            valid.push_back(s);
    std::stable_sort(valid.begin(), valid.end(),
        [](const TileShift& a, const TileShift& b) { return a.weight > b.weight; });

    std::vector<cv::Point2d> layout;
    for (;;) {
        std::vector<TileShift> tree;
        std::vector<std::size_t> treeIndex; // into valid
        DisjointSets sets(count);
        for (std::size_t i = 0; i < valid.size(); ++i)
            if (sets.Join(valid[i].from, valid[i].to)) {
                tree.push_back(valid[i]);
                treeIndex.push_back(i);
            }
        std::vector<int> reachedBy;
        std::optional<std::vector<cv::Point2d>> walked = WalkTree(count, tree, reachedBy);
        if (!walked)
            return std::nullopt;
        layout = std::move(*walked);

        // Every shift that disagrees closes a loop that cannot be right as measured, and
        // casts its weight against each shift of that loop; the shift most suspected
        // for its own weight goes. Two loops through one wrong shift outvote it even
        // when it is the heaviest of all.
        std::vector<double> suspicion(valid.size(), 0.0);
        bool conflict = false;
        for (std::size_t i = 0; i < valid.size(); ++i) {
            const TileShift& s = valid[i];
            const cv::Point2d predicted = layout[std::size_t(s.to)] - layout[std::size_t(s.from)];
            if (cv::norm(predicted - s.shift) <= tolerance)
                continue;
            conflict = true;
            suspicion[i] += s.weight;
            for (int e : TreePath(s.from, s.to, tree, reachedBy))
                suspicion[treeIndex[std::size_t(e)]] += s.weight;
        }
        if (!conflict)
            break;
        std::size_t worst = 0;
        for (std::size_t i = 1; i < valid.size(); ++i)
            if (suspicion[i] / valid[i].weight > suspicion[worst] / valid[worst].weight)
                worst = i;
        valid.erase(valid.begin() + std::ptrdiff_t(worst));
    }
    if (count == 1)
        return layout;

    // Weighted normal equations; tile 0 is held at the origin by leaving its unknowns
    // out. x and y do not couple, so one matrix serves both.
    const int unknowns = count - 1;
    cv::Mat normal = cv::Mat::zeros(unknowns, unknowns, CV_64F);
    cv::Mat rhs = cv::Mat::zeros(unknowns, 2, CV_64F);
    for (const TileShift& s : valid) {
        const int a = s.from - 1;
        const int b = s.to - 1;
        const double w = s.weight;
        // Residual: p[b] - p[a] - shift.
        if (b >= 0) {
            normal.at<double>(b, b) += w;
            rhs.at<double>(b, 0) += w * s.shift.x;
            rhs.at<double>(b, 1) += w * s.shift.y;
        }
        if (a >= 0) {
            normal.at<double>(a, a) += w;
            rhs.at<double>(a, 0) -= w * s.shift.x;
            rhs.at<double>(a, 1) -= w * s.shift.y;
        }
        if (a >= 0 && b >= 0) {
            normal.at<double>(a, b) -= w;
            normal.at<double>(b, a) -= w;
        }
    }
    cv::Mat solution;
    if (!cv::solve(normal, rhs, solution, cv::DECOMP_CHOLESKY))
        return layout;
    std::vector<cv::Point2d> positions(static_cast<std::size_t>(count));
    for (int i = 1; i < count; ++i)
        positions[std::size_t(i)] = {solution.at<double>(i - 1, 0), solution.at<double>(i - 1, 1)};
    return positions;
}

} // namespace stitch
