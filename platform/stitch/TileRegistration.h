// Translation between two overlapping tiles: a search over every shift by phase
// correlation at a reduced scale, and a refinement of a known shift at full size.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cmath>
#include <optional>

namespace stitch {

// How small an overlap may be and how well it must agree before a shift is believed.
struct MatchLimits
{
    double minOverlapFraction = 0.04; // of the shorter tile's side
    // Of the smaller tile's area. The thinnest overlap of a scan (a tenth of a side) is
    // twice this; the corners of two pictures that are flat but for a piece of one cell
    // each match well, and are mostly smaller.
    double minOverlapArea = 0.05;
    int minOverlapPixels = 8;
    double minCorrelation = 0.8; // over the overlap, shading removed
    double minEvidence = 2.5; // PairMatch::Evidence
};

struct PairMatch
{
    cv::Point2d shift; // b's origin in a's coordinates
    double correlation = 0;
    double overlap = 0; // share of the smaller tile's area the two have in common

    // How much the match proves: the size of the overlap against what the correlation
    // leaves unexplained. A thin corner holding one similar cell in each tile
    // correlates as well as a long shared edge but proves far less, and a fair
    // correlation over a wide overlap of look-alike cells less than a near-perfect one
    // over a thin edge. A 10 % overlap correlating 0.97 gives 8.
    double Evidence() const { return std::sqrt(overlap) / (1.01 - correlation); }
};

// A tile made ready for the search: its band-passed grey levels at the search scale, and
// the spectra of the periodic components of the whole tile and of its four border strips.
struct CorrelationTile
{
    cv::Mat grey; // CV_32F
    std::array<cv::Mat, 5> spectra; // CV_32FC2: whole, left, right, top, bottom
};

class ShiftSearch
{
public:
    // Every tile of one search is scaled by `scale` and must then fit `frame`.
    ShiftSearch(cv::Size frame, cv::Size2d scale);

    // `image`: 8-bit, 1, 3 or 4 channels.
    CorrelationTile Prepare(const cv::Mat& image) const;

    // The shift of b against a, at the search scale. The phase correlation of the whole
    // tiles finds wide overlaps; that of facing border strips (a's right with b's left,
    // and so on) finds thin ones, whose few pixels would drown in the whole tiles' other
    // content. The strongest peaks of each are tried at their four wrap-arounds (a peak
    // cannot tell a 10 % overlap on the left from a 90 % one on the right), and the
    // candidate whose overlap proves most (PairMatch::Evidence) wins.
    std::optional<PairMatch> Search(
        const CorrelationTile& a, const CorrelationTile& b, const MatchLimits& limits) const;

    cv::Size2d Scale() const { return scale_; }

private:
    enum Region
    {
        Whole,
        Left,
        Right,
        Top,
        Bottom,
    };
    struct Frame
    {
        cv::Size size;
        cv::Mat lowPass; // CV_32F weights of the whitened cross spectrum
    };
    const Frame& FrameOf(Region region) const;
    cv::Rect RegionOf(Region region, cv::Size tile) const;

    cv::Size2d scale_;
    std::array<Frame, 3> frames_; // whole, side strips, top and bottom strips
};

// A known shift made exact at the tiles' own size: the overlap it implies, in b, is
// looked for in a within `radius` pixels each way by normalized cross-correlation, with a
// parabola through the best match for the fraction; the match is then judged by
// OverlapCorrelation over the whole overlap. Empty when the best match lies at the edge
// of the search (the shift was further off than `radius`) or falls short of the limits.
// `a` and `b`: 8-bit, 1, 3 or 4 channels.
std::optional<PairMatch> RefineShift(const cv::Mat& a, const cv::Mat& b, cv::Point2d approximate,
    int radius, const MatchLimits& limits);

// How well single-channel pictures a and b (8-bit or float) agree over the overlap that
// shift implies: the normalized cross-correlation of what is left of each after taking
// out its best-fitting quadratic surface. Shading and vignetting are such surfaces, and
// left in they make any two flat corners of two tiles agree almost perfectly. Empty when
// the overlap is smaller than the limits or flat.
std::optional<double> OverlapCorrelation(
    const cv::Mat& a, const cv::Mat& b, cv::Point shift, const MatchLimits& limits);

} // namespace stitch
