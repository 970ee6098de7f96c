// Building, running, resizing and tearing down the capture graph; converting its samples.
#include "capture/VideoCapture.h"

#include "capture/YuvConversion.h"

#include "driver/platform/MessageSink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ostrelin {

using namespace platform;

namespace {

// Window style given to the graph's video window, which SetupVideoWindow also hides and shrinks to
// one pixel at the owner's corner.
constexpr std::int32_t kHiddenWindowStyle = 0x80;
// BuildPreviewGraph's result when BindCaptureFilter reports that no video input could be
// enumerated.
constexpr HRESULT kNoCaptureFilter = 1;

} // namespace

VideoCapture::VideoCapture(VideoInputPort& port, GrabberCallback& callback, std::uint16_t productId)
    : port_(port)
    , callback_(callback)
    , productId_(productId)
{
    // Every later graph step and the matching uninitialize in the destructor hang on this flag; a
    // failed initialize leaves CreateGraph and FindCamera failing from then on.
    comInitialized_ = Succeeded(port_.InitializeCom());
    if (!comInitialized_)
        ShowMessage(kComInitializeFailed);
}

VideoCapture::~VideoCapture()
{
    // Releasing a running graph stops it first, so no sample reaches the callback later.
    if (graph_)
        StopGraph();
    // Interfaces are released before COM is uninitialized below, the graph last, after the builder
    // that was given it.
    grabber_.reset();
    captureFilter_.reset();
    builder_.reset();
    graph_.reset();
    if (comInitialized_)
        port_.UninitializeCom();
}

std::string VideoCapture::DeviceNameMarker(std::uint16_t productId)
{
    char marker[32];
    // %04x gives four lower-case digits, zero-padded: product id 0x1a gives "vid_eb1a&pid_001a",
    // 17 characters, well inside the buffer.
    std::snprintf(marker, sizeof marker, "vid_eb1a&pid_%04x", productId);
    return marker;
}

HRESULT VideoCapture::CreateGraph()
{
    if (!comInitialized_)
        return E_FAIL;
    builder_ = port_.CreateCaptureGraphBuilder();
    if (!builder_)
        return E_FAIL;
    graph_ = port_.CreateFilterGraph();
    if (!graph_)
        return E_FAIL;
    // Set once both objects exist, whatever SetFiltergraph then returns.
    graphExists_ = true;
    return builder_->SetFiltergraph(graph_);
}

std::optional<VideoInputMoniker> VideoCapture::FindCamera(bool& enumerated)
{
    // `enumerated` tells "no inputs or no COM" (false) from "inputs, but none carries the marker"
    // (true, no result); BindCaptureFilter relies on the difference.
    enumerated = false;
    if (!comInitialized_)
        return std::nullopt;
    const auto inputs = port_.EnumerateVideoInputs();
    if (!inputs || inputs->empty())
        return std::nullopt;
    enumerated = true;
    // Case-sensitive, as the system writes display names in lower case.
    const std::string marker = DeviceNameMarker(productId_);
    for (const auto& input : *inputs)
        if (input.displayName.find(marker) != std::string::npos)
            return input;
    return std::nullopt;
}

int VideoCapture::FindDevicePath(std::span<char> buffer)
{
    bool enumerated = false;
    const auto camera = FindCamera(enumerated);
    // A cut name would name no device, so a name that does not fit counts as not found.
    if (!camera || camera->displayName.size() >= buffer.size())
        return -1;
    std::memcpy(buffer.data(), camera->displayName.c_str(), camera->displayName.size() + 1);
    return 0;
}

bool VideoCapture::BindCaptureFilter()
{
    bool enumerated = false;
    const auto camera = FindCamera(enumerated);
    // False only when enumeration failed; captureFilter_ is left as it was when nothing matches.
    if (!enumerated)
        return false;
    // No match still counts as success: the build then fails when it renders.
    if (camera)
        captureFilter_ = port_.BindCaptureFilter(camera->displayName);
    return true;
}

