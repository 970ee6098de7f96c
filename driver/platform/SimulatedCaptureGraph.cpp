// How the simulated graph connects, runs and takes apart a camera's capture graph.
#include "driver/platform/SimulatedCaptureGraph.h"

#include <algorithm>

namespace ostrelin::platform {
namespace {

// Converts the camera's frames into the subtype the grabber insists on, as the system
// inserts a decompressor or colour converter.
class SimulatedConverter final : public Filter
{ };

// Has no behaviour of its own. QueryVideoWindow looks for one in the graph, and Render adds a new
// one behind each grabber it connects.
class SimulatedRenderer final : public Filter
{ };

class SimulatedStreamConfig final : public StreamConfig
{
public:
    SimulatedStreamConfig(SimulatedVideoInputs& inputs, std::shared_ptr<SimulatedUsbCamera> camera)
        : inputs_(inputs)
        , camera_(std::move(camera))
    { }
    // Reports the camera's current format, marked as carrying video format details, so the result
    // changes after Render switches the camera to another subtype.
    HRESULT GetFormat(MediaType& format) override
    {
        if (inputs_.StepFails(CaptureStep::GetFormat))
            return E_FAIL;
        const VideoStreamFormat current = camera_->CurrentFormat();
        format = {kMediaTypeVideo, current.subtype, true, current.width, current.height};
        return S_OK;
    }
    HRESULT SetFormat(const MediaType& format) override
    {
        // A step failure or an unplugged camera gives E_FAIL before the type is checked. A
        // non-video type, a type without format details or a format the camera does not offer
        // gives E_INVALIDARG and leaves the current format alone.
        if (inputs_.StepFails(CaptureStep::SetFormat) || !camera_->Plugged())
            return E_FAIL;
        const VideoStreamFormat wanted {format.subtype, format.width, format.height};
        if (format.majorType != kMediaTypeVideo || !format.hasVideoFormat
            || !camera_->OffersFormat(wanted))
            return E_INVALIDARG;
        camera_->SetCurrentFormat(wanted);
        return S_OK;
    }

private:
    SimulatedVideoInputs& inputs_;
    std::shared_ptr<SimulatedUsbCamera> camera_;
};

class SimulatedMediaControl final : public MediaControl
{
public:
    // Holds the graph by shared pointer, so the graph lives as long as any control taken from it.
    explicit SimulatedMediaControl(std::shared_ptr<SimulatedFilterGraph> graph)
        : graph_(std::move(graph))
    { }
    HRESULT Run() override { return graph_->Run(); }
    HRESULT Stop() override { return graph_->Stop(); }

private:
    std::shared_ptr<SimulatedFilterGraph> graph_;
};

class SimulatedVideoWindow final : public VideoWindow
{
public:
    explicit SimulatedVideoWindow(std::shared_ptr<SimulatedFilterGraph> graph)
        : graph_(std::move(graph))
    { }
    // Owner and visibility are kept together, and both are pushed to every capture filter's camera
    // whenever either changes. Until SetOwner runs, the owner is 0 and the window counts as
    // visible.
    HRESULT SetOwner(WindowHandle owner) override
    {
        owner_ = owner;
        graph_->SetVideoWindow(owner_, visible_);
        return S_OK;
    }
    // Style and position are accepted and have no effect.
    HRESULT SetWindowStyle(std::int32_t) override { return S_OK; }
    HRESULT SetVisible(bool visible) override
    {
        visible_ = visible;
        graph_->SetVideoWindow(owner_, visible_);
        return S_OK;
    }
    HRESULT SetWindowPosition(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        return S_OK;
    }

private:
    std::shared_ptr<SimulatedFilterGraph> graph_;
    WindowHandle owner_ = 0;
    bool visible_ = true;
};

// Render treats a field of the grabber's media type that equals a default-constructed Guid as no
// preference.
bool IsSet(const Guid& guid)
{
    return guid != Guid {};
}

} // namespace

HRESULT SimulatedSampleGrabber::SetMediaType(const MediaType& type)
{
    // Only stores the type; Render reads it back through Accepted to decide what to connect.
    if (inputs_.StepFails(CaptureStep::SetGrabberMediaType))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    accepted_ = type;
    return S_OK;
}

HRESULT SimulatedSampleGrabber::GetConnectedMediaType(MediaType& type)
{
    if (inputs_.StepFails(CaptureStep::ConnectedMediaType))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    // An injected step failure takes precedence over the connection state. Before any Render, the
    // call reports VFW_E_NOT_CONNECTED.
    if (!connected_)
        return VFW_E_NOT_CONNECTED;
    type = *connected_;
    return S_OK;
}

HRESULT SimulatedSampleGrabber::SetBufferSamples(bool keep)
{
    std::lock_guard lock(mutex_);
    bufferSamples_ = keep;
    return S_OK;
}

HRESULT SimulatedSampleGrabber::SetOneShot(bool oneShot)
{
    std::lock_guard lock(mutex_);
    oneShot_ = oneShot;
    // Clearing shotTaken_ re-arms a one-shot grabber for one more frame.
    shotTaken_ = false;
    return S_OK;
}

HRESULT SimulatedSampleGrabber::SetCallback(SampleGrabberCallback* callback, int method)
{
    // Method 0 selects SampleCB with a span, and 1 selects BufferCB with the raw pointer and
    // length. Other values leave the callback unchanged.
    if (method != 0 && method != 1)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    callback_ = callback;
    method_ = method;
    return S_OK;
}

MediaType SimulatedSampleGrabber::Accepted() const
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

void SimulatedSampleGrabber::Connect(const MediaType& type)
{
    std::lock_guard lock(mutex_);
    connected_ = type;
}

void SimulatedSampleGrabber::Disconnect()
{
    std::lock_guard lock(mutex_);
    connected_.reset();
}

std::optional<MediaType> SimulatedSampleGrabber::Connection() const
{
    std::lock_guard lock(mutex_);
    return connected_;
}

void SimulatedSampleGrabber::Deliver(
    double sampleTime, const std::uint8_t* buffer, std::int32_t length)
{
    // The lock is held across the call so that a new callback is never set while the old
    // one is still running.
    std::lock_guard lock(mutex_);
    // A one-shot grabber delivers only the first frame after SetOneShot. shotTaken_ is set for
    // every grabber but is only consulted in one-shot mode. The callback must not call back into
    // this grabber, whose mutex_ is held.
    if (!callback_ || (oneShot_ && shotTaken_))
        return;
    shotTaken_ = true;
    if (method_ == 1)
        callback_->BufferCB(sampleTime, buffer, length);
    else
        callback_->SampleCB(sampleTime,
            std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(std::max(length, 0))));
}

