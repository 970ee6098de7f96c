// The simulated capture graph: the camera's capture filter, the sample grabber, a format
// converter, the renderer, the graph with its media control and video window, and the
// capture graph builder that connects them the way a camera's graph is connected.
//
// The graph and its builder are used from the caller's thread only; the grabber delivers on
// the camera's streaming thread.
#pragma once

#include "driver/platform/SimulatedUsbCamera.h"
#include "driver/platform/VideoInputPort.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrelin::platform {

// Keeps the camera alive through a shared pointer for as long as the filter exists, and hands that
// same pointer out through Camera().
class SimulatedCaptureFilter final : public CaptureFilter
{
public:
    explicit SimulatedCaptureFilter(std::shared_ptr<SimulatedUsbCamera> camera)
        : camera_(std::move(camera))
    { }
    const std::shared_ptr<SimulatedUsbCamera>& Camera() const { return camera_; }

private:
    std::shared_ptr<SimulatedUsbCamera> camera_;
};

class SimulatedSampleGrabber final : public SampleGrabber
{
public:
    // The grabber keeps only a reference to `inputs`, so the SimulatedVideoInputs object must
    // outlive it.
    explicit SimulatedSampleGrabber(SimulatedVideoInputs& inputs)
        : inputs_(inputs)
    { }

    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT GetConnectedMediaType(MediaType& type) override;
    HRESULT SetBufferSamples(bool keep) override;
    HRESULT SetOneShot(bool oneShot) override;
    HRESULT SetCallback(SampleGrabberCallback* callback, int method) override;

    MediaType Accepted() const;
    void Connect(const MediaType& type);
    void Disconnect();
    std::optional<MediaType> Connection() const;
    // On the streaming thread: hands one sample to the callback.
    void Deliver(double sampleTime, const std::uint8_t* buffer, std::int32_t length);

private:
    SimulatedVideoInputs& inputs_;
    // Declared mutable, which lets the const members Accepted and Connection lock it.
    mutable std::mutex mutex_;
    MediaType accepted_ {};
    // Held as an optional apart from accepted_, and read through Connection() as an optional.
    std::optional<MediaType> connected_;
    SampleGrabberCallback* callback_ = nullptr;
    int method_ = 0;
    bool bufferSamples_ = false;
    bool oneShot_ = false;
    bool shotTaken_ = false;
};

// Deriving from enable_shared_from_this makes shared_from_this usable only once a std::shared_ptr
// owns the graph, so it has to be created that way.
class SimulatedFilterGraph final : public FilterGraph,
                                   public std::enable_shared_from_this<SimulatedFilterGraph>
{
public:
    explicit SimulatedFilterGraph(SimulatedVideoInputs& inputs)
        : inputs_(inputs)
    { }
    ~SimulatedFilterGraph() override;

    HRESULT AddFilter(std::shared_ptr<Filter> filter, const std::string& name) override;
    HRESULT RemoveFilter(const Filter& filter) override;
    std::vector<std::shared_ptr<Filter>> Filters() override;
    std::vector<std::shared_ptr<Filter>> ConnectedDownstream(const Filter& filter) override;
    HRESULT Disconnect(const Filter& upstream, const Filter& downstream) override;
    std::unique_ptr<MediaControl> QueryMediaControl() override;
    std::unique_ptr<VideoWindow> QueryVideoWindow() override;

    HRESULT Render(const Guid& pinCategory, const Guid& majorType, Filter& source, Filter& through);
    HRESULT Run();
    HRESULT Stop();
    void SetVideoWindow(WindowHandle owner, bool visible);
    std::vector<std::string> FilterNames() const;

private:
    // One filter in the graph; the shared pointer keeps the filter alive while it is listed.
    struct Entry
    {
        std::shared_ptr<Filter> filter;
        std::string name;
    };
    // A link between two filters, stored as raw addresses, so a filter is matched by identity
    // rather than by value.
    struct Connection
    {
        const Filter* upstream;
        const Filter* downstream;
    };

    bool Contains(const Filter& filter) const;
    std::shared_ptr<Filter> Find(const Filter& filter) const;
    void DropConnection(const Filter& upstream, const Filter& downstream);
    SimulatedSampleGrabber* GrabberBehind(const Filter& source) const;

    SimulatedVideoInputs& inputs_;
    std::vector<Entry> filters_;
    std::vector<Connection> connections_;
    // The cameras are held by shared pointer, which keeps each one alive while it is listed here.
    std::vector<std::shared_ptr<SimulatedUsbCamera>> streaming_;
};

// The builder, like the graph, keeps a reference to `inputs`, which must outlive it.
class SimulatedCaptureGraphBuilder final : public CaptureGraphBuilder
{
public:
    explicit SimulatedCaptureGraphBuilder(SimulatedVideoInputs& inputs)
        : inputs_(inputs)
    { }
    HRESULT SetFiltergraph(std::shared_ptr<FilterGraph> graph) override;
    HRESULT RenderStream(
        const Guid& pinCategory, const Guid& majorType, Filter& source, Filter& through) override;
    std::unique_ptr<StreamConfig> FindStreamConfig(
        const Guid& pinCategory, const Guid& majorType, Filter& source) override;

private:
    SimulatedVideoInputs& inputs_;
    // Held as the concrete graph type, which gives the builder access to Render, Run, Stop and the
    // other members that are not FilterGraph overrides.
    std::shared_ptr<SimulatedFilterGraph> graph_;
};

} // namespace ostrelin::platform