void VideoCapture::ApplyGrabberSettings()
{
    grabber_->SetBufferSamples(true);
    // Not one-shot, so the grabber keeps passing every sample to the callback instead of stopping
    // after the first.
    grabber_->SetOneShot(false);
    grabber_->SetCallback(&callback_, 1);
}

void VideoCapture::RecordConnectedFormat(const MediaType& type)
{
    StreamFormat format;
    format.subtype = type.subtype;
    // Without a video format the size stays 0 x 0, and GrabFrame then consumes each sample without
    // writing a picture.
    if (type.hasVideoFormat) {
        format.frameWidth = type.width;
        format.frameHeight = type.height;
    }
    callback_.SetStreamFormat(format);
}

HRESULT VideoCapture::RenderThroughGrabber(const Guid& previewMajorType)
{
    // A camera that never bound surfaces here as a render failure.
    if (!captureFilter_)
        return VFW_E_CANNOT_CONNECT;
    // The preview pin is tried first with the caller's major type, then the capture pin with plain
    // video.
    HRESULT status
        = builder_->RenderStream(kPinCategoryPreview, previewMajorType, *captureFilter_, *grabber_);
    if (!Succeeded(status))
        status = builder_->RenderStream(
            kPinCategoryCapture, kMediaTypeVideo, *captureFilter_, *grabber_);
    return status;
}

HRESULT VideoCapture::BuildPreviewGraph(WindowHandle owner)
{
    HRESULT status = CreateGraph();
    if (!Succeeded(status)) {
        ShowMessage(kNoVideoInterfaces);
        return status;
    }
    if (!BindCaptureFilter())
        return kNoCaptureFilter;
    // AddFilter's result is not checked; a missing filter shows up when rendering.
    if (captureFilter_)
        graph_->AddFilter(captureFilter_, "Capture Filter");

    grabber_ = port_.CreateSampleGrabber();
    if (!grabber_) {
        ShowMessage(kNoSampleGrabber);
        return E_FAIL;
    }
    // Only the subtype is demanded at this stage; the frame size comes from whatever the pin
    // connects with.
    status = grabber_->SetMediaType({kMediaTypeVideo, kMediaSubtypeYuy2});
    if (!Succeeded(status)) {
        ShowMessage(kMediaTypeRefused);
        return status;
    }
    // Clears a size left by an earlier graph: until the connected type is recorded below, samples
    // carry 0 x 0.
    callback_.SetStreamFormat({kMediaSubtypeYuy2, 0, 0});

    status = graph_->AddFilter(grabber_, "Grabber");
    if (!Succeeded(status)) {
        ShowMessage(kGrabberNotAdded);
        return status;
    }
    status = RenderThroughGrabber(kMediaTypeVideo);
    if (!Succeeded(status)) {
        ShowMessage(kCannotRender);
        return status;
    }
    MediaType connected;
    status = grabber_->GetConnectedMediaType(connected);
    if (!Succeeded(status)) {
        ShowMessage(kMediaTypeUnreadable);
        return status;
    }
    RecordConnectedFormat(connected);
    ApplyGrabberSettings();
    owner_ = owner;
    // The graph is not run here; RunGraph is a separate call after a successful build. The
    // window's status is not checked.
    SetupVideoWindow();
    return S_OK;
}

HRESULT VideoCapture::SetupVideoWindow()
{
    if (!graph_)
        return E_FAIL;
    const auto window = graph_->QueryVideoWindow();
    if (!window)
        return E_NOINTERFACE;
    window->SetOwner(owner_);
    window->SetWindowStyle(kHiddenWindowStyle);
    // Only the hide's status is returned; owner, style and position results are ignored.
    const HRESULT hidden = window->SetVisible(false);
    window->SetWindowPosition(0, 0, 1, 1);
    return hidden;
}

