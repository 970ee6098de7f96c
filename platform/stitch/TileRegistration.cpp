// Phase-correlation search and template refinement of pairwise tile shifts.
#include "platform/stitch/TileRegistration.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace stitch {
namespace {

// Peaks of the phase correlation tried per pair. On low-texture tiles with a thin
// overlap the true peak is not always among the first few; the overlap test sorts out
// the rest cheaply.
constexpr int kPeaks = 8;
// Width of the Gaussian that weights the whitened cross spectrum, in cycles per pixel:
// sensor noise, different in every tile, owns the highest frequencies, and whitening
// would otherwise lift it to the level of the picture.
constexpr double kLowPassSigma = 0.15;
// Width of the border strips, as a share of the tile: the thin overlaps of a scan
// (10 to 30 %) fill a good part of them.
constexpr double kStrip = 0.35;
// Pixel noise, in pixels of the search scale.
constexpr double kNoiseSigma = 1.0;
// Standard deviation of the grey levels, once the shading is out, below which an overlap
// counts as flat.
constexpr double kFlat = 0.5;

cv::Mat ToGrey(const cv::Mat& image)
{
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

// Grey levels as float with the pixel noise smoothed, for the search.
cv::Mat Smoothed(const cv::Mat& image)
{
    cv::Mat grey;
    ToGrey(image).convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, grey, cv::Size(), kNoiseSigma);
    return grey;
}

// Region `area` of a tile as float grey levels with the pixel noise smoothed, or (with
// `gradients`) as their x and y derivatives in two channels. The filters see a margin of
// the tile around the part, so the part's own edges get no border effects.
cv::Mat Patch(const cv::Mat& tile, cv::Rect area, bool gradients)
{
    constexpr int kMargin = 4;
    const cv::Rect padded
        = (area + cv::Size(2 * kMargin, 2 * kMargin) - cv::Point(kMargin, kMargin))
        & cv::Rect(cv::Point(0, 0), tile.size());
    cv::Mat smooth = Smoothed(tile(padded));
    const cv::Rect inside = area - padded.tl();
    if (!gradients)
        return smooth(inside).clone();
    cv::Mat dx, dy, both;
    cv::Sobel(smooth, dx, CV_32F, 1, 0);
    cv::Sobel(smooth, dy, CV_32F, 0, 1);
    cv::merge(std::vector<cv::Mat> {dx(inside), dy(inside)}, both);
    return both;
}

// The periodic component of a picture (Moisan's periodic-plus-smooth split): the DFT
// treats a tile as repeating, and the jumps between its opposite borders would otherwise
// give every pair strong false peaks along the axes.
cv::Mat PeriodicComponent(const cv::Mat& u)
{
    const int rows = u.rows;
    const int cols = u.cols;
    cv::Mat v = cv::Mat::zeros(u.size(), CV_32F);
    for (int x = 0; x < cols; ++x) {
        const float jump = u.at<float>(rows - 1, x) - u.at<float>(0, x);
        v.at<float>(0, x) += jump;
        v.at<float>(rows - 1, x) -= jump;
    }
    for (int y = 0; y < rows; ++y) {
        const float jump = u.at<float>(y, cols - 1) - u.at<float>(y, 0);
        v.at<float>(y, 0) += jump;
        v.at<float>(y, cols - 1) -= jump;
    }
    cv::Mat spectrum;
    cv::dft(v, spectrum, cv::DFT_COMPLEX_OUTPUT);
    std::vector<double> cosines(static_cast<std::size_t>(cols));
    for (int r = 0; r < cols; ++r)
        cosines[std::size_t(r)] = 2 * std::cos(2 * CV_PI * r / cols);
    for (int q = 0; q < rows; ++q) {
        const double cy = 2 * std::cos(2 * CV_PI * q / rows);
        cv::Vec2f* row = spectrum.ptr<cv::Vec2f>(q);
        for (int r = 0; r < cols; ++r) {
            const double denominator = cy + cosines[std::size_t(r)] - 4;
            row[r] = q == 0 && r == 0 ? cv::Vec2f(0, 0) : row[r] * float(1 / denominator);
        }
    }
    cv::Mat smooth;
    cv::idft(spectrum, smooth, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    return u - smooth;
}

// Overlap of a (at the origin) and b (at shift), in a's coordinates.
cv::Rect OverlapInA(cv::Size a, cv::Size b, cv::Point shift)
{
    return cv::Rect(cv::Point(0, 0), a) & cv::Rect(shift, b);
}

bool LargeEnough(cv::Size overlap, cv::Size a, cv::Size b, const MatchLimits& limits)
{
    const double minWidth = std::max(
        double(limits.minOverlapPixels), limits.minOverlapFraction * std::min(a.width, b.width));
    const double minHeight = std::max(
        double(limits.minOverlapPixels), limits.minOverlapFraction * std::min(a.height, b.height));
    const double minArea = limits.minOverlapArea * std::min(a.area(), b.area());
    return overlap.width >= minWidth && overlap.height >= minHeight && overlap.area() >= minArea;
}

double AreaShare(cv::Rect overlap, cv::Size a, cv::Size b)
{
    return double(overlap.area()) / std::min(a.area(), b.area());
}

// Correlation of two equally sized single-channel crops after each loses its least-squares
// quadratic surface, in one pass. With basis f = (1, x, y, x^2, xy, y^2), G = sum f f',
// ra = sum f a and ca = G^-1 ra, the residuals' sums follow from the raw ones:
// sum (a - f'ca)(b - f'cb) = sum ab - ca' rb, and likewise for the squares.
template <typename T>
std::optional<double> DetrendedCorrelation(const cv::Mat& a, const cv::Mat& b)
{
    const int width = a.cols;
    const int height = a.rows;
    if (width < 3 || height < 3)
        return std::nullopt;
    // Coordinates in [-1, 1] keep the normal equations well conditioned.
    const double sx = 2.0 / (width - 1);
    const double sy = 2.0 / (height - 1);
    std::vector<double> xs(static_cast<std::size_t>(width));
    std::vector<float> xf(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        xs[std::size_t(x)] = x * sx - 1;
        xf[std::size_t(x)] = float(xs[std::size_t(x)]);
    }

    cv::Vec6d ra, rb;
    double sab = 0, saa = 0, sbb = 0;
    for (int y = 0; y < height; ++y) {
        const T* pa = a.ptr<T>(y);
        const T* pb = b.ptr<T>(y);
        // Sums over a row in float (exact enough for a row of grey levels, and the loop
        // vectorises); the rows add up in double.
        float a0 = 0, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0, ab = 0, aa = 0, bb = 0;
        for (int x = 0; x < width; ++x) {
            const float va = float(pa[x]);
            const float vb = float(pb[x]);
            const float fx = xf[std::size_t(x)];
            a0 += va;
            a1 += fx * va;
            a2 += fx * fx * va;
            b0 += vb;
            b1 += fx * vb;
            b2 += fx * fx * vb;
            ab += va * vb;
            aa += va * va;
            bb += vb * vb;
        }
        const double fy = y * sy - 1;
        ra += cv::Vec6d(a0, a1, fy * a0, a2, fy * a1, fy * fy * a0);
        rb += cv::Vec6d(b0, b1, fy * b0, b2, fy * b1, fy * fy * b0);
        sab += ab;
        saa += aa;
        sbb += bb;
    }
    // sum x^i y^j over the grid = (sum x^i)(sum y^j).
    double px[5] = {}, py[5] = {};
    for (int x = 0; x < width; ++x) {
        double power = 1;
        for (int i = 0; i < 5; ++i, power *= xs[std::size_t(x)])
            px[i] += power;
    }
    for (int y = 0; y < height; ++y) {
        double power = 1;
        for (int j = 0; j < 5; ++j, power *= y * sy - 1)
            py[j] += power;
    }
    constexpr int kPowers[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
    cv::Matx66d g;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            g(r, c) = px[kPowers[r][0] + kPowers[c][0]] * py[kPowers[r][1] + kPowers[c][1]];
    cv::Vec6d ca, cb;
    if (!cv::solve(g, ra, ca, cv::DECOMP_CHOLESKY) || !cv::solve(g, rb, cb, cv::DECOMP_CHOLESKY))
        return std::nullopt;
    const double n = double(width) * height;
    const double va = saa - ca.dot(ra);
    const double vb = sbb - cb.dot(rb);
    // A flat overlap correlates with anything and so proves nothing.
    const double floor = kFlat * kFlat * n;
    if (va <= floor || vb <= floor)
        return std::nullopt;
    return (sab - ca.dot(rb)) / std::sqrt(va * vb);
}

std::vector<cv::Point> StrongestPeaks(cv::Mat& response, int count)
{
    std::vector<cv::Point> peaks;
    for (int i = 0; i < count; ++i) {
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(response, nullptr, &best, nullptr, &at);
        if (!std::isfinite(best))
            break;
        peaks.push_back(at);
        // Clear the peak's neighbourhood (with wrap-around) so the next one is distinct.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int y = (at.y + dy + response.rows) % response.rows;
                const int x = (at.x + dx + response.cols) % response.cols;
                response.at<float>(y, x) = -std::numeric_limits<float>::infinity();
            }
    }
    return peaks;
}

// Vertex of the parabola through three samples, as an offset from the middle one.
double ParabolaPeak(double left, double middle, double right)
{
    const double curvature = left - 2 * middle + right;
    if (curvature >= 0)
        return 0;
    return std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
}

} // namespace

ShiftSearch::ShiftSearch(cv::Size frame, cv::Size2d scale)
    : scale_(scale)
{
    const cv::Size side(
        std::min(frame.width, cv::getOptimalDFTSize(int(std::ceil(kStrip * frame.width)))),
        frame.height);
    const cv::Size across(frame.width,
        std::min(frame.height, cv::getOptimalDFTSize(int(std::ceil(kStrip * frame.height)))));
    const std::array<cv::Size, 3> sizes {frame, side, across};
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        const cv::Size size = sizes[f];
        cv::Mat weights(size, CV_32F);
        for (int q = 0; q < size.height; ++q) {
            const double fy = double(std::min(q, size.height - q)) / size.height;
            float* row = weights.ptr<float>(q);
            for (int r = 0; r < size.width; ++r) {
                const double fx = double(std::min(r, size.width - r)) / size.width;
                row[r]
                    = float(std::exp(-(fx * fx + fy * fy) / (2 * kLowPassSigma * kLowPassSigma)));
            }
        }
        frames_[f] = Frame {size, weights};
    }
}

