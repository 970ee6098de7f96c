// The abstract video-input interfaces a capture graph is built from: the device enumeration,
// the camera's capture filter, the sample grabber, the graph and its builder.
//
// Objects a graph holds are shared: the graph, the builder and the caller all keep the
// filters alive as long as any of them needs one. Every call answers with a status so a
// failure of each step can be seen, and the simulation can make each one fail on demand.
#pragma once

#include "driver/platform/ComStatus.h"
#include "driver/platform/Guid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrelin::platform {

using WindowHandle = std::uint64_t;

inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// The pins could not agree on a media type, or the stream has no such pin.
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);

// Major types.
inline constexpr Guid kMediaTypeVideo {
    0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}; // "vids"
inline constexpr Guid kMediaTypeInterleaved {
    0x73766169, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}; // "iavs"
// Subtypes a camera streams.
inline constexpr Guid kMediaSubtypeRgb24 {
    0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kMediaSubtypeYuy2 {
    0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr Guid kMediaSubtypeUyvy {
    0x59565955, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr Guid kMediaSubtypeMjpg {
    0x47504A4D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// A subtype the driver does not convert (planar 4:2:0), for cameras that offer it.
inline constexpr Guid kMediaSubtypeNv12 {
    0x3231564E, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// Pin categories of a capture filter.
inline constexpr Guid kPinCategoryCapture {
    0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr Guid kPinCategoryPreview {
    0xFB6C4282, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};

// A media type. Only video formats carry a format block; its bitmap header gives the size.
struct MediaType
{
    Guid majorType;
    Guid subtype;
    bool hasVideoFormat = false;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const MediaType&) const = default;
};

// What the sample grabber calls for every sample, on the graph's streaming thread.
class SampleGrabberCallback
{
public:
    virtual ~SampleGrabberCallback() = default;
    // Callback method 0: the sample itself.
    virtual HRESULT SampleCB(double sampleTime, std::span<const std::uint8_t> sample) = 0;
    // Callback method 1: the sample's bytes. They stay valid only until the call returns;
    // the source reuses the buffer for its next frame.
    virtual HRESULT BufferCB(double sampleTime, const std::uint8_t* buffer, std::int32_t length)
        = 0;
};

// Anything a graph holds.
class Filter
{
public:
    virtual ~Filter() = default;
};

// A camera's capture filter, bound from its device moniker.
class CaptureFilter : public Filter
{ };

// The format control of one output pin.
class StreamConfig
{
public:
    virtual ~StreamConfig() = default;
    virtual HRESULT GetFormat(MediaType& format) = 0;
    virtual HRESULT SetFormat(const MediaType& format) = 0;
};

class SampleGrabber : public Filter
{
public:
    // The type the grabber accepts on its input; unset fields accept anything.
    virtual HRESULT SetMediaType(const MediaType& type) = 0;
    virtual HRESULT GetConnectedMediaType(MediaType& type) = 0;
    virtual HRESULT SetBufferSamples(bool keep) = 0;
    virtual HRESULT SetOneShot(bool oneShot) = 0;
    // The callback is borrowed: it must outlive the grabber's streaming.
    virtual HRESULT SetCallback(SampleGrabberCallback* callback, int method) = 0;
};

class MediaControl
{
public:
    virtual ~MediaControl() = default;
    virtual HRESULT Run() = 0;
    // Returns when no sample is in flight any more.
    virtual HRESULT Stop() = 0;
};

class VideoWindow
{
public:
    virtual ~VideoWindow() = default;
    virtual HRESULT SetOwner(WindowHandle owner) = 0;
    virtual HRESULT SetWindowStyle(std::int32_t style) = 0;
    virtual HRESULT SetVisible(bool visible) = 0;
    virtual HRESULT SetWindowPosition(
        std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
        = 0;
};

class FilterGraph
{
public:
    virtual ~FilterGraph() = default;
    virtual HRESULT AddFilter(std::shared_ptr<Filter> filter, const std::string& name) = 0;
    virtual HRESULT RemoveFilter(const Filter& filter) = 0;
    // The filters in the graph, in the order they were added.
    virtual std::vector<std::shared_ptr<Filter>> Filters() = 0;
    // The filters whose input pins are fed by an output pin of `filter`.
    virtual std::vector<std::shared_ptr<Filter>> ConnectedDownstream(const Filter& filter) = 0;
    // Breaks the connection between the two filters (both pins).
    virtual HRESULT Disconnect(const Filter& upstream, const Filter& downstream) = 0;
    // Obtained for one operation; null when the graph does not offer it.
    virtual std::unique_ptr<MediaControl> QueryMediaControl() = 0;
    virtual std::unique_ptr<VideoWindow> QueryVideoWindow() = 0;
};

class CaptureGraphBuilder
{
public:
    virtual ~CaptureGraphBuilder() = default;
    virtual HRESULT SetFiltergraph(std::shared_ptr<FilterGraph> graph) = 0;
    // Connects the source's pin of this category and major type through `through` to the
    // default renderer, which it adds to the graph.
    virtual HRESULT RenderStream(
        const Guid& pinCategory, const Guid& majorType, Filter& source, Filter& through)
        = 0;
    // The format control of the source's pin of this category and major type; null when none.
    virtual std::unique_ptr<StreamConfig> FindStreamConfig(
        const Guid& pinCategory, const Guid& majorType, Filter& source)
        = 0;
};

// One entry of the video-input category.
struct VideoInputMoniker
{
    std::string displayName;
    std::string friendlyName;
    std::string devicePath;
};

// The system's video inputs and the objects a graph is made of.
class VideoInputPort
{
public:
    virtual ~VideoInputPort() = default;
    // Per thread, as the object model wants; paired calls.
    virtual HRESULT InitializeCom() = 0;
    virtual void UninitializeCom() = 0;
    // The video inputs in enumeration order; nullopt when the system device enumerator
    // cannot be made, empty when the category has no device.
    virtual std::optional<std::vector<VideoInputMoniker>> EnumerateVideoInputs() = 0;
    // Binds a moniker by its display name; null when that fails.
    virtual std::shared_ptr<CaptureFilter> BindCaptureFilter(const std::string& displayName) = 0;
    // Null when the object cannot be created.
    virtual std::shared_ptr<FilterGraph> CreateFilterGraph() = 0;
    virtual std::unique_ptr<CaptureGraphBuilder> CreateCaptureGraphBuilder() = 0;
    virtual std::shared_ptr<SampleGrabber> CreateSampleGrabber() = 0;
};

// The process's video inputs, as the driver sees them.
VideoInputPort& SystemVideoInputPort();

} // namespace ostrelin::platform
