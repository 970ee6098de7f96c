// Fusing a focus stack of ten 5-megapixel pictures: the program's fusion (focus maps,
// per-pixel choice, smoothing and unsharp mask) against the naive sharpest-Laplacian
// choice written with OpenCV calls, on the same stack in memory.
#include "fusion/FocusStack.h"
#include "support/SyntheticScenes.h"

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>

namespace {

const std::vector<cv::Mat>& Stack()
{
    static const std::vector<cv::Mat> stack = fusion_test::MakeFocusStack(
        synthetic::MakeScene(synthetic::Scene::Shapes, {2592, 1944}, 3),
        {1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6});
    return stack;
}

// Argument: OpenCV's worker threads, 0 for its default (all cores).
void UseThreads(const benchmark::State& state)
{
    cv::setNumThreads(state.range(0) == 0 ? -1 : int(state.range(0)));
}

void BM_FuseOurs(benchmark::State& state)
{
    const std::vector<cv::Mat>& stack = Stack();
    UseThreads(state);
    fusion_test::Workspace work;
    fusion_test::FuseStack(stack, true, work); // fresh memory is touched once, outside
    for (auto _ : state)
        benchmark::DoNotOptimize(fusion_test::FuseStack(stack, true, work).data);
}

void BM_FuseNaiveOpenCv(benchmark::State& state)
{
    const std::vector<cv::Mat>& stack = Stack();
    UseThreads(state);
    fusion_test::Workspace work;
    fusion_test::NaiveSharpestChoice(stack, work);
    for (auto _ : state)
        benchmark::DoNotOptimize(fusion_test::NaiveSharpestChoice(stack, work).data);
}

void Threads(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads")->Arg(1)->Arg(0);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
}

BENCHMARK(BM_FuseOurs)->Apply(Threads);
BENCHMARK(BM_FuseNaiveOpenCv)->Apply(Threads);

} // namespace

BENCHMARK_MAIN();