SimulatedFilterGraph::~SimulatedFilterGraph()
{
    // Stops every camera the graph started, so none keeps delivering into a grabber after the
    // graph is gone.
    Stop();
}

bool SimulatedFilterGraph::Contains(const Filter& filter) const
{
    return Find(filter) != nullptr;
}

// Matches by object identity, returning the graph's own owning pointer for a filter known only by
// reference.
std::shared_ptr<Filter> SimulatedFilterGraph::Find(const Filter& filter) const
{
    for (const auto& entry : filters_)
        if (entry.filter.get() == &filter)
            return entry.filter;
    return nullptr;
}

HRESULT SimulatedFilterGraph::AddFilter(std::shared_ptr<Filter> filter, const std::string& name)
{
    if (!filter)
        return E_POINTER;
    // The injected failures apply only to a capture filter or a grabber. Adding the same filter
    // object twice is refused, but names may repeat.
    if (dynamic_cast<SimulatedCaptureFilter*>(filter.get())
        && inputs_.StepFails(CaptureStep::AddCaptureFilter))
        return E_FAIL;
    if (dynamic_cast<SimulatedSampleGrabber*>(filter.get())
        && inputs_.StepFails(CaptureStep::AddGrabber))
        return E_FAIL;
    if (Contains(*filter))
        return E_INVALIDARG;
    filters_.push_back({std::move(filter), name});
    return S_OK;
}

