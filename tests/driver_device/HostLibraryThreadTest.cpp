// The library called from several threads at once, as a host with a UI thread, a frame
// thread and hot-plug notices calls it: no call waits for a camera's waits, no call that
// needs no camera waits for a camera's work, and hot-plug racing the others breaks nothing.
#include "HostLibraryFixture.h"

#include "driver/platform/NamedMutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace {

using host_test::kName;
using std::chrono::milliseconds;

// The virtual clock, except that one kind of wait is held until the test lets it go: a
// sleep of the given length, or (without one) every wait for a lock.
class ParkingClock : public ostrelin::platform::VirtualLockClock
{
public:
    explicit ParkingClock(std::optional<milliseconds> sleep)
        : sleep_(sleep)
    { }

    void SleepFor(milliseconds duration) override
    {
        if (sleep_ && duration == *sleep_)
            Park();
        VirtualLockClock::SleepFor(duration);
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
        milliseconds deadline) override
    {
        if (!sleep_)
            Park();
        VirtualLockClock::WaitUntil(lock, cv, deadline);
    }

    void WaitUntilParked()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return parked_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void Park()
    {
        std::unique_lock lock(mutex_);
        parked_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    std::optional<milliseconds> sleep_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool parked_ = false;
    bool released_ = false;
};

class HostLibraryThreads : public host_test::HostLibrary
{
public:
    // Calls `others` on a thread of its own while something else is parked; true when it
    // came back while parked. A call that waited for the parked one could not come back
    // before the release; the bound only keeps a broken library from hanging the suite.
    template <typename Others>
    static bool AnsweredWhileParked(ParkingClock& parking, std::future<Others>& others)
    {
        const bool answered = others.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        parking.Release();
        return answered;
    }
};

TEST_F(HostLibraryThreads, ACameraWaitingForItsSensorHoldsNoLock)
{
    auto camera = Plug();
    auto& l = library;
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
    ParkingClock parking(milliseconds(400));
    std::jthread toggler([&] { HD_FUNCTION(l, HdSetAutoExposure)(true, kName); });
    parking.WaitUntilParked();

    // The toggler sits in the camera's 400 ms wait for its sensor until it is released.
    auto others = std::async(std::launch::async, [&] {
        HD_FUNCTION(l, HdSetContrast)(5, kName);
        char automatic = 0;
        HD_FUNCTION(l, HdGetAutoExposure)(&automatic, kName);
        return std::make_tuple(HD_FUNCTION(l, HdDeviceCount)(),
            std::string(HD_FUNCTION(l, HdDeviceName)(0)),
            std::string(HD_FUNCTION(l, HdVersionInf)(2)), HD_FUNCTION(l, HdDeviceGUID)() != nullptr,
            HD_FUNCTION(l, HdGetContrast)(kName), int {automatic});
    });
    const bool answered = AnsweredWhileParked(parking, others);
    toggler.join();
    ASSERT_TRUE(answered) << "a call waited for the camera's wait";
    EXPECT_EQ(std::make_tuple(1, std::string(kName), std::string("1.0"), true, 5, 1), others.get());
}

TEST_F(HostLibraryThreads, ACameraBusyWithItsBridgeHoldsUpNoCallThatNeedsNoCamera)
{
    auto camera = Plug();
    auto& l = library;
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
    ParkingClock parking(std::nullopt);
    // Another program holds the bridge: the gain setter waits for it with the camera's lock.
    ostrelin::platform::NamedMutexHold bridgeHeld("Bridge VideoClass HidClass Library");
    int gain = 0;
    std::jthread setter([&] { gain = HD_FUNCTION(l, HdSetAnaloggain)(30, kName); });
    parking.WaitUntilParked();

    auto others = std::async(std::launch::async, [&] {
        return std::make_tuple(HD_FUNCTION(l, HdDeviceCount)(),
            std::string(HD_FUNCTION(l, HdDeviceName)(0)),
            std::string(HD_FUNCTION(l, HdVersionInf)(3)),
            HD_FUNCTION(l, HdDeviceGUID)() != nullptr);
    });
    const bool answered = AnsweredWhileParked(parking, others);
    setter.join();
    ASSERT_TRUE(answered) << "a call that needs no camera waited for the camera's work";
    EXPECT_EQ(
        std::make_tuple(1, std::string(kName), std::string("(CHINA_varrek)"), true), others.get());
    EXPECT_EQ(-3, gain) << "the bridge never came free";
}

// Waits (without sleeping) until `counter` has moved `steps` beyond `from`.
void AwaitProgress(const std::atomic<int>& counter, int from, int steps)
{
    for (int seen = counter.load(); seen < from + steps; seen = counter.load())
        counter.wait(seen);
}

TEST_F(HostLibraryThreads, HotPlugRacesGrabbingSettingsAndTheDeviceSet)
{
    auto& l = library;
    ostrelin::platform::SimulatedCameraOptions options;
    options.instanceId = "7&1c0ffee&0&0000";
    std::mutex cameraMutex;
    std::shared_ptr<ostrelin::platform::SimulatedUsbCamera> current
        = ostrelin::platform::PlugSimulatedCamera(options);
    const std::string path = current->DevicePath();
    const auto camera = [&] {
        std::lock_guard lock(cameraMutex);
        return current;
    };
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
    ASSERT_EQ(0, HD_FUNCTION(l, HdResumeDevice)(kName));
    std::vector<std::uint8_t> raw(6'222'848);
    std::vector<std::uint8_t> image(512 + 1920 * 1080 * 3 + 4128);
    auto* rawHeader = reinterpret_cast<HdImageHeader*>(raw.data());
    auto* imageHeader = reinterpret_cast<HdImageHeader*>(image.data());
    const auto grabAndDecode = [&] {
        return HD_FUNCTION(l, HdGetRawData)(rawHeader, static_cast<int>(raw.size()), kName) == 0
            && HD_FUNCTION(l, HdDecodeRaw2Image)(rawHeader, imageHeader, kName) == 0;
    };
    // The frame path works here before anything races it; under the race a frame may or may
    // not get through, as the settings thread keeps resizing the stream.
    ASSERT_TRUE(current->PushFrame());
    ASSERT_TRUE(grabAndDecode());

    std::atomic<bool> done {false};
    std::atomic<int> grabs {0};
    std::atomic<int> settings {0};
    std::atomic<int> strange {0};
    const auto step = [](std::atomic<int>& counter) {
        counter.fetch_add(1);
        counter.notify_all();
    };

    std::jthread grabber([&] {
        while (!done) {
            if (auto c = camera())
                c->PushFrame();
            grabAndDecode();
            step(grabs);
        }
    });
    std::jthread settler([&] {
        for (int i = 0; !done; ++i) {
            HD_FUNCTION(l, HdSetContrast)(i % 16, kName);
            HD_FUNCTION(l, HdSetAutoExposure)(i % 2 == 0, kName);
            HD_FUNCTION(l, HdSetRoi)(i % 64, i % 32, 64 + i % 100, 64, kName);
            HD_FUNCTION(l, HdSetRoiState)(i % 3 == 0, kName);
            HD_FUNCTION(l, HdSetFlip)(i % 4, kName);
            HD_FUNCTION(l, HdSetStretchEx)(i % 100, 200, i % 5 == 0, i % 3, kName);
            HD_FUNCTION(l, HdSetGammaEx)(20 + i % 130, i % 3, kName);
            if (i % 32 == 31)
                HD_FUNCTION(l, HdSetResolution)(i / 32 % 2, kName);
            int x = 0, y = 0, w = 0, h = 0;
            HD_FUNCTION(l, HdGetRoi)(&x, &y, &w, &h, kName);
            HD_FUNCTION(l, HdSaveConfiguration)(i % 3, kName);
            step(settings);
        }
    });
    std::jthread watcher([&] {
        while (!done) {
            const int count = HD_FUNCTION(l, HdDeviceCount)();
            const char* name = HD_FUNCTION(l, HdDeviceName)(0);
            if (count < 0 || count > 1 || (name[0] != '\0' && std::strcmp(name, kName) != 0))
                strange.fetch_add(1);
            HD_FUNCTION(l, HdVersionInf)(1);
        }
    });

    for (int cycle = 0; cycle < 8; ++cycle) {
        SCOPED_TRACE(cycle);
        AwaitProgress(grabs, grabs.load(), 2);
        AwaitProgress(settings, settings.load(), 2);
        ostrelin::platform::UnplugSimulatedCamera(path);
        {
            std::lock_guard lock(cameraMutex);
            current.reset();
        }
        EXPECT_STREQ(kName, HD_FUNCTION(l, HdDeviceChange)(path.c_str(), false));
        AwaitProgress(settings, settings.load(), 1);
        auto again = ostrelin::platform::PlugSimulatedCamera(options);
        {
            std::lock_guard lock(cameraMutex);
            current = again;
        }
        EXPECT_STREQ(kName, HD_FUNCTION(l, HdDeviceChange)(path.c_str(), true));
        EXPECT_EQ(0, HD_FUNCTION(l, HdResumeDevice)(kName));
        if (cycle % 4 == 3) {
            HD_FUNCTION(l, HdExitDevice)();
            EXPECT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
            EXPECT_EQ(0, HD_FUNCTION(l, HdResumeDevice)(kName));
        }
    }
    AwaitProgress(grabs, grabs.load(), 2);
    done = true;
    grabber.join();
    settler.join();
    watcher.join();
    EXPECT_EQ(0, strange.load());
    EXPECT_EQ(1, HD_FUNCTION(l, HdDeviceCount)());
}

} // namespace
