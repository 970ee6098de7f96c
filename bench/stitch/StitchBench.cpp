// Stitching a 3 x 3 grid of 5-megapixel textured tiles: our library against OpenCV's
// scan stitcher alone, on the same tiles in memory (both succeed on them).
#include "platform/stitch/TileStitcher.h"

#include "stitch/SyntheticTiles.h"

#include <benchmark/benchmark.h>

namespace {

const stitch_test::TileGrid& Grid()
{
    static const stitch_test::TileGrid grid
        = stitch_test::MakeGrid(stitch_test::Scene::Shapes, 3, 3, {2592, 1944}, 0.2, 0.3, 0.0, 1);
    return grid;
}

void BM_StitchOurs(benchmark::State& state)
{
    const stitch_test::TileGrid& grid = Grid();
    for (auto _ : state) {
        const stitch::StitchResult result = stitch::StitchTiles(grid.tiles);
        if (result.status != stitch::StitchStatus::Ok) {
            state.SkipWithError("not stitched");
            return;
        }
        state.counters["feature route"] = result.route == stitch::StitchRoute::Features;
        benchmark::DoNotOptimize(result.panorama.data);
    }
}

void BM_StitchOpenCv(benchmark::State& state)
{
    const stitch_test::TileGrid& grid = Grid();
    for (auto _ : state) {
        cv::Mat panorama;
        if (!stitch_test::OpenCvStitcherSucceeds(grid.tiles, &panorama)) {
            state.SkipWithError("not stitched");
            return;
        }
        benchmark::DoNotOptimize(panorama.data);
    }
}

// Each run takes seconds; a few whole runs say more than many iterations.
BENCHMARK(BM_StitchOurs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_StitchOpenCv)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
