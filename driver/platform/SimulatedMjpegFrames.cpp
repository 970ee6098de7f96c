// MJPEG frames as USB cameras send them, made with libjpeg-turbo from a synthetic natural picture.
#include "driver/platform/SimulatedMjpegFrames.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>

namespace ostrelin::platform {

namespace {

// base has to be the first member, so the jpeg_error_mgr pointer libjpeg keeps can be cast back to
// the whole ErrorManager.
struct ErrorManager
{
    jpeg_error_mgr base {};
    std::jmp_buf jump {};
};

void OnError(j_common_ptr info)
{
    // Takes the place of libjpeg's default error_exit, which ends the process, and jumps back to
    // the setjmp in EncodeWithLibjpeg.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

std::size_t SegmentLength(std::span<const std::uint8_t> jpeg, std::size_t markerOffset)
{
    // This is the big-endian length field after the marker, which counts its own two bytes but not
    // the marker; the caller needs four bytes at markerOffset.
    return static_cast<std::size_t>(jpeg[markerOffset + 2] << 8 | jpeg[markerOffset + 3]);
}

bool StandsAlone(std::uint8_t marker)
{
    // RSTn, SOI and TEM markers carry no length field, so the walk steps over just their two
    // bytes.
    return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01;
}

} // namespace

std::vector<std::uint8_t> NaturalPictureRgb(int width, int height)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // With a fixed seed, the same size always produces the same bytes: rows run top to bottom at
    // three bytes per pixel.
    std::uint32_t noise = 12345;
    // At least 1, so the division below never divides by zero on tiny pictures; at 640x480, the
    // cell has radius 160 and is centred at (384, 192).
    const int radius = std::max(1, std::min(width, height) / 3);
    const int centreX = width * 3 / 5;
    const int centreY = height * 2 / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A lit background with gentle colour drift across the field.
            int r = 150 + 60 * x / width - 20 * y / height;
            int g = 140 + 50 * y / height;
            int b = 130 + 30 * (width - x) / width;
            // A soft stained cell: darker and bluish towards its middle.
            const int dx = x - centreX;
            const int dy = y - centreY;
            const int inside = radius * radius - (dx * dx + dy * dy);
            if (inside > 0) {
                // 90 at the centre, falling to 0 at the rim.
                const int depth = 90 * inside / (radius * radius);
                r -= depth;
                g -= depth * 3 / 4;
                b -= depth / 3;
            }
            // Hard edges: a dark bar and a thin bright line.
            if (x >= width / 8 && x < width / 8 + std::max(2, width / 12) && y >= height / 5
                && y < height * 4 / 5) {
                r -= 80;
                g -= 80;
                b -= 70;
            }
            if (y == height * 3 / 4 || y == height * 3 / 4 + 1) {
                r += 60;
                g += 60;
                b += 60;
            }
            noise = noise * 1103515245u + 12345u;
            // A linear congruential step; taking the bits from 16 upward, modulo 9, minus 4 gives
            // grain from -4 to 4.
            const int grain = static_cast<int>((noise >> 16) % 9) - 4;
            auto* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0, 255));
            pixel[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0, 255));
            pixel[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0, 255));
        }
    }
    return rgb;
}

