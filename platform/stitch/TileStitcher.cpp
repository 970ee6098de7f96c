// Feature layout, phase-correlation fallback, refinement and composition.
#include "platform/stitch/TileStitcher.h"

#include "platform/stitch/StitchWork.h"
#include "platform/stitch/TileCompositor.h"
#include "platform/stitch/TilePlacement.h"
#include "platform/stitch/TileRegistration.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace stitch {
namespace {

// Area of a tile in the pairwise search; enough structure survives the reduction and the
// search of all pairs of 30 tiles stays well under a second.
constexpr double kSearchArea = 100'000;
// How far the feature layout's matrices may stray from a pure translation before the
// tiles are taken as rotated or scaled against each other.
constexpr double kTranslationTolerance = 0.01;
// Shifts that disagree with the layout of the most trusted ones by more than this many
// pixels are left out of the final fit.
constexpr double kAgreement = 3.0;

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Thrown through OpenCV's composition when the cancel is seen, as it has no way to stop.
struct Interrupted
{ };

// OpenCV's stitcher finds every picture's features and matches every pair in one call; these
// stand in for its finder, matcher and blender and look at the cancel before each picture,
// pair and tile. Once it is raised, the rest are left without features or matches, which
// ends the call at once with too few pictures joined, or the composition is interrupted.
class CancellableFeatures : public cv::Feature2D
{
public:
    CancellableFeatures(cv::Ptr<cv::Feature2D> inner, const std::atomic<bool>* cancel)
        : inner_(std::move(inner))
        , cancel_(cancel)
    { }

    void detectAndCompute(cv::InputArray image, cv::InputArray mask,
        std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors,
        bool useProvidedKeypoints) override
    {
        if (StopBefore(cancel_, WorkUnit::FindFeatures)) {
            keypoints.clear();
            if (descriptors.needed())
                descriptors.release();
            return;
        }
        WorkBegins(WorkUnit::FindFeatures);
        inner_->detectAndCompute(image, mask, keypoints, descriptors, useProvidedKeypoints);
    }
    int descriptorSize() const override { return inner_->descriptorSize(); }
    int descriptorType() const override { return inner_->descriptorType(); }
    int defaultNorm() const override { return inner_->defaultNorm(); }
    bool empty() const override { return inner_->empty(); }
    cv::String getDefaultName() const override { return inner_->getDefaultName(); }

private:
    cv::Ptr<cv::Feature2D> inner_;
    const std::atomic<bool>* cancel_;
};

class CancellableMatcher : public cv::detail::FeaturesMatcher
{
public:
    CancellableMatcher(cv::Ptr<cv::detail::FeaturesMatcher> inner, const std::atomic<bool>* cancel)
        : FeaturesMatcher(inner->isThreadSafe())
        , inner_(std::move(inner))
        , cancel_(cancel)
    { }

    void collectGarbage() override { inner_->collectGarbage(); }

protected:
    void match(const cv::detail::ImageFeatures& a, const cv::detail::ImageFeatures& b,
        cv::detail::MatchesInfo& matches) override
    {
        if (StopBefore(cancel_, WorkUnit::MatchFeatures))
            return;
        WorkBegins(WorkUnit::MatchFeatures);
        (*inner_)(a, b, matches);
    }

private:
    cv::Ptr<cv::detail::FeaturesMatcher> inner_;
    const std::atomic<bool>* cancel_;
};

class CancellableBlender : public cv::detail::Blender
{
public:
    CancellableBlender(cv::Ptr<cv::detail::Blender> inner, const std::atomic<bool>* cancel)
        : inner_(std::move(inner))
        , cancel_(cancel)
    { }

