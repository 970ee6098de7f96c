// The worst wait of a host's thread in HdDeviceCount, and in a call on the busy camera, while
// other threads grab and decode frames or switch automatic exposure, as a host does. The
// simulated camera streams 1920 x 1080 frames from its own thread and every wait the library
// makes is real.
#include "Ostrelin.h"

#include "driver/platform/NamedMutex.h"
#include "driver/platform/SimulatedUsbCamera.h"

#include "SensorLog.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using ostrelin::platform::PlugSimulatedCamera;
using ostrelin::platform::SimulatedCameraOptions;
using ostrelin::platform::StreamingMode;

constexpr const char* kName = "Sorrelwick HD";

// The camera plugged in, set up and running for one benchmark run.
class RunningCamera
{
public:
    RunningCamera()
    {
        ostrelin::platform::SetNamedMutexFolder(folder_.path);
        SimulatedCameraOptions options;
        options.streaming = StreamingMode::Thread;
        camera_ = PlugSimulatedCamera(options);
        HdInitDevice((folder_.path / "cam").c_str());
        HdResumeDevice(kName);
    }
    ~RunningCamera()
    {
        HdSuspendDevice(kName);
        HdExitDevice();
        ostrelin::platform::UnplugSimulatedCamera(camera_->DevicePath());
        ostrelin::platform::SetNamedMutexFolder({});
    }
    RunningCamera(const RunningCamera&) = delete;
    RunningCamera& operator=(const RunningCamera&) = delete;

private:
    device_test::TemporaryFolder folder_;
    std::shared_ptr<ostrelin::platform::SimulatedUsbCamera> camera_;
};

// Takes frames and decodes them as fast as they come.
void GrabAndDecode(std::stop_token stop)
{
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(HdRecvMemSize(kName)));
    std::vector<std::uint8_t> image(512 + 1920 * 1080 * 3 + 4128);
    auto* rawHeader = reinterpret_cast<HdImageHeader*>(raw.data());
    auto* imageHeader = reinterpret_cast<HdImageHeader*>(image.data());
    while (!stop.stop_requested()) {
        if (HdGetRawData(rawHeader, static_cast<int>(raw.size()), kName) == 0)
            HdDecodeRaw2Image(rawHeader, imageHeader, kName);
    }
}

// Switches automatic exposure on and off without pause.
void ToggleAutoExposure(std::stop_token stop)
{
    bool on = true;
    while (!stop.stop_requested()) {
        HdSetAutoExposure(on, kName);
        on = !on;
    }
}

enum Load
{
    kIdle = 0,
    kGrabbing = 1,
    kAutoExposure = 2,
    kBoth = 3,
};

// The calling thread's context switches so far: voluntary ones (it blocked, on a lock or a
// sleep) and involuntary ones (the scheduler gave its core to another thread).
struct Switches
{
    long blocked = 0;
    long preempted = 0;
};

Switches ThreadSwitches()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// Every call timed on its own: the worst, how many waited longer than 1 and 5 ms, how many
// blocked, and the worst of the calls the scheduler did not interrupt. On a machine whose
// cores are all busy a preempted call can wait tens of milliseconds whatever the library
// does; a call that blocked waited for the library.
void Measure(benchmark::State& state, const std::function<void()>& call)
{
    const auto load = static_cast<Load>(state.range(0));
    RunningCamera camera;
    std::vector<std::jthread> loads;
    if (load & kGrabbing)
        loads.emplace_back(GrabAndDecode);
    if (load & kAutoExposure)
        loads.emplace_back(ToggleAutoExposure);

    Clock::duration worst {};
    Clock::duration worstUninterrupted {};
    std::int64_t over1 = 0;
    std::int64_t over5 = 0;
    std::int64_t blocked = 0;
    for (auto _ : state) {
        const Switches before = ThreadSwitches();
        const auto start = Clock::now();
        call();
        const auto waited = Clock::now() - start;
        const Switches after = ThreadSwitches();
        worst = std::max(worst, waited);
        over1 += waited > std::chrono::milliseconds(1);
        over5 += waited > std::chrono::milliseconds(5);
        blocked += after.blocked != before.blocked;
        if (after.preempted == before.preempted)
            worstUninterrupted = std::max(worstUninterrupted, waited);
    }
    loads.clear();
    const auto ms
        = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["worst_ms"] = ms(worst);
    state.counters["over_1ms"] = static_cast<double>(over1);
    state.counters["over_5ms"] = static_cast<double>(over5);
    state.counters["blocked"] = static_cast<double>(blocked);
    state.counters["worst_unpreempted_ms"] = ms(worstUninterrupted);
}

void BM_DeviceCount(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(HdDeviceCount()); });
}

// A getter on the camera the other threads keep busy.
void BM_GetExposureOfTheBusyCamera(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(HdGetExposure(kName)); });
}

void Loads(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("load")->Arg(kIdle)->Arg(kGrabbing)->Arg(kAutoExposure)->Arg(kBoth);
    benchmark->MinTime(5.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DeviceCount)->Apply(Loads);
BENCHMARK(BM_GetExposureOfTheBusyCamera)->Apply(Loads);

} // namespace

BENCHMARK_MAIN();