HRESULT SimulatedFilterGraph::RemoveFilter(const Filter& filter)
{
    const auto it = std::find_if(filters_.begin(), filters_.end(),
        [&](const Entry& entry) { return entry.filter.get() == &filter; });
    if (it == filters_.end())
        return E_INVALIDARG;
    // Removing a filter breaks its connections, as the graph does.
    for (const auto& connection : std::vector(connections_))
        if (connection.upstream == &filter || connection.downstream == &filter)
            DropConnection(*connection.upstream, *connection.downstream);
    // The connections are walked on a copy because DropConnection erases from connections_ during
    // the loop. A removed capture filter's camera also stops streaming.
    if (const auto* capture = dynamic_cast<const SimulatedCaptureFilter*>(&filter))
        capture->Camera()->StopStreaming();
    filters_.erase(it);
    return S_OK;
}

std::vector<std::shared_ptr<Filter>> SimulatedFilterGraph::Filters()
{
    std::vector<std::shared_ptr<Filter>> list;
    for (const auto& entry : filters_)
        list.push_back(entry.filter);
    return list;
}

std::vector<std::string> SimulatedFilterGraph::FilterNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : filters_)
        names.push_back(entry.name);
    return names;
}

std::vector<std::shared_ptr<Filter>> SimulatedFilterGraph::ConnectedDownstream(const Filter& filter)
{
    std::vector<std::shared_ptr<Filter>> list;
    // Only downstream filters the graph still holds are returned.
    for (const auto& connection : connections_)
        if (connection.upstream == &filter)
            if (auto downstream = Find(*connection.downstream))
                list.push_back(std::move(downstream));
    return list;
}

void SimulatedFilterGraph::DropConnection(const Filter& upstream, const Filter& downstream)
{
    // Removes every entry for that pair. A grabber on the downstream end also loses its connected
    // media type, so Run no longer starts a camera for it.
    std::erase_if(connections_, [&](const Connection& c) {
        return c.upstream == &upstream && c.downstream == &downstream;
    });
    if (auto* grabber = dynamic_cast<SimulatedSampleGrabber*>(const_cast<Filter*>(&downstream)))
        grabber->Disconnect();
}

HRESULT SimulatedFilterGraph::Disconnect(const Filter& upstream, const Filter& downstream)
{
    const bool connected
        = std::any_of(connections_.begin(), connections_.end(), [&](const Connection& c) {
              return c.upstream == &upstream && c.downstream == &downstream;
          });
    // Filters that are not linked in this direction give VFW_E_NOT_CONNECTED.
    if (!connected)
        return VFW_E_NOT_CONNECTED;
    DropConnection(upstream, downstream);
    return S_OK;
}

std::unique_ptr<MediaControl> SimulatedFilterGraph::QueryMediaControl()
{
    if (inputs_.StepFails(CaptureStep::MediaControl))
        return nullptr;
    // shared_from_this needs the graph to be owned by a shared_ptr, as CreateFilterGraph creates
    // it.
    return std::make_unique<SimulatedMediaControl>(shared_from_this());
}

std::unique_ptr<VideoWindow> SimulatedFilterGraph::QueryVideoWindow()
{
    if (inputs_.StepFails(CaptureStep::VideoWindow))
        return nullptr;
    // The window belongs to the renderer: a graph without one has none.
    const bool hasRenderer = std::any_of(filters_.begin(), filters_.end(),
        [](const Entry& e) { return dynamic_cast<SimulatedRenderer*>(e.filter.get()); });
    // Until a Render succeeds the graph holds no renderer, so no window is handed out.
    if (!hasRenderer)
        return nullptr;
    return std::make_unique<SimulatedVideoWindow>(shared_from_this());
}

void SimulatedFilterGraph::SetVideoWindow(WindowHandle owner, bool visible)
{
    for (const auto& entry : filters_)
        if (const auto* capture = dynamic_cast<const SimulatedCaptureFilter*>(entry.filter.get()))
            capture->Camera()->SetVideoWindow(owner, visible);
}