const ShiftSearch::Frame& ShiftSearch::FrameOf(Region region) const
{
    return frames_[region == Whole ? 0 : region == Left || region == Right ? 1 : 2];
}

cv::Rect ShiftSearch::RegionOf(Region region, cv::Size tile) const
{
    const cv::Size frame = FrameOf(region).size;
    const int width = std::min(frame.width, tile.width);
    const int height = std::min(frame.height, tile.height);
    switch (region) {
    case Left:
    case Top:
        return cv::Rect(0, 0, width, height);
    case Right:
        return cv::Rect(tile.width - width, 0, width, height);
    case Bottom:
        return cv::Rect(0, tile.height - height, width, height);
    case Whole:
        break;
    }
    return cv::Rect(cv::Point(0, 0), tile);
}

CorrelationTile ShiftSearch::Prepare(const cv::Mat& image) const
{
    CorrelationTile tile;
    const cv::Mat grey = ToGrey(image);
    const cv::Size whole = FrameOf(Whole).size;
    const cv::Size size(std::min(whole.width, int(std::lround(image.cols * scale_.width))),
        std::min(whole.height, int(std::lround(image.rows * scale_.height))));
    cv::Mat scaled;
    if (size != grey.size())
        cv::resize(grey, scaled, size, 0, 0, cv::INTER_AREA);
    else
        scaled = grey;
    tile.grey = Smoothed(scaled);
    tile.grey -= cv::mean(tile.grey)[0];

    for (const Region region : {Whole, Left, Right, Top, Bottom}) {
        const cv::Rect area = RegionOf(region, size);
        cv::Mat framed = cv::Mat::zeros(FrameOf(region).size, CV_32F);
        PeriodicComponent(tile.grey(area).clone())
            .copyTo(framed(cv::Rect(cv::Point(0, 0), area.size())));
        cv::dft(framed, tile.spectra[std::size_t(region)], cv::DFT_COMPLEX_OUTPUT);
    }
    return tile;
}

