// The JPEG writer (libjpeg, quality 95, baseline).
#include "imagefile/JpegWriter.h"

#include "imagefile/TemporaryFile.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace ostrelin {

namespace {

// libjpeg is handed a pointer to manager, the first member, so LeaveOnError can cast it back to
// the whole struct to reach jump.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process. Control goes back to the setjmp
// in Compress instead.
[[noreturn]] void LeaveOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr) { }

// Everything here is trivially destructible: a libjpeg error leaves by longjmp.
bool Compress(const HdImageHeader& image, std::FILE* out, uint8_t* scratch)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveOnError;
    errors.manager.output_message = IgnoreMessage;
    // setjmp returns nonzero only when reached again through longjmp. The compressor is then
    // destroyed, and Write's TemporaryFile discards the partial file.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);

    const int channels = image.channelCount;
    const bool grey = channels == 1;
    // 8-bit rows go in as they are, blue first (a fourth sample skipped); deeper
    // samples are first reduced to their high bytes.
    const bool direct = image.bitsPerSample == 8;
    info.image_width = image.width;
    info.image_height = image.height;
    if (grey) {
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
    } else if (direct && channels == 4) {
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX;
    } else {
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
    }
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation table entries to baseline values.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);

    // Row 0 is the picture's top row, the first scan line.
    while (info.next_scanline < info.image_height) {
        const uint8_t* source = image.pixels + std::size_t {image.stride} * info.next_scanline;
        JSAMPROW row = scratch;
        if (direct) {
            // libjpeg's row type is non-const, but compression only reads the row, so the pixels
            // are passed in place.
            row = const_cast<JSAMPROW>(source);
        } else if (grey) {
            // Byte 2x+1 is the high byte of a little-endian 16-bit sample. Example: a sample
            // 0x0ABC stored as BC 0A is written as 0x0A.
            for (unsigned x = 0; x < info.image_width; ++x)
                scratch[x] = source[2 * x + 1];
        } else {
            for (unsigned x = 0; x < info.image_width; ++x)
                for (int k = 0; k < 3; ++k)
                    scratch[3 * x + k] = source[2 * (std::size_t(channels) * x + k) + 1];
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool CJpegWriter::Write(const HdImageHeader& image)
{
    // Example: 3 channels and width 640 give 1920 samples, so a row needs 1920 bytes at 8 bits and
    // 3840 at any deeper depth.
    const std::size_t samples = std::size_t {image.channelCount} * image.width;
    if (!HasReadableRows(image, image.bitsPerSample == 8 ? samples : 2 * samples))
        return false;
    // Holds one repacked row of up to three samples per pixel; the 8-bit path never touches it.
    std::vector<uint8_t> scratch(3 * std::size_t {image.width} + 1);
    TemporaryFile file(Path());
    if (!file.Open())
        return false;
    // On failure, the TemporaryFile destructor removes the temporary file, so nothing is left
    // under the path.
    if (!Compress(image, file.Stream(), scratch.data()))
        return false;
    return file.Commit();
}

} // namespace ostrelin
