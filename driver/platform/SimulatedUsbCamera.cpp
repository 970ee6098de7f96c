// The simulated USB camera's formats, frames and streaming, and plugging it into the process.
#include "driver/platform/SimulatedUsbCamera.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>

namespace ostrelin::platform {
namespace {

// The interface class hot-plug notifications are registered for.
constexpr const char* kInterfaceClass = "{00873fdf-61a8-11d1-aa5e-00c04fb1728b}";
// What a source leaves in its buffer after a sample went out, so that a reader who kept the
// address sees garbage instead of the frame.
constexpr std::uint8_t kScribble = 0xCD;

// Three sizes times four subtypes, size-major, gives twelve formats; the first is YUY2 at 1920 x
// 1080, which the constructor picks when no initial format is given.
std::vector<VideoStreamFormat> DefaultFormats()
{
    std::vector<VideoStreamFormat> formats;
    for (const auto& [width, height] : {std::pair {1920, 1080}, {1280, 720}, {640, 480}})
        for (const Guid& subtype :
            {kMediaSubtypeYuy2, kMediaSubtypeMjpg, kMediaSubtypeRgb24, kMediaSubtypeUyvy})
            formats.push_back({subtype, width, height});
    return formats;
}

// The counter is shared by the whole process and atomic, so concurrent plugs each get a distinct
// n, starting at 1. For n = 1 the text is "6&9e3779b1&0&0001": the product wraps modulo 2^32, and
// the last field holds the low 16 bits of n. The longest result is 17 characters, which fits the
// buffer.
std::string NewInstanceId()
{
    static std::atomic<std::uint32_t> plugs {0};
    const std::uint32_t n = plugs.fetch_add(1) + 1;
    char text[32];
    std::snprintf(text, sizeof text, "6&%08x&0&%04x", n * 0x9E3779B1u, n & 0xFFFF);
    return text;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 0x7F. Lookups lower their
// key the same way, so a path given in either case matches.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Clamps before narrowing, so out-of-range values saturate at 0 or 255 instead of wrapping.
std::uint8_t Clamp8(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

SimulatedUsbCamera::SimulatedUsbCamera(SimulatedCameraOptions options, std::string instanceId)
    : options_(std::move(options))
    , chip_(std::make_shared<SimulatedBridgeChip>())
{
    // After this the list is never empty, so front() below is valid.
    if (options_.formats.empty())
        options_.formats = DefaultFormats();
    // The initial format is taken as given when both sides are positive. A zero or negative size
    // falls back to the first offered format.
    format_ = options_.initialFormat.width > 0 && options_.initialFormat.height > 0
        ? options_.initialFormat
        : options_.formats.front();
    char ids[32];
    // Lowercase hex keeps the path lowercase. The default product id gives "vid_eb1a&pid_2d71".
    std::snprintf(ids, sizeof ids, "vid_eb1a&pid_%04x", options_.productId);
    // Every piece is lowercase, so the whole device path is lowercase. RemoveCamera and FindCamera
    // depend on this when they compare it with a lowered key.
    devicePath_ = std::string("\\\\?\\usb#") + ids + "&mi_00#" + Lower(std::move(instanceId)) + "#"
        + kInterfaceClass + "\\global";
    displayName_ = "@device:pnp:" + devicePath_;
}

SimulatedUsbCamera::~SimulatedUsbCamera()
{
    // The streaming thread captures this, so it must be joined before any member is destroyed.
    StopStreaming();
}

VideoStreamFormat SimulatedUsbCamera::CurrentFormat() const
{
    std::lock_guard lock(mutex_);
    return format_;
}

void SimulatedUsbCamera::SetCurrentFormat(const VideoStreamFormat& format)
{
    std::lock_guard lock(mutex_);
    format_ = format;
}

// Clearing the cache forces the next MJPEG frame to be rebuilt. The cache check compares only the
// format, so new options would otherwise go unseen.
void SimulatedUsbCamera::SetMjpegOptions(
    const CameraFrameOptions& options, const MjpegFrameFaults& faults)
{
    std::lock_guard lock(mutex_);
    mjpegOptions_ = options;
    mjpegFaults_ = faults;
    mjpegCache_.clear();
}

std::vector<std::uint8_t> SimulatedUsbCamera::MakeFrame(
    const VideoStreamFormat& format, std::uint64_t index) const
{
    // Negative sizes count as zero, which gives an empty frame.
    const auto width = static_cast<std::size_t>(std::max(format.width, 0));
    const auto height = static_cast<std::size_t>(std::max(format.height, 0));
    // The raw patterns repeat every 64 frames. MJPEG frames ignore the index entirely.
    const int shift = static_cast<int>(index % 64);
    std::vector<std::uint8_t> frame;
    if (format.subtype == kMediaSubtypeYuy2 || format.subtype == kMediaSubtypeUyvy) {
        // Top row first, two pixels in every group of four bytes.
        const bool yuy2 = format.subtype == kMediaSubtypeYuy2;
        // Pixels are paired into four-byte groups, rounding up. For example, 3 x 1 needs 2 groups,
        // 8 bytes. In an odd last group the second luma slot stays 0 from resize.
        frame.resize((width * height + 1) / 2 * 4);
        for (std::size_t pixel = 0; pixel < width * height; ++pixel) {
            const int x = static_cast<int>(pixel % width);
            const int y = static_cast<int>(pixel / width);
            std::uint8_t* group = &frame[pixel / 2 * 4];
            // The operands are non-negative, so the modulo yields 0..219 and luma lies in 16..235.
            // For x=1, y=0, shift=0 the value is 19.
            const std::uint8_t luma = Clamp8(16 + (x * 3 + y * 2 + shift * 5) % 220);
            // YUY2 orders a group Y0 U Y1 V, putting luma at 0 or 2. UYVY orders it U Y0 V Y1,
            // putting luma at 1 or 3. Chroma is written once per group, on the even pixel.
            group[yuy2 ? (pixel % 2) * 2 : 1 + (pixel % 2) * 2] = luma;
            if (pixel % 2 == 0) {
                group[yuy2 ? 1 : 0] = Clamp8(96 + (x / 2 + shift) % 64);
                group[yuy2 ? 3 : 2] = Clamp8(96 + y % 64);
            }
        }
    } else if (format.subtype == kMediaSubtypeRgb24) {
        // Bottom row first, as such a stream is.
        frame.resize(width * height * 3);
        // Buffer row 0 holds y = height-1. The byte casts wrap, for example x = 300 stores 44.
        for (std::size_t row = 0; row < height; ++row) {
            const std::size_t y = height - 1 - row;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t* pixel = &frame[(row * width + x) * 3];
                pixel[0] = static_cast<std::uint8_t>(x + static_cast<std::size_t>(shift));
                pixel[1] = static_cast<std::uint8_t>(y);
                pixel[2] = static_cast<std::uint8_t>(x ^ y);
            }
        }
    } else if (format.subtype == kMediaSubtypeMjpg) {
        // mutex_ guards the cache and the MJPEG options. It stays held while encoding, so
        // CurrentFormat and the frame counter wait for the encoder. The caller must not hold
        // mutex_ here.
        std::lock_guard lock(mutex_);
        if (mjpegCache_.empty() || !(mjpegCacheFormat_ == format)) {
            CameraFrameOptions options = mjpegOptions_;
            options.width = format.width;
            options.height = format.height;
            auto jpeg = MakeCameraFrame(options);
            // The corrupt offset counts from the first entropy-coded byte. Nothing is flipped when
            // no scan is found.
            if (mjpegFaults_.corruptMask != 0) {
                const std::size_t scan = ScanDataOffset(jpeg);
                if (scan != static_cast<std::size_t>(-1))
                    jpeg = Corrupted(
                        jpeg, scan + mjpegFaults_.corruptOffset, mjpegFaults_.corruptMask);
            }
            // Truncation runs after corruption, so truncating before scan+offset drops the flipped
            // byte.
            if (mjpegFaults_.truncateTo != 0)
                jpeg = Truncated(jpeg, mjpegFaults_.truncateTo);
            mjpegCache_ = std::move(jpeg);
            mjpegCacheFormat_ = format;
        }
        frame = mjpegCache_;
    } else {
        // A planar 4:2:0 frame of mid grey.
        frame.assign(width * height * 3 / 2, 0x80);
    }
    return frame;
}

bool SimulatedUsbCamera::PushFrame()
{
    // Holding the delivery lock makes StopStreaming wait for this sample. An empty span asks
    // DeliverLocked to make the next frame.
    std::lock_guard delivery(deliveryMutex_);
    return DeliverLocked({});
}

bool SimulatedUsbCamera::PushSample(std::span<const std::uint8_t> bytes)
{
    std::lock_guard delivery(deliveryMutex_);
    // An empty span would otherwise make a frame, so it is handled here. The one scribble byte
    // gives a non-null pointer for a zero length. This path leaves the frame counter, the
    // delivered count and the sample time (0.0) untouched.
    if (bytes.empty()) {
        // An empty sample still reaches the sink, as a zero-length buffer.
        if (!sink_ || !Plugged())
            return false;
        buffer_.assign(1, kScribble);
        sink_(0.0, buffer_.data(), 0);
        return true;
    }
    return DeliverLocked(bytes);
}

bool SimulatedUsbCamera::DeliverLocked(std::span<const std::uint8_t> bytes)
{
    if (!sink_ || !Plugged())
        return false;
    // The index is taken in its own scope because MakeFrame relocks the non-recursive mutex_ for
    // MJPEG frames.
    std::uint64_t index;
    {
        std::lock_guard lock(mutex_);
        index = nextFrame_++;
    }
    if (bytes.empty()) {
        const auto frame = MakeFrame(streamFormat_, index);
        buffer_.assign(frame.begin(), frame.end());
    } else {
        buffer_.assign(bytes.begin(), bytes.end());
    }
    // The sample time is index times 0.0333 seconds (index 30 gives 0.999), whatever the frame
    // interval is.
    sink_(static_cast<double>(index) * 0.0333, buffer_.data(),
        static_cast<std::int32_t>(buffer_.size()));
    // Scribbling after the sink returns means a reader who kept the pointer sees 0xCD, not the
    // frame.
    std::fill(buffer_.begin(), buffer_.end(), kScribble);
    std::lock_guard lock(mutex_);
    ++delivered_;
    return true;
}

bool SimulatedUsbCamera::Streaming() const
{
    std::lock_guard delivery(deliveryMutex_);
    // This is true from StartStreaming until StopStreaming in either mode, even if no frame ever
    // flowed.
    return static_cast<bool>(sink_);
}

std::uint64_t SimulatedUsbCamera::FramesDelivered() const
{
    std::lock_guard lock(mutex_);
    return delivered_;
}

WindowHandle SimulatedUsbCamera::VideoWindowOwner() const
{
    std::lock_guard lock(mutex_);
    return windowOwner_;
}

bool SimulatedUsbCamera::VideoWindowVisible() const
{
    std::lock_guard lock(mutex_);
    return windowVisible_;
}

void SimulatedUsbCamera::SetVideoWindow(WindowHandle owner, bool visible)
{
    std::lock_guard lock(mutex_);
    windowOwner_ = owner;
    windowVisible_ = visible;
}

bool SimulatedUsbCamera::Plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void SimulatedUsbCamera::SetPlugged(bool plugged)
{
    {
        std::lock_guard lock(mutex_);
        plugged_ = plugged;
    }
    // The lock is released first because stopping joins the thread, which itself locks mutex_.
    // Plugging back in does not restart the stream.
    if (!plugged)
        StopStreaming();
}

bool SimulatedUsbCamera::OffersFormat(const VideoStreamFormat& format) const
{
    // Requires an exact match of subtype, width and height. The shown code changes the formats
    // only in the constructor, so no lock is taken.
    return std::find(options_.formats.begin(), options_.formats.end(), format)
        != options_.formats.end();
}

void SimulatedUsbCamera::StartStreaming(const VideoStreamFormat& delivered, SampleSink sink)
{
    std::lock_guard threadLock(threadMutex_);
    // A previous stream, and its thread, is ended first, so a second start replaces the sink. Sink
    // and format change together under the delivery lock, so a concurrent push never sees one
    // without the other.
    StopStreamingLocked();
    {
        std::lock_guard delivery(deliveryMutex_);
        sink_ = std::move(sink);
        streamFormat_ = delivered;
    }
    // Manual mode only stores the sink; frames then come only from PushFrame and PushSample.
    if (options_.streaming == StreamingMode::Thread)
        thread_ = std::jthread([this](std::stop_token stop) { StreamingThread(stop); });
}

void SimulatedUsbCamera::StopStreaming()
{
    std::lock_guard threadLock(threadMutex_);
    StopStreamingLocked();
}

void SimulatedUsbCamera::StopStreamingLocked()
{
    // The caller holds threadMutex_. The stop request plus the notify ends the thread's wait
    // early, and joining lets its last delivery finish before the sink is cleared.
    if (thread_.joinable()) {
        thread_.request_stop();
        wake_.notify_all();
        thread_.join();
    }
    std::lock_guard delivery(deliveryMutex_);
    sink_ = nullptr;
}

void SimulatedUsbCamera::StreamingThread(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        {
            // Woken early only by a stop request.
            std::unique_lock lock(mutex_);
            // The predicate is always false, so the wait ends only on timeout or on a stop
            // request.
            wake_.wait_for(lock, stop, options_.frameInterval, [] { return false; });
        }
        // Checked again so no frame goes out after a stop arrived during the wait.
        if (stop.stop_requested())
            break;
        std::lock_guard delivery(deliveryMutex_);
        DeliverLocked({});
    }
}

SimulatedVideoInputs& SimulatedVideoInputs::System()
{
    // A function-local static is initialized once, even with concurrent first calls.
    static SimulatedVideoInputs inputs;
    return inputs;
}

VideoInputPort& SystemVideoInputPort()
{
    return SimulatedVideoInputs::System();
}

void SimulatedVideoInputs::AddCamera(std::shared_ptr<SimulatedUsbCamera> camera)
{
    std::lock_guard lock(mutex_);
    cameras_.push_back(std::move(camera));
}

// Removes every camera whose stored lowercase path matches. The collected pointers keep those
// cameras alive until they are unplugged below.
void SimulatedVideoInputs::RemoveCamera(const std::string& devicePath)
{
    std::vector<std::shared_ptr<SimulatedUsbCamera>> removed;
    {
        std::lock_guard lock(mutex_);
        const std::string key = Lower(devicePath);
        for (auto it = cameras_.begin(); it != cameras_.end();) {
            if ((*it)->DevicePath() == key) {
                removed.push_back(*it);
                it = cameras_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Outside the lock: stopping waits for a sample in flight.
    for (const auto& camera : removed)
        camera->SetPlugged(false);
}

std::shared_ptr<SimulatedUsbCamera> SimulatedVideoInputs::FindCamera(
    const std::string& devicePath) const
{
    std::lock_guard lock(mutex_);
    const std::string key = Lower(devicePath);
    for (const auto& camera : cameras_)
        if (camera->DevicePath() == key || camera->DisplayName() == key)
            return camera;
    return nullptr;
}

std::vector<std::shared_ptr<SimulatedUsbCamera>> SimulatedVideoInputs::Cameras() const
{
    std::lock_guard lock(mutex_);
    return cameras_;
}

void SimulatedVideoInputs::AddOtherInput(const VideoInputMoniker& moniker)
{
    std::lock_guard lock(mutex_);
    others_.push_back(moniker);
}

void SimulatedVideoInputs::Clear()
{
    std::vector<std::shared_ptr<SimulatedUsbCamera>> removed;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the list under the lock. The cameras are unplugged afterwards, outside
        // it.
        removed.swap(cameras_);
        others_.clear();
        failing_.clear();
    }
    for (const auto& camera : removed)
        camera->SetPlugged(false);
}

void SimulatedVideoInputs::SetStepFails(CaptureStep step, bool fails)
{
    std::lock_guard lock(mutex_);
    if (fails)
        failing_.insert(step);
    else
        failing_.erase(step);
}

void SimulatedVideoInputs::ClearFaults()
{
    std::lock_guard lock(mutex_);
    failing_.clear();
}

bool SimulatedVideoInputs::StepFails(CaptureStep step) const
{
    std::lock_guard lock(mutex_);
    return failing_.contains(step);
}

HRESULT SimulatedVideoInputs::InitializeCom()
{
    // E_FAIL stays in effect until the step is switched off. UninitializeCom has nothing to undo.
    return StepFails(CaptureStep::ComInitialize) ? E_FAIL : S_OK;
}

void SimulatedVideoInputs::UninitializeCom() { }

std::optional<std::vector<VideoInputMoniker>> SimulatedVideoInputs::EnumerateVideoInputs()
{
    // StepFails locks mutex_ itself, so it must run before the lock below is taken.
    if (StepFails(CaptureStep::DeviceEnumerator))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    std::vector<VideoInputMoniker> list;
    // Other inputs were there first: they come before the cameras plugged during the run.
    for (const auto& other : others_)
        list.push_back(other);
    for (const auto& camera : cameras_)
        list.push_back({camera->DisplayName(), camera->FriendlyName(), camera->DevicePath()});
    return list;
}

std::shared_ptr<SimulatedUsbCamera> PlugSimulatedCamera(SimulatedCameraOptions options)
{
    std::string instance = options.instanceId.empty() ? NewInstanceId() : options.instanceId;
    // The routes are copied before the options are moved into the camera. The chip and the video
    // input are filed under the same device path.
    const BridgeRoutes routes = options.routes;
    auto camera = std::make_shared<SimulatedUsbCamera>(std::move(options), std::move(instance));
    SimulatedDeviceRegistry::System().AddBridgeCamera(
        camera->DevicePath(), camera->FriendlyName(), camera->Chip(), routes);
    SimulatedVideoInputs::System().AddCamera(camera);
    return camera;
}

void UnplugSimulatedCamera(const std::string& devicePath)
{
    auto& inputs = SimulatedVideoInputs::System();
    // The lookup accepts a path or display name in any case. Removal then uses the camera's stored
    // path, so the list and the registry get the exact key. An unknown path does nothing.
    const auto camera = inputs.FindCamera(devicePath);
    if (!camera)
        return;
    inputs.RemoveCamera(camera->DevicePath());
    SimulatedDeviceRegistry::System().RemoveDevice(camera->DevicePath());
}

} // namespace ostrelin::platform