std::optional<PairMatch> ShiftSearch::Search(
    const CorrelationTile& a, const CorrelationTile& b, const MatchLimits& limits) const
{
    // Parts of a and b that face each other when b lies that way from a.
    constexpr std::array<std::pair<Region, Region>, 5> kFacing {{
        {Whole, Whole},
        {Right, Left},
        {Left, Right},
        {Bottom, Top},
        {Top, Bottom},
    }};
    // Scratch reused across the pairs a thread searches: fresh frame-sized buffers for
    // each would be most of the work for small tiles.
    thread_local cv::Mat cross;
    thread_local cv::Mat response;
    std::vector<cv::Point> candidates;
    for (const auto& [regionA, regionB] : kFacing) {
        const Frame& frame = FrameOf(regionA);
        cv::mulSpectrums(
            a.spectra[std::size_t(regionA)], b.spectra[std::size_t(regionB)], cross, 0, true);
        // Whitening keeps only the phase, so the peak stays sharp on smooth pictures.
        for (int q = 0; q < cross.rows; ++q) {
            cv::Vec2f* row = cross.ptr<cv::Vec2f>(q);
            const float* weight = frame.lowPass.ptr<float>(q);
            for (int r = 0; r < cross.cols; ++r) {
                const float magnitude = std::sqrt(row[r][0] * row[r][0] + row[r][1] * row[r][1]);
                row[r] *= weight[r] / (magnitude + 1e-6f);
            }
        }
        cv::idft(cross, response, cv::DFT_REAL_OUTPUT);
        // With a's spectrum times b's conjugate, a peak at p means b's region begins at p
        // in a's region, or at p less a whole frame.
        const cv::Point offset
            = RegionOf(regionA, a.grey.size()).tl() - RegionOf(regionB, b.grey.size()).tl();
        for (const cv::Point& peak : StrongestPeaks(response, kPeaks))
            for (const int x : {peak.x, peak.x - response.cols})
                for (const int y : {peak.y, peak.y - response.rows})
                    candidates.push_back(offset + cv::Point(x, y));
    }
    std::sort(candidates.begin(), candidates.end(),
        [](cv::Point p, cv::Point q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    std::optional<PairMatch> best;
    for (const cv::Point& shift : candidates) {
        const std::optional<double> c = OverlapCorrelation(a.grey, b.grey, shift, limits);
        if (!c || *c < limits.minCorrelation)
            continue;
        const PairMatch match {cv::Point2d(shift), *c,
            AreaShare(
                OverlapInA(a.grey.size(), b.grey.size(), shift), a.grey.size(), b.grey.size())};
        if (match.Evidence() >= limits.minEvidence
            && (!best || match.Evidence() > best->Evidence()))
            best = match;
    }
    return best;
}

std::optional<double> OverlapCorrelation(
    const cv::Mat& a, const cv::Mat& b, cv::Point shift, const MatchLimits& limits)
{
    const cv::Rect inA = OverlapInA(a.size(), b.size(), shift);
    if (!LargeEnough(inA.size(), a.size(), b.size(), limits))
        return std::nullopt;
    if (a.type() != b.type() || a.channels() != 1)
        return std::nullopt;
    if (a.depth() == CV_8U)
        return DetrendedCorrelation<std::uint8_t>(a(inA), b(inA - shift));
    if (a.depth() == CV_32F)
        return DetrendedCorrelation<float>(a(inA), b(inA - shift));
    return std::nullopt;
}

std::optional<PairMatch> RefineShift(const cv::Mat& a, const cv::Mat& b, cv::Point2d approximate,
    int radius, const MatchLimits& limits)
{
    if (!std::isfinite(approximate.x) || !std::isfinite(approximate.y) || radius < 1)
        return std::nullopt;
    const cv::Point shift(int(std::lround(approximate.x)), int(std::lround(approximate.y)));
    const cv::Rect overlap = OverlapInA(a.size(), b.size(), shift);
    // The part of b that stays inside the overlap whatever the error within the radius.
    cv::Rect templ = overlap - shift;
    templ.x += radius;
    templ.y += radius;
    templ.width -= 2 * radius;
    templ.height -= 2 * radius;
    if (!LargeEnough(overlap.size(), a.size(), b.size(), limits) || templ.width <= 0
        || templ.height <= 0)
        return std::nullopt;
    // A centred part of a long overlap measures the shift as well and costs far less.
    constexpr int kLongest = 1024;
    if (templ.width > kLongest) {
        templ.x += (templ.width - kLongest) / 2;
        templ.width = kLongest;
    }
    if (templ.height > kLongest) {
        templ.y += (templ.height - kLongest) / 2;
        templ.height = kLongest;
    }
    const cv::Rect search(templ.x + shift.x - radius, templ.y + shift.y - radius,
        templ.width + 2 * radius, templ.height + 2 * radius);

    // Matched on the grey levels' gradients: a smooth shading, left in, pulls the best
    // match of a low-texture overlap towards the edge of the search.
    const cv::Mat pattern = Patch(b, templ, true);
    cv::Scalar mean, deviation;
    cv::meanStdDev(pattern, mean, deviation);
    if (std::max(deviation[0], deviation[1]) < kFlat) // a flat pattern matches everywhere
        return std::nullopt;
    cv::Mat scores;
    cv::matchTemplate(Patch(a, search, true), pattern, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
    // The gradients' own score suffers from noise; the grey levels' agreement below
    // judges the match.
    if (!std::isfinite(best) || at.x == 0 || at.y == 0 || at.x == scores.cols - 1
        || at.y == scores.rows - 1)
        return std::nullopt;
    const double fx = ParabolaPeak(scores.at<float>(at.y, at.x - 1), scores.at<float>(at.y, at.x),
        scores.at<float>(at.y, at.x + 1));
    const double fy = ParabolaPeak(scores.at<float>(at.y - 1, at.x), scores.at<float>(at.y, at.x),
        scores.at<float>(at.y + 1, at.x));
    // The template sat at (radius, radius) in the search area for no error.
    const cv::Point found = shift + at - cv::Point(radius, radius);
    const cv::Rect inA = OverlapInA(a.size(), b.size(), found);
    if (!LargeEnough(inA.size(), a.size(), b.size(), limits))
        return std::nullopt;
    const std::optional<double> agreement
        = DetrendedCorrelation<float>(Patch(a, inA, false), Patch(b, inA - found, false));
    if (!agreement || *agreement < limits.minCorrelation)
        return std::nullopt;
    const PairMatch match {
        cv::Point2d(found.x + fx, found.y + fy), *agreement, AreaShare(inA, a.size(), b.size())};
    if (match.Evidence() < limits.minEvidence)
        return std::nullopt;
    return match;
}

} // namespace stitch
