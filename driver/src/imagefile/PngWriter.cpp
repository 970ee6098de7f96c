// The PNG writer (libpng, Sub filter, fast Huffman-only compression).
#include "imagefile/PngWriter.h"

#include "imagefile/TemporaryFile.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace ostrelin {

namespace {

void LeaveOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) { }

// Kept by the caller, so their values survive a longjmp out of libpng.
struct PngHandles
{
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool Encode(const HdImageHeader& image, std::FILE* out, png_bytep* rows, PngHandles& handles)
{
    if (setjmp(png_jmpbuf(handles.png)))
        return false;
    png_structp png = handles.png;
    png_infop info = handles.info;
    png_init_io(png, out);
    // Speed over size: frames are saved while the camera runs.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_HUFFMAN_ONLY);
    const int colourType = image.channelCount == 1 ? PNG_COLOR_TYPE_GRAY
        : image.channelCount == 3                  ? PNG_COLOR_TYPE_RGB
                                                   : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, image.width, image.height, image.bitsPerSample, colourType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Samples are stored blue first and, at 16 bits, little-endian; libpng converts
    // its own copy of each row.
    png_set_bgr(png);
    if (image.bitsPerSample == 16)
        png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool CPngWriter::Write(const HdImageHeader& image)
{
    if (!AcceptsDepth(image.bitsPerSample))
        return false;
    const std::size_t rowBytes
        = std::size_t {image.channelCount} * image.width * image.bitsPerSample / 8;
    if (!HasReadableRows(image, rowBytes))
        return false;

    // Row 0 is the picture's top row.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(Row(image, y));

    PngHandles handles;
    handles.png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, LeaveOnError, IgnoreWarning);
    if (!handles.png)
        return false;
    handles.info = png_create_info_struct(handles.png);
    TemporaryFile file(Path());
    bool encoded
        = handles.info && file.Open() && Encode(image, file.Stream(), rows.data(), handles);
    png_destroy_write_struct(&handles.png, handles.info ? &handles.info : nullptr);
    return encoded && file.Commit();
}

} // namespace ostrelin