HRESULT SimulatedFilterGraph::Render(
    const Guid& pinCategory, const Guid& majorType, Filter& source, Filter& through)
{
    // Injected step failures are checked before the arguments, so they return VFW_E_CANNOT_CONNECT
    // even for an invalid call.
    if (pinCategory == kPinCategoryPreview && inputs_.StepFails(CaptureStep::RenderPreview))
        return VFW_E_CANNOT_CONNECT;
    if (pinCategory == kPinCategoryCapture && inputs_.StepFails(CaptureStep::RenderCapture))
        return VFW_E_CANNOT_CONNECT;
    if (pinCategory != kPinCategoryPreview && pinCategory != kPinCategoryCapture)
        return E_INVALIDARG;
    auto* capture = dynamic_cast<SimulatedCaptureFilter*>(&source);
    auto* grabber = dynamic_cast<SimulatedSampleGrabber*>(&through);
    if (!capture || !grabber || !Contains(source) || !Contains(through))
        return E_INVALIDARG;
    // A camera has video pins only; it has no interleaved stream.
    if (majorType != kMediaTypeVideo || !capture->Camera()->Plugged())
        return VFW_E_CANNOT_CONNECT;
    // A source that already feeds a filter refuses a second stream, so rendering preview after
    // capture from the same camera fails.
    if (!ConnectedDownstream(source).empty())
        return VFW_E_CANNOT_CONNECT;

    const MediaType wanted = grabber->Accepted();
    if (IsSet(wanted.majorType) && wanted.majorType != kMediaTypeVideo)
        return VFW_E_CANNOT_CONNECT;
    VideoStreamFormat delivered = capture->Camera()->CurrentFormat();
    bool convert = false;
    // A differing subtype is first requested from the camera at its current size. If the camera
    // offers it, the camera is switched; otherwise a converter is inserted. Either way the grabber
    // is connected with the wanted subtype. Example: a camera at subtype X 640x480 with a grabber
    // wanting Y changes format if it lists Y at 640x480, and otherwise gains a converter.
    if (IsSet(wanted.subtype) && wanted.subtype != delivered.subtype) {
        const VideoStreamFormat direct {wanted.subtype, delivered.width, delivered.height};
        if (capture->Camera()->OffersFormat(direct))
            capture->Camera()->SetCurrentFormat(direct);
        else
            convert = true;
        delivered = direct;
    }
    // No scaling is modelled: a grabber that names a size must get exactly the camera's size.
    if (wanted.hasVideoFormat
        && (wanted.width != delivered.width || wanted.height != delivered.height))
        return VFW_E_CANNOT_CONNECT;

    // Chains source, optional converter, grabber and a new renderer through connections. The new
    // filters join the graph, so RemoveFilter and GrabberBehind can find them.
    const Filter* into = &source;
    if (convert) {
        auto converter = std::make_shared<SimulatedConverter>();
        connections_.push_back({into, converter.get()});
        into = converter.get();
        filters_.push_back({std::move(converter), "Converter"});
    }
    connections_.push_back({into, &through});
    auto renderer = std::make_shared<SimulatedRenderer>();
    connections_.push_back({&through, renderer.get()});
    filters_.push_back({std::move(renderer), "Video Renderer"});
    grabber->Connect({kMediaTypeVideo, delivered.subtype, true, delivered.width, delivered.height});
    return S_OK;
}

SimulatedSampleGrabber* SimulatedFilterGraph::GrabberBehind(const Filter& source) const
{
    const Filter* at = &source;
    // Follows the first outgoing connection from each filter. The hop limit of one more than the
    // filter count ends the walk even if the connections form a loop.
    for (std::size_t hops = 0; hops <= filters_.size(); ++hops) {
        const auto next = std::find_if(connections_.begin(), connections_.end(),
            [&](const Connection& c) { return c.upstream == at; });
        if (next == connections_.end())
            return nullptr;
        if (auto* grabber
            = dynamic_cast<SimulatedSampleGrabber*>(const_cast<Filter*>(next->downstream)))
            return grabber;
        at = next->downstream;
    }
    return nullptr;
}