std::vector<std::uint8_t> EncodeWithLibjpeg(std::span<const std::uint8_t> rgb, int width,
    int height, MjpegChroma chroma, int quality, int restartInterval)
{
    jpeg_compress_struct info {};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> grey;
    // On a libjpeg error, control comes back here and the caller gets an empty vector.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output with malloc, which is why it is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    const bool isGrey = chroma == MjpegChroma::Grey;
    info.input_components = isGrey ? 1 : 3;
    info.in_color_space = isGrey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Counted in MCUs; 0 means no restart markers.
    info.restart_interval = static_cast<unsigned int>(restartInterval);
    if (!isGrey) {
        // Luma sampling is 1x1 for Yuv444, 2x2 for Yuv420 and 2x1 for any other colour chroma,
        // with both chroma components at 1x1.
        const int h = chroma == MjpegChroma::Yuv444 ? 1 : 2;
        const int v = chroma == MjpegChroma::Yuv420 ? 2 : 1;
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
        for (int c = 1; c < 3; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    } else {
        grey.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < grey.size(); ++i)
            grey[i] = static_cast<std::uint8_t>(
                (rgb[3 * i] * 77 + rgb[3 * i + 1] * 150 + rgb[3 * i + 2] * 29) >> 8);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (isGrey ? 1 : 3);
    const std::uint8_t* pixels = isGrey ? grey.data() : rgb.data();
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const row pointers, so the const is cast away.
        auto* row = const_cast<JSAMPLE*>(pixels + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

std::size_t FindMarker(std::span<const std::uint8_t> jpeg, std::uint8_t marker)
{
    // The walk starts past SOI and stops at SOS or EOI, unless that marker is the one sought; it
    // returns the offset of the 0xFF, or npos when the marker is missing or a byte that is not
    // 0xFF turns up.
    std::size_t position = 2;
    while (position + 4 <= jpeg.size() && jpeg[position] == 0xFF) {
        const std::uint8_t found = jpeg[position + 1];
        if (found == marker)
            return position;
        if (found == 0xDA || found == 0xD9)
            break;
        position += StandsAlone(found) ? 2 : 2 + SegmentLength(jpeg, position);
    }
    return std::string::npos;
}

std::size_t ScanDataOffset(std::span<const std::uint8_t> jpeg)
{
    const std::size_t scan = FindMarker(jpeg, 0xDA);
    // This is the first entropy-coded byte: with SOS at 600 and a length of 12, scan data starts
    // at 614.
    return scan == std::string::npos ? scan : scan + 2 + SegmentLength(jpeg, scan);
}

std::vector<std::uint8_t> StripHuffmanTables(std::span<const std::uint8_t> jpeg)
{
    std::vector<std::uint8_t> frame(jpeg.begin(), jpeg.end());
    // The search restarts from the front after each erase, because erasing shifts later offsets;
    // the loop ends when no DHT is left before the scan.
    for (std::size_t at = FindMarker(frame, 0xC4); at != std::string::npos;
         at = FindMarker(frame, 0xC4)) {
        const std::size_t length = SegmentLength(frame, at);
        frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(at),
            frame.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    }
    return frame;
}

std::vector<std::uint8_t> InsertSegmentAfterSoi(
    std::span<const std::uint8_t> jpeg, std::uint8_t marker, std::span<const std::uint8_t> payload)
{
    // The length field counts itself plus the payload; a 14-byte payload gives a length of 16 and
    // makes the frame 18 bytes longer.
    const std::size_t length = payload.size() + 2;
    std::vector<std::uint8_t> frame(jpeg.size() + 2 + length);
    // This needs at least the two SOI bytes in `jpeg`.
    auto at = std::copy_n(jpeg.begin(), 2, frame.begin());
    *at++ = 0xFF;
    *at++ = marker;
    *at++ = static_cast<std::uint8_t>(length >> 8);
    *at++ = static_cast<std::uint8_t>(length & 0xFF);
    at = std::copy(payload.begin(), payload.end(), at);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return frame;
}

std::vector<std::uint8_t> MakeCameraFrame(const CameraFrameOptions& options)
{
    const auto rgb = NaturalPictureRgb(options.width, options.height);
    auto frame = EncodeWithLibjpeg(rgb, options.width, options.height, options.chroma,
        options.quality, options.restartInterval);
    if (!options.keepHuffmanTables)
        frame = StripHuffmanTables(frame);
    if (options.addAppSegments) {
        // An APP2 block whose bytes would read as a table class/id, counts and symbols, and
        // the AVI1 block cameras put first.
        std::vector<std::uint8_t> app2
            = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
        for (int i = 0; i < 240; ++i)
            app2.push_back(static_cast<std::uint8_t>(i * 7 + 3));
        // APP2 goes in first and AVI1 second, because each insertion lands right after SOI, which
        // leaves AVI1 at the front.
        frame = InsertSegmentAfterSoi(frame, 0xE2, app2);
        const std::vector<std::uint8_t> avi1 = {'A', 'V', 'I', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        frame = InsertSegmentAfterSoi(frame, 0xE0, avi1);
    }
    return frame;
}

std::vector<std::uint8_t> Truncated(std::span<const std::uint8_t> frame, std::size_t keepBytes)
{
    // A keepBytes past the end returns a full copy.
    return {frame.begin(),
        frame.begin() + static_cast<std::ptrdiff_t>(std::min(keepBytes, frame.size()))};
}

std::vector<std::uint8_t> Corrupted(
    std::span<const std::uint8_t> frame, std::size_t offset, std::uint8_t xorMask)
{
    std::vector<std::uint8_t> copy(frame.begin(), frame.end());
    // An offset beyond the frame gives back an unchanged copy.
    if (offset < copy.size())
        copy[offset] ^= xorMask;
    return copy;
}

} // namespace ostrelin::platform