HRESULT VideoCapture::RunGraph()
{
    const auto control = graph_ ? graph_->QueryMediaControl() : nullptr;
    // Without a graph this fails with no message shown.
    if (!control)
        return E_NOINTERFACE;
    const HRESULT status = control->Run();
    if (!Succeeded(status))
        ShowMessage(kCannotRun);
    return status;
}

void VideoCapture::StopGraph()
{
    if (const auto control = graph_ ? graph_->QueryMediaControl() : nullptr)
        control->Stop();
}

HRESULT VideoCapture::RemoveDownstreamOf(const Filter& filter)
{
    // Depth first: in a chain A → B → C, C is disconnected from B and removed before B is cut from
    // A. The first failure stops the walk, leaving the rest in place; `filter` itself always
    // stays.
    for (const auto& next : graph_->ConnectedDownstream(filter)) {
        HRESULT status = RemoveDownstreamOf(*next);
        if (Succeeded(status))
            status = graph_->Disconnect(filter, *next);
        if (Succeeded(status))
            status = graph_->RemoveFilter(*next);
        if (!Succeeded(status))
            return status;
    }
    return S_OK;
}

void VideoCapture::RemoveDownstream(const Filter& filter)
{
    if (graph_)
        RemoveDownstreamOf(filter);
}

void VideoCapture::TearDownGraph()
{
    if (graph_) {
        const auto control = graph_->QueryMediaControl();
        // Both early returns leave grabber_ and graphExists_ as they were.
        if (!control)
            return;
        control->Stop();
        const auto window = graph_->QueryVideoWindow();
        if (!window)
            return;
        window->SetOwner(0);
        window->SetVisible(false);
        // The list is read again after each pass because every removal changes it.
        for (auto filters = graph_->Filters(); !filters.empty(); filters = graph_->Filters()) {
            RemoveDownstream(*filters.front());
            // A filter the graph will not let go of would otherwise be met again forever.
            if (!Succeeded(graph_->RemoveFilter(*filters.front())))
                break;
        }
    }
    // graph_, builder_ and captureFilter_ are kept; only the grabber is released.
    grabber_.reset();
    graphExists_ = false;
}

HRESULT VideoCapture::SetCaptureSize(std::int32_t width, std::int32_t height)
{
    // Refused and forgotten before anything else, so no frame of the old size can be converted
    // under the new format; acceptance returns only at the very end.
    callback_.SetAcceptFrames(false);
    callback_.ForgetSample();
    // This early return leaves frames refused too, without a message.
    if (!graphExists_ || !graph_)
        return E_FAIL;
    // Every early return below leaves frames refused until a later resize completes; each
    // is reported so the host knows its stream has stopped.
    const auto refused = [](HRESULT status) {
        ShowMessage(kSizeRefused);
        return Succeeded(status) ? E_FAIL : status;
    };
    const auto control = graph_->QueryMediaControl();
    if (!control)
        return refused(E_NOINTERFACE);
    control->Stop();
    if (captureFilter_)
        RemoveDownstream(*captureFilter_);
    // Checked after the stop and removal, so a bad size still leaves the stream stopped and
    // stripped.
    if (!captureFilter_ || !grabber_ || width <= 0 || height <= 0)
        return refused(E_INVALIDARG);

    // The interleaved stream's configuration is preferred; plain video is the fallback.
    auto config
        = builder_->FindStreamConfig(kPinCategoryCapture, kMediaTypeInterleaved, *captureFilter_);
    if (!config)
        config = builder_->FindStreamConfig(kPinCategoryCapture, kMediaTypeVideo, *captureFilter_);
    if (!config)
        return refused(E_NOINTERFACE);
    graph_->AddFilter(captureFilter_, "Capture Filter");

    MediaType format;
    HRESULT status = config->GetFormat(format);
    if (!Succeeded(status)) {
        ShowMessage(kMediaTypeUnreadable);
        // Reported with its own text rather than through `refused`.
        return status;
    }
    if (!format.hasVideoFormat)
        return refused(E_INVALIDARG);
    format.width = width;
    format.height = height;
    status = config->SetFormat(format);
    if (!Succeeded(status))
        return refused(status);
    config.reset();

    // A resize that failed in rendering left the grabber in the graph, unconnected.
    graph_->RemoveFilter(*grabber_);
    // Unlike the first build, the grabber now demands the whole format read from the pin, new size
    // included.
    status = grabber_->SetMediaType(format);
    if (Succeeded(status))
        status = graph_->AddFilter(grabber_, "Grabber");
    if (Succeeded(status))
        status = RenderThroughGrabber(kMediaTypeInterleaved);
    if (!Succeeded(status))
        return refused(status);
    ApplyGrabberSettings();
    MediaType connected;
    RecordConnectedFormat(
        Succeeded(grabber_->GetConnectedMediaType(connected)) ? connected : format);

    status = control->Run();
    if (!Succeeded(status)) {
        ShowMessage(kCannotRun);
        return status;
    }
    SetupVideoWindow();
    callback_.SetAcceptFrames(true);
    return S_OK;
}