HRESULT SimulatedFilterGraph::Run()
{
    if (inputs_.StepFails(CaptureStep::Run))
        return E_FAIL;
    // Stopping first means a second Run never starts a camera twice.
    Stop();
    for (const auto& entry : filters_) {
        const auto* capture = dynamic_cast<const SimulatedCaptureFilter*>(entry.filter.get());
        if (!capture)
            continue;
        // An unplugged camera aborts the run. Cameras started earlier in this loop keep streaming
        // until the next Stop.
        if (!capture->Camera()->Plugged())
            return E_FAIL;
        auto* grabber = GrabberBehind(*capture);
        const auto connection = grabber ? grabber->Connection() : std::nullopt;
        // A capture filter without a connected grabber behind it is left idle.
        if (!connection)
            continue;
        // The lambda keeps its own owning pointer, so the grabber stays alive while the camera
        // delivers, even after it leaves the graph.
        auto keep = std::static_pointer_cast<SimulatedSampleGrabber>(Find(*grabber));
        // The camera streams at the type the grabber was connected with, which is the wanted
        // subtype even when Render inserted a converter.
        capture->Camera()->StartStreaming(
            {connection->subtype, connection->width, connection->height},
            [keep](double time, const std::uint8_t* buffer, std::int32_t length) {
                keep->Deliver(time, buffer, length);
            });
        streaming_.push_back(capture->Camera());
    }
    return S_OK;
}

HRESULT SimulatedFilterGraph::Stop()
{
    // Stops only the cameras Run started; calling Stop again does nothing further.
    for (const auto& camera : streaming_)
        camera->StopStreaming();
    streaming_.clear();
    return S_OK;
}

HRESULT SimulatedCaptureGraphBuilder::SetFiltergraph(std::shared_ptr<FilterGraph> graph)
{
    // Only a SimulatedFilterGraph is accepted; any other graph clears the builder and gives
    // E_POINTER.
    graph_ = std::dynamic_pointer_cast<SimulatedFilterGraph>(graph);
    return graph_ ? S_OK : E_POINTER;
}

HRESULT SimulatedCaptureGraphBuilder::RenderStream(
    const Guid& pinCategory, const Guid& majorType, Filter& source, Filter& through)
{
    // Until a SetFiltergraph call succeeds, every RenderStream gives E_FAIL.
    return graph_ ? graph_->Render(pinCategory, majorType, source, through) : E_FAIL;
}

std::unique_ptr<StreamConfig> SimulatedCaptureGraphBuilder::FindStreamConfig(
    const Guid& pinCategory, const Guid& majorType, Filter& source)
{
    const auto* capture = dynamic_cast<const SimulatedCaptureFilter*>(&source);
    // Preview and capture categories both yield a configuration over the camera's single current
    // format. Anything other than a video capture filter gives null.
    if (inputs_.StepFails(CaptureStep::StreamConfig) || !capture || majorType != kMediaTypeVideo
        || (pinCategory != kPinCategoryCapture && pinCategory != kPinCategoryPreview))
        return nullptr;
    return std::make_unique<SimulatedStreamConfig>(inputs_, capture->Camera());
}

std::shared_ptr<CaptureFilter> SimulatedVideoInputs::BindCaptureFilter(
    const std::string& displayName)
{
    if (StepFails(CaptureStep::BindMoniker))
        return nullptr;
    auto camera = FindCamera(displayName);
    // An unknown display name gives null, just as an injected failure does.
    return camera ? std::make_shared<SimulatedCaptureFilter>(std::move(camera)) : nullptr;
}

std::shared_ptr<FilterGraph> SimulatedVideoInputs::CreateFilterGraph()
{
    if (StepFails(CaptureStep::CreateFilterGraph))
        return nullptr;
    return std::make_shared<SimulatedFilterGraph>(*this);
}

std::unique_ptr<CaptureGraphBuilder> SimulatedVideoInputs::CreateCaptureGraphBuilder()
{
    if (StepFails(CaptureStep::CreateCaptureGraphBuilder))
        return nullptr;
    return std::make_unique<SimulatedCaptureGraphBuilder>(*this);
}

std::shared_ptr<SampleGrabber> SimulatedVideoInputs::CreateSampleGrabber()
{
    if (StepFails(CaptureStep::CreateSampleGrabber))
        return nullptr;
    return std::make_shared<SimulatedSampleGrabber>(*this);
}

} // namespace ostrelin::platform