    void prepare(const std::vector<cv::Point>& corners, const std::vector<cv::Size>& sizes) override
    {
        inner_->prepare(corners, sizes);
    }
    void prepare(cv::Rect area) override { inner_->prepare(area); }
    void feed(cv::InputArray image, cv::InputArray mask, cv::Point at) override
    {
        if (StopBefore(cancel_, WorkUnit::BlendTile))
            throw Interrupted();
        WorkBegins(WorkUnit::BlendTile);
        inner_->feed(image, mask, at);
    }
    void blend(cv::InputOutputArray panorama, cv::InputOutputArray mask) override
    {
        if (Cancelled(cancel_))
            throw Interrupted();
        inner_->blend(panorama, mask);
    }

private:
    cv::Ptr<cv::detail::Blender> inner_;
    const std::atomic<bool>* cancel_;
};

// Every tile as CV_8UC1 when all are grey, else as CV_8UC3; false for anything else.
bool Normalize(std::span<const cv::Mat> input, std::vector<cv::Mat>& tiles)
{
    bool allGrey = true;
    for (const cv::Mat& tile : input) {
        if (tile.empty() || tile.depth() != CV_8U || tile.dims != 2
            || (tile.channels() != 1 && tile.channels() != 3 && tile.channels() != 4))
            return false;
        allGrey = allGrey && tile.channels() == 1;
    }
    for (const cv::Mat& tile : input) {
        if (allGrey || tile.channels() == 3) {
            tiles.push_back(tile);
            continue;
        }
        cv::Mat colour;
        cv::cvtColor(tile, colour, tile.channels() == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR);
        tiles.push_back(colour);
    }
    return true;
}

// The pairs whose places in a layout overlap, each refined at full size; the pairs in
// `skip` (i * count + j) are left alone.
std::vector<TileShift> RefineOverlaps(const std::vector<cv::Mat>& tiles,
    const std::vector<cv::Point2d>& layout, int radius, const std::vector<char>& skip,
    const std::atomic<bool>* cancel)
{
    const int count = int(tiles.size());
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const cv::Rect2d a(layout[std::size_t(i)], cv::Size2d(tiles[std::size_t(i)].size()));
            const cv::Rect2d b(layout[std::size_t(j)], cv::Size2d(tiles[std::size_t(j)].size()));
            if (!skip[std::size_t(i * count + j)] && (a & b).area() > 0)
                pairs.emplace_back(i, j);
        }
    std::vector<std::optional<PairMatch>> matches(pairs.size());
    const MatchLimits limits;
    cv::parallel_for_(cv::Range(0, int(pairs.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            if (StopBefore(cancel, WorkUnit::RefinePair))
                return;
            WorkBegins(WorkUnit::RefinePair);
            const auto [i, j] = pairs[std::size_t(k)];
            matches[std::size_t(k)] = RefineShift(tiles[std::size_t(i)], tiles[std::size_t(j)],
                layout[std::size_t(j)] - layout[std::size_t(i)], radius, limits);
        }
    });
    std::vector<TileShift> shifts;
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (matches[k])
            shifts.push_back(
                {pairs[k].first, pairs[k].second, matches[k]->shift, matches[k]->Evidence()});
    return shifts;
}

enum class FeatureOutcome
{
    Failed,
    Translation,
    Warped,
};