int VideoCapture::DecodeMjpeg(std::span<const std::uint8_t> sample, const StreamFormat& format,
    std::span<std::uint8_t> destination)
{
    // The size comes from the sample's recorded format, not the stream's current one.
    return decoder_.DecodeMjpeg(sample, format.frameWidth, format.frameHeight, destination);
}

int VideoCapture::GrabFrame(std::span<std::uint8_t> destination)
{
    // The swap hands the callback sample_'s old buffer, so both buffers are reused and the
    // conversion runs without the lock.
    if (!callback_.TakeSample(sample_))
        return 0;
    const StreamFormat& format = sample_.format;
    // A sample of unknown size is consumed and reported as a frame with the destination untouched.
    if (format.frameWidth <= 0 || format.frameHeight <= 0)
        return 1;
    // 640 x 480 gives 921600 bytes.
    const std::size_t pictureBytes = static_cast<std::size_t>(format.frameWidth)
        * static_cast<std::size_t>(format.frameHeight) * 3;
    const std::span<const std::uint8_t> bytes = sample_.bytes;
    const bool converted = format.subtype == kMediaSubtypeRgb24
        || format.subtype == kMediaSubtypeYuy2 || format.subtype == kMediaSubtypeUyvy
        || format.subtype == kMediaSubtypeMjpg;
    // A picture that would not fit the host's buffer is refused rather than written past it.
    if (converted && destination.size() < pictureBytes)
        return 0;

    // The sample is consumed either way; but one that could not be turned into a picture
    // leaves the destination as it was, and calling that a frame would hand the host its
    // old contents as a new one.
    if (format.subtype == kMediaSubtypeRgb24) {
        // Already BGR, bottom row first. A short sample is camera data gone wrong.
        if (bytes.size() < pictureBytes)
            return 0;
        // Exactly one picture is copied; any trailing bytes of the sample are ignored.
        std::copy_n(bytes.begin(), pictureBytes, destination.begin());
    } else if (format.subtype == kMediaSubtypeYuy2) {
        // The conversion checks the source length and the destination size itself: 640 x 480 needs
        // at least 614400 source bytes.
        if (!ConvertYuvToRgb24(
                bytes, destination, format.frameWidth, format.frameHeight, YuvLayout::Yuy2))
            return 0;
    } else if (format.subtype == kMediaSubtypeUyvy) {
        if (!ConvertYuvToRgb24(
                bytes, destination, format.frameWidth, format.frameHeight, YuvLayout::Uyvy))
            return 0;
    } else if (format.subtype == kMediaSubtypeMjpg) {
        if (DecodeMjpeg(bytes, format, destination) != MjpegDecoder::kOk)
            return 0;
    }
    // A subtype outside the four above also reaches here, consumed and counted with nothing
    // written.
    return 1;
}

} // namespace ostrelin
