// Scene generators and the grid cutter of the stitching tests.
#include "SyntheticTiles.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>

#include <random>

namespace stitch_test {

// The grid is deterministic for a given seed: layout, jitter, scene and noise each draw from a
// stream seeded from `seed`, and the scene and the sensor get seed + 1 and seed + 2.
TileGrid MakeGrid(Scene scene, int rows, int cols, cv::Size tile, double minOverlap,
    double maxOverlap, double noise, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> overlap(minOverlap, maxOverlap);
    std::uniform_int_distribution<int> jitter(-3, 3);
    constexpr int kMargin = 4;
    std::vector<int> xs {kMargin}, ys {kMargin};
    // One overlap is drawn per column step and shared by every row, so the columns line up before
    // jitter. For example, a 320 px width with an overlap of 0.25 steps int(320 * 0.75) = 240 px.
    for (int c = 1; c < cols; ++c)
        xs.push_back(xs.back() + int(tile.width * (1 - overlap(random))));
    for (int r = 1; r < rows; ++r)
        ys.push_back(ys.back() + int(tile.height * (1 - overlap(random))));

    TileGrid grid;
    // The scene is the last origin plus a tile and two margins. Jitter of at most 3 against a 4 px
    // margin keeps every cut inside it.
    grid.scene = synthetic::MakeScene(scene,
        cv::Size(xs.back() + tile.width + 2 * kMargin, ys.back() + tile.height + 2 * kMargin),
        seed + 1);
    cv::RNG sensor(seed + 2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Only tiles below the first row move across, and only tiles past the first column
            // move down, so tile 0 always sits at (kMargin, kMargin).
            const cv::Point origin(xs[std::size_t(c)] + (r > 0 ? jitter(random) : 0),
                ys[std::size_t(r)] + (c > 0 ? jitter(random) : 0));
            // The clone gives each tile its own pixels, so adding noise never changes grid.scene.
            cv::Mat piece = grid.scene(cv::Rect(origin, tile)).clone();
            if (noise > 0) {
                // The noise is added in signed 16 bits, so negative grain does not wrap. The
                // conversion back to 8 bits saturates to 0..255.
                cv::Mat grain(tile, CV_16SC3);
                sensor.fill(grain, cv::RNG::NORMAL, 0, noise);
                cv::Mat wide;
                piece.convertTo(wide, CV_16SC3);
                wide += grain;
                wide.convertTo(piece, CV_8UC3);
            }
            grid.tiles.push_back(piece);
            grid.origins.push_back(origin);
        }
    return grid;
}

std::vector<cv::Mat> RotatedPair()
{
    const cv::Mat scene = synthetic::MakeScene(Scene::Shapes, {1400, 700}, 3);
    cv::Mat turned;
    cv::warpAffine(
        scene, turned, cv::getRotationMatrix2D(cv::Point2f(700, 350), 3, 1.0), scene.size());
    // Both crops are 640 x 480, and their x ranges 50..690 and 560..1200 share 130 columns of
    // scene coordinates.
    return {scene(cv::Rect(50, 50, 640, 480)).clone(), turned(cv::Rect(560, 80, 640, 480)).clone()};
}

bool OpenCvStitcherSucceeds(const std::vector<cv::Mat>& tiles, cv::Mat* panorama)
{
    cv::Mat result;
    try {
        const cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
        // A result counts only if the panorama kept every tile. A partial panorama with fewer
        // components is a failure.
        if (stitcher->stitch(tiles, result) != cv::Stitcher::OK
            || stitcher->component().size() != tiles.size())
            return false;
    } catch (const cv::Exception&) {
        return false;
    }
    // The panorama is written only on success, and a null pointer skips it.
    if (panorama)
        *panorama = result;
    return true;
}

} // namespace stitch_test