// OpenCV's scan stitcher's layout. It is only taken when it keeps every tile; tiles it
// drops for want of matches are what the pairwise search is for.
FeatureOutcome RegisterByFeatures(const std::vector<cv::Mat>& tiles,
    std::vector<cv::Point2d>& positions, double& workScale, cv::Mat& warped,
    const std::atomic<bool>* cancel)
{
    std::vector<cv::Mat> colour;
    for (const cv::Mat& tile : tiles) {
        if (tile.channels() == 3) {
            colour.push_back(tile);
            continue;
        }
        cv::Mat converted;
        cv::cvtColor(tile, converted, cv::COLOR_GRAY2BGR);
        colour.push_back(converted);
    }
    cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
    stitcher->setFeaturesFinder(
        cv::makePtr<CancellableFeatures>(stitcher->featuresFinder(), cancel));
    stitcher->setFeaturesMatcher(
        cv::makePtr<CancellableMatcher>(stitcher->featuresMatcher(), cancel));
    stitcher->setBlender(cv::makePtr<CancellableBlender>(stitcher->blender(), cancel));
    try {
        if (stitcher->estimateTransform(colour) != cv::Stitcher::OK
            || stitcher->component().size() != tiles.size())
            return FeatureOutcome::Failed;
    } catch (const cv::Exception&) {
        // Its matcher asserts when a tile has fewer features than it asks neighbours
        // for, which is the low-texture case itself.
        return FeatureOutcome::Failed;
    }

    const std::vector<cv::detail::CameraParams> cameras = stitcher->cameras();
    const std::vector<int> order = stitcher->component();
    bool translationOnly = true;
    positions.assign(tiles.size(), cv::Point2d());
    for (std::size_t k = 0; k < cameras.size(); ++k) {
        cv::Mat matrix;
        cameras[k].R.convertTo(matrix, CV_64F);
        const cv::Matx33d r = matrix;
        const cv::Matx22d linear(r(0, 0), r(0, 1), r(1, 0), r(1, 1));
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                translationOnly = translationOnly
                    && std::abs(linear(a, b) - (a == b ? 1.0 : 0.0)) <= kTranslationTolerance;
        // R maps the panorama onto the tile, so the tile's origin sits at -A^-1 t.
        const cv::Vec2d origin = -(linear.inv() * cv::Vec2d(r(0, 2), r(1, 2)));
        positions[std::size_t(order[k])] = cv::Point2d(origin[0], origin[1]);
    }
    workScale = stitcher->workScale();
    if (translationOnly && workScale > 0) {
        for (cv::Point2d& p : positions)
            p *= 1.0 / workScale;
        return FeatureOutcome::Translation;
    }
    try {
        if (stitcher->composePanorama(warped) != cv::Stitcher::OK || warped.empty())
            return FeatureOutcome::Failed;
    } catch (const Interrupted&) {
        return FeatureOutcome::Failed;
    }
    if (tiles.front().channels() == 1)
        cv::cvtColor(warped, warped, cv::COLOR_BGR2GRAY);
    return FeatureOutcome::Warped;
}

// A layout from the phase correlation of every pair at a reduced scale, each shift found
// there checked again at full size before it counts.
std::optional<std::vector<cv::Point2d>> RegisterByCorrelation(
    const std::vector<cv::Mat>& tiles, const std::atomic<bool>* cancel)
{
    const int count = int(tiles.size());
    cv::Size largest;
    for (const cv::Mat& tile : tiles)
        largest = cv::Size(std::max(largest.width, tile.cols), std::max(largest.height, tile.rows));
    const double reduction = std::min(1.0, std::sqrt(kSearchArea / largest.area()));
    // The frame is a fast DFT size, and the largest tile is scaled to fill it exactly.
    const cv::Size frame(cv::getOptimalDFTSize(int(std::ceil(largest.width * reduction))),
        cv::getOptimalDFTSize(int(std::ceil(largest.height * reduction))));
    const cv::Size2d scale(
        double(frame.width) / largest.width, double(frame.height) / largest.height);
    const ShiftSearch search(frame, scale);

    std::vector<CorrelationTile> prepared(tiles.size());
    cv::parallel_for_(cv::Range(0, count), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            if (StopBefore(cancel, WorkUnit::PrepareTile))
                return;
            WorkBegins(WorkUnit::PrepareTile);
            prepared[std::size_t(i)] = search.Prepare(tiles[std::size_t(i)]);
        }
    });
    if (Cancelled(cancel))
        return std::nullopt;

    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            pairs.emplace_back(i, j);
    // The error of a reduced-scale shift, at full size, with room to spare.
    const int radius = int(std::ceil(2.0 / std::min(scale.width, scale.height))) + 2;
    std::vector<std::optional<PairMatch>> found(pairs.size());
    const MatchLimits limits;
    cv::parallel_for_(cv::Range(0, int(pairs.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            if (StopBefore(cancel, WorkUnit::SearchPair))
                return;
            WorkBegins(WorkUnit::SearchPair);
            const auto [i, j] = pairs[std::size_t(k)];
            const std::optional<PairMatch> coarse
                = search.Search(prepared[std::size_t(i)], prepared[std::size_t(j)], limits);
            if (!coarse)
                continue;
            const cv::Point2d full(coarse->shift.x / scale.width, coarse->shift.y / scale.height);
            found[std::size_t(k)]
                = RefineShift(tiles[std::size_t(i)], tiles[std::size_t(j)], full, radius, limits);
        }
    });
    if (Cancelled(cancel))
        return std::nullopt;

    std::vector<TileShift> shifts;
    std::vector<char> known(static_cast<std::size_t>(count * count), 0);
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (found[k]) {
            shifts.push_back(
                {pairs[k].first, pairs[k].second, found[k]->shift, found[k]->Evidence()});
            known[std::size_t(pairs[k].first * count + pairs[k].second)] = 1;
        }
    std::optional<std::vector<cv::Point2d>> layout = PlaceTiles(count, shifts, kAgreement);
    if (!layout)
        return std::nullopt;
    // Overlaps the search missed (thin, or at a corner) still tie the layout together.
    const std::vector<TileShift> more = RefineOverlaps(tiles, *layout, 4, known, cancel);
    shifts.insert(shifts.end(), more.begin(), more.end());
    if (std::optional<std::vector<cv::Point2d>> fitted = PlaceTiles(count, shifts, kAgreement))
        return fitted;
    return layout;
}

