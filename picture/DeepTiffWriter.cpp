// The deep TIFF writer. Every file goes to a temporary name in the target folder and is
// put in place only after the last row and the directory were written, so a failed write
// never leaves a partial file.
#include "picture/DeepTiffWriter.h"

#include "picture/Levels.h"
#include "platform/files/AtomicFile.h"
#include "platform/imagekit/CxImage.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace picture {
namespace {

// Fills `scanline` with row `y` (top row first) as samples of the file.
using RowSource = std::function<void(int y, void* scanline)>;

// Writes the TIFF into `file`, begun by the caller, which commits it.
int WriteRgbTiff(
    files::AtomicFile& file, int width, int height, int bitsPerSample, const RowSource& row)
{
    if (width <= 0 || height <= 0)
        return kTiffWriteFailed;
    // libtiff closes the descriptor it is given, so it gets a duplicate; the file object
    // keeps its own for the commit. "b" asks libtiff for big-endian byte order.
    const int fd = file.Descriptor() >= 0 ? ::dup(file.Descriptor()) : -1;
    TIFF* tif = fd < 0 ? nullptr : TIFFFdOpen(fd, file.TemporaryPath().c_str(), "wb");
    if (!tif) {
        if (fd >= 0)
            ::close(fd);
        std::fputs("Cannot open file for output.\n", stderr);
        return kTiffOpenFailed;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, std::uint32_t(-1)));

    std::vector<std::uint8_t> scanline(std::size_t(width) * 3 * std::size_t(bitsPerSample / 8));
    int result = kTiffWritten;
    for (int y = 0; y < height; ++y) {
        row(y, scanline.data());
        if (TIFFWriteScanline(tif, scanline.data(), std::uint32_t(y), 0) < 0) {
            std::fprintf(stderr, "scanline %lu: Write error.\n", static_cast<unsigned long>(y));
            result = kTiffWriteFailed;
            break;
        }
    }
    if (result == kTiffWritten && !TIFFFlush(tif))
        result = kTiffWriteFailed;
    TIFFClose(tif);
    return result;
}

// WriteRgbTiff at `path`, in place only once written whole.
int WriteRgbTiff(
    const std::string& path, int width, int height, int bitsPerSample, const RowSource& row)
{
    files::AtomicFile file;
    if (width > 0 && height > 0 && !file.Begin(path)) {
        std::fputs("Cannot open file for output.\n", stderr);
        return kTiffOpenFailed;
    }
    int result = WriteRgbTiff(file, width, height, bitsPerSample, row);
    if (result == kTiffWritten && !file.Commit())
        result = kTiffWriteFailed;
    return result; // an uncommitted file is removed with its object
}

} // namespace

int WriteTiff16(const std::string& path, int width, int height, const std::uint16_t* samples)
{
    if (!samples)
        return kTiffWriteFailed;
    const std::size_t rowSamples = std::size_t(width) * 3;
    return WriteRgbTiff(path, width, height, 16, [&](int y, void* scanline) {
        std::memcpy(scanline, samples + std::size_t(y) * rowSamples, rowSamples * 2);
    });
}

int WriteTiffDib(const std::string& path, int width, int height, const std::uint8_t* pixels)
{
    if (!pixels)
        return kTiffWriteFailed;
    const std::size_t stride = PaddedRowBytes(width, 24);
    return WriteRgbTiff(path, width, height, 8, [&](int y, void* scanline) {
        const std::uint8_t* in = pixels + std::size_t(height - 1 - y) * stride;
        auto* out = static_cast<std::uint8_t*>(scanline);
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    });
}

int FlipDibRows(int width, int height, int bitsPerPixel, std::uint8_t* rows)
{
    switch (bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 48:
        break;
    default:
        return -1;
    }
    const std::size_t stride = PaddedRowBytes(width, bitsPerPixel);
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(rows + std::size_t(i) * stride, rows + std::size_t(i + 1) * stride,
            rows + std::size_t(height - 1 - i) * stride);
    return 0;
}

void FlipRows24(std::uint8_t* rows, int width, int height)
{
    FlipDibRows(width, height, 24, rows);
}

bool SaveTiffDeep(const std::string& path, const CxImage& picture)
{
    if (!picture.IsValid() || picture.GetBpp() != 24)
        return false;
    files::AtomicFile file;
    return file.Begin(path) && WriteTiffDeep(file, picture) && file.Commit();
}

bool WriteTiffDeep(files::AtomicFile& file, const CxImage& picture)
{
    if (!picture.IsValid() || picture.GetBpp() != 24)
        return false;
    const int width = picture.GetWidth();
    const bool deep = picture.GetFileBpp() == 48;
    const int result
        = WriteRgbTiff(file, width, picture.GetHeight(), deep ? 16 : 8, [&](int y, void* scanline) {
              const std::uint8_t* in = picture.GetRow(y);
              if (deep) {
                  // Samples in the host's order; libtiff swaps them to the file's.
                  auto* out = static_cast<std::uint16_t*>(scanline);
                  for (int x = 0; x < width; ++x, in += 3, out += 3) {
                      out[0] = std::uint16_t(in[2] << 8);
                      out[1] = std::uint16_t(in[1] << 8);
                      out[2] = std::uint16_t(in[0] << 8);
                  }
              } else {
                  auto* out = static_cast<std::uint8_t*>(scanline);
                  for (int x = 0; x < width; ++x, in += 3, out += 3) {
                      out[0] = in[2];
                      out[1] = in[1];
                      out[2] = in[0];
                  }
              }
          });
    return result == kTiffWritten;
}

} // namespace picture
