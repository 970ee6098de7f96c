// Scene generators shared by the stitching and fusion tests and benchmarks.
#include "SyntheticScenes.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace synthetic {
namespace {

// Paints a background that brightens by up to 16 levels from the top-left corner to the
// bottom-right, then darkens soft round spots into it. Channel values are kept as float until the
// end, so overlapping spots add up without clipping.
cv::Mat Cells(cv::Size size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    cv::Mat field(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y) {
        cv::Vec3f* row = field.ptr<cv::Vec3f>(y);
        for (int x = 0; x < size.width; ++x) {
            const float shade = 10.f * x / size.width + 6.f * y / size.height;
            row[x] = cv::Vec3f(170 + shade, 182 + shade, 176 + shade);
        }
    }
    // There are at least 6 cells, or one per 4000 pixels; a 640×480 scene gets 307200 / 4000 = 76.
    const int count = std::max(6, size.area() / 4000);
    for (int i = 0; i < count; ++i) {
        const float cx = unit(random) * size.width;
        const float cy = unit(random) * size.height;
        const float radius = 4 + 14 * unit(random);
        const float soft = 4 + 6 * unit(random);
        const float depth = -15 - 35 * unit(random);
        const cv::Vec3f tint(
            depth * (0.6f + 0.4f * unit(random)), depth * (0.6f + 0.4f * unit(random)), depth);
        // The pixels a cell touches lie within radius + 2·soft of its centre, so only that square
        // is visited, clipped to the picture.
        const int reach = int(radius + 2 * soft) + 1;
        for (int y = std::max(0, int(cy) - reach); y < std::min(size.height, int(cy) + reach);
             ++y) {
            cv::Vec3f* row = field.ptr<cv::Vec3f>(y);
            for (int x = std::max(0, int(cx) - reach); x < std::min(size.width, int(cx) + reach);
                 ++x) {
                const float d = std::hypot(x - cx, y - cy);
                // The factor t is 1 inside radius − soft and 0 beyond radius + soft. With radius
                // 10 and soft 5, t is 1 at d = 5, 0.5 at d = 10 and 0 at d = 15. The next line
                // smooths this ramp with smoothstep.
                float t = std::clamp((radius + soft - d) / (2 * soft), 0.f, 1.f);
                t = t * t * (3 - 2 * t);
                row[x] += tint * t;
            }
        }
    }
    cv::Mat scene;
    // Rounds each value and saturates it to 0..255.
    field.convertTo(scene, CV_8UC3);
    return scene;
}

cv::Mat Shapes(cv::Size size, unsigned seed)
{
    std::mt19937 random(seed);
    cv::Mat scene(size, CV_8UC3, cv::Scalar(90, 110, 100));
    std::uniform_int_distribution<int> xs(0, size.width), ys(0, size.height), channel(0, 255);
    std::uniform_int_distribution<int> extent(3, std::max(4, size.width / 40));
    // There is one shape per 400 pixels, e.g. 768 for 640×480, and i % 3 cycles through circle,
    // rectangle and line.
    const int count = size.area() / 400;
    for (int i = 0; i < count; ++i) {
        const cv::Scalar colour(channel(random), channel(random), channel(random));
        const cv::Point at(xs(random), ys(random));
        switch (i % 3) {
        case 0:
            cv::circle(scene, at, extent(random), colour, -1, cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(
                scene, cv::Rect(at, cv::Size(extent(random), extent(random))), colour, -1);
            break;
        default: {
            // Each offset is 2a − b for two extent draws. It can point either way, e.g. −4..17
            // when extents run 3..10.
            const cv::Point to = at
                + cv::Point(
                    extent(random) * 2 - extent(random), extent(random) * 2 - extent(random));
            cv::line(scene, at, to, colour, 1 + i % 3, cv::LINE_AA);
        }
        }
    }
    return scene;
}

} // namespace

cv::Mat MakeScene(Scene scene, cv::Size size, unsigned seed)
{
    // Any value other than Cells gives Shapes.
    return scene == Scene::Cells ? Cells(size, seed) : Shapes(size, seed);
}

} // namespace synthetic
