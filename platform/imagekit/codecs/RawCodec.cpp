// Camera raw files through libraw: developed with the camera's white balance to 8-bit RGB.
#include "platform/imagekit/codecs/Codecs.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace imagekit {
namespace {

// LibRaw's processor object is large and costly to set up, so each thread keeps one and
// recycles it after every file.
class RawSession
{
public:
    // Binds raw_ to the processor that belongs to this thread.
    RawSession()
        : raw_(Processor())
    { }
    // Recycling on destruction leaves the shared processor clean for the thread's next file.
    ~RawSession() { raw_.recycle(); }
    // Copying would recycle the shared processor twice.
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    bool Open(Bytes data, std::string& error)
    {
        const int rc = raw_.open_buffer(const_cast<std::uint8_t*>(data.data()), data.size());
        if (rc != LIBRAW_SUCCESS) {
            error = std::string("Not a readable camera raw file: ") + libraw_strerror(rc);
            return false;
        }
        return true;
    }
    // Gives callers direct access to the LibRaw API of the open file.
    LibRaw* operator->() { return &raw_; }

private:
    static LibRaw& Processor()
    {
        // The lambda runs once per thread. Each thread's processor lives until that thread ends.
        thread_local const std::unique_ptr<LibRaw> processor = [] {
            auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
            // The library's own handlers print damaged data and failed allocations to
            // stderr; both already come back as the call's error code.
            raw->set_dataerror_handler(nullptr, nullptr);
            raw->set_memerror_handler(nullptr, nullptr);
            return raw;
        }();
        return *processor;
    }

    LibRaw& raw_;
};

} // namespace

bool SniffRaw(Bytes data)
{
    // Checks the length before the memcmp, so short input never reads out of bounds.
    auto at = [&](std::size_t offset, std::string_view text) {
        return data.size() >= offset + text.size()
            && std::memcmp(data.data() + offset, text.data(), text.size()) == 0;
    };
    using namespace std::string_view_literals;
    // Raw formats with their own signatures; TIFF-based ones are found by extension.
    return at(6, "HEAPCCDR") || at(0, "FUJIFILM") || at(0, "IIRO") || at(0, "IIRS") || at(0, "MMOR")
        || at(0, "FOVb") || at(0, "\0MRM"sv) || at(0, "IIU\0"sv);
}

bool ProbeRaw(Bytes data, CxImageProbe& probe, std::string& error)
{
    RawSession raw;
    if (!raw.Open(data, error))
        return false;
    const auto& sizes = raw->imgdata.sizes;
    // In LibRaw a flip of 5 or 6 is a quarter turn, so width and height swap.
    const bool turned = sizes.flip == 5 || sizes.flip == 6;
    probe.width = turned ? sizes.height : sizes.width;
    probe.height = turned ? sizes.width : sizes.height;
    // Development always gives 24-bit output here, whatever the sensor depth.
    probe.bpp = 24;
    return true;
}

bool DecodeRaw(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    RawSession raw;
    if (!raw.Open(data, error))
        return false;
    const auto& sizes = raw->imgdata.sizes;
    // Both the sensor size and the output size must pass the limits.
    if (!CheckDimensions(sizes.raw_width, sizes.raw_height, error)
        || !CheckDimensions(sizes.width, sizes.height, error))
        return false;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    // The raw data the library unpacks stays within the budget's working memory.
    raw->imgdata.params.max_raw_memory_mb
        = unsigned(std::clamp<std::uint64_t>(request.budget.workBytes >> 20, 1, 1u << 20));
    int rc = raw->unpack();
    // Development runs only when unpacking succeeded, and the error code is kept from whichever
    // step failed.
    if (rc == LIBRAW_SUCCESS)
        rc = raw->dcraw_process();
    if (rc == LIBRAW_UNSUFFICIENT_MEMORY || rc == LIBRAW_MEMPOOL_OVERFLOW || rc == LIBRAW_TOO_BIG)
        return NotEnoughMemory(sizes.width, sizes.height, error);
    if (rc != LIBRAW_SUCCESS) {
        error = std::string("The camera raw data is damaged: ") + libraw_strerror(rc);
        return false;
    }
    int made = 0;
    libraw_processed_image_t* developed = raw->dcraw_make_mem_image(&made);
    // Frees the developed image on every return. A null pointer is never passed to the deleter.
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owner(
        developed, [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
    // Accepts only an 8-bit bitmap with one or three colours.
    if (!developed || made != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP
        || developed->bits != 8 || (developed->colors != 1 && developed->colors != 3)) {
        error = "The camera raw data could not be developed.";
        return false;
    }
    const int width = developed->width, height = developed->height, colors = developed->colors;
    if (developed->data_size < unsigned(width) * unsigned(height) * unsigned(colors)
        || !CxImageAccess::CreateUninitialized(image, width, height, colors == 3 ? 24 : 8, error)) {
        // The size check does not set error, so a generic message fills the gap.
        if (error.empty())
            error = "The camera raw data could not be developed.";
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // LibRaw rows are packed with no padding between them.
        const std::uint8_t* in = developed->data + std::size_t(y) * width * colors;
        std::uint8_t* out = image.GetRow(y);
        if (colors == 1) {
            std::memcpy(out, in, std::size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // LibRaw gives red first; the image rows are blue first.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return true;
}

} // namespace imagekit