std::vector<cv::Point> Rounded(const std::vector<cv::Point2d>& positions)
{
    std::vector<cv::Point> rounded;
    for (const cv::Point2d& p : positions)
        rounded.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    const cv::Point origin(
        std::min_element(rounded.begin(), rounded.end(), [](auto a, auto b) { return a.x < b.x; })
            ->x,
        std::min_element(rounded.begin(), rounded.end(), [](auto a, auto b) {
            return a.y < b.y;
        })->y);
    for (cv::Point& p : rounded)
        p -= origin;
    return rounded;
}

StitchResult Stitch(std::span<const cv::Mat> input, const std::atomic<bool>* cancel)
{
    StitchResult result;
    if (input.size() < 2) {
        result.status = StitchStatus::TooFewTiles;
        return result;
    }
    std::vector<cv::Mat> tiles;
    if (!Normalize(input, tiles)) {
        result.status = StitchStatus::UnsupportedTile;
        return result;
    }

    std::optional<std::vector<cv::Point2d>> layout;
    std::vector<cv::Point2d> featureLayout;
    double workScale = 1;
    cv::Mat warped;
    switch (RegisterByFeatures(tiles, featureLayout, workScale, warped, cancel)) {
    case FeatureOutcome::Warped:
        result.status = StitchStatus::Ok;
        result.route = StitchRoute::FeaturesWarped;
        result.panorama = warped;
        return result;
    case FeatureOutcome::Translation: {
        // The features were matched at the work scale; a few of its pixels of error.
        const int radius = int(std::ceil(3.0 / workScale)) + 2;
        const std::vector<char> none(tiles.size() * tiles.size(), 0);
        const std::vector<TileShift> shifts
            = RefineOverlaps(tiles, featureLayout, radius, none, cancel);
        layout = PlaceTiles(int(tiles.size()), shifts, kAgreement);
        result.route = StitchRoute::Features;
        break;
    }
    case FeatureOutcome::Failed:
        break;
    }
    if (Cancelled(cancel)) {
        result.status = StitchStatus::Cancelled;
        return result;
    }
    if (!layout) {
        layout = RegisterByCorrelation(tiles, cancel);
        result.route = StitchRoute::PhaseCorrelation;
    }
    if (Cancelled(cancel)) {
        result.status = StitchStatus::Cancelled;
        return result;
    }
    if (!layout) {
        result.route = StitchRoute::None;
        result.status = StitchStatus::NotRegistered;
        return result;
    }
    result.positions = Rounded(*layout);
    result.panorama = ComposeTiles(tiles, result.positions, cancel);
    result.status = result.panorama.empty() ? StitchStatus::Cancelled : StitchStatus::Ok;
    return result;
}

} // namespace

StitchResult StitchTiles(std::span<const cv::Mat> tiles, const std::atomic<bool>* cancel)
{
    // OpenCV reports running out of memory and its own internal checks by exceptions;
    // none may leave this library.
    try {
        return Stitch(tiles, cancel);
    } catch (const cv::Exception&) {
    } catch (const std::bad_alloc&) { }
    StitchResult failed;
    failed.status = StitchStatus::NotRegistered;
    return failed;
}

} // namespace stitch
