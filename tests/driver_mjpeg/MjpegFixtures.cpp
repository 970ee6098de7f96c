// libjpeg-turbo's own decode of camera frames, the quality reference of the decoder's tests.
#include "MjpegFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace mjpeg_fixtures {

namespace {

// Wraps libjpeg's error manager with a jump target; base must stay first so OnError can cast the
// err pointer back to the whole struct.
struct ErrorManager
{
    jpeg_error_mgr base {};
    std::jmp_buf jump {};
};

// Replaces libjpeg's exit on a fatal error with a jump back to DecodeWithLibjpeg's setjmp, which
// destroys the decompressor and returns false.
void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Drops warnings so a refused frame prints nothing.
void Silence(j_common_ptr, int) { }

} // namespace

bool DecodeWithLibjpeg(std::span<const std::uint8_t> jpeg, Picture& picture)
{
    jpeg_decompress_struct info {};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = Silence;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Asks for three bytes per pixel in blue, green, red order, as Picture::bgr holds them.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.bgr.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        // Row 2 of a 640-wide picture starts at byte 2*640*3 = 3840.
        JSAMPLE* row = picture.bgr.data()
            + static_cast<std::size_t>(info.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace mjpeg_fixtures
