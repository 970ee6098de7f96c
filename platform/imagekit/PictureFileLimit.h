// How large a picture file can be, and the read of one that is no larger.
//
// Every picture decoder is handed the whole file in memory. A file larger than any picture
// the decode budget lets in is therefore refused by its size alone, before a byte of it is
// read: a multi-gigabyte file (a sparse one costs its writer nothing) would otherwise take
// that much memory, and the time to read it, only to be found damaged. The bound is the
// largest file a picture of the budget's pixel count can take in its format (see
// MaxPictureFileBytes), so no picture the program could open is refused, and the memory a
// read takes never exceeds what the largest such picture takes anyway. Qt-free.
#pragma once

#include "platform/files/FileBytes.h"
#include "platform/imagekit/ImageFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace imagekit {

// The largest picture the kit opens (CxImage::kMaxPixels), for readers that decode without
// the kit (OpenCV's, for fusion and stitching).
inline constexpr std::uint64_t kMaxPicturePixels = 256ull * 1024 * 1024;

// Room for what a file carries besides its pixels, whatever their number: headers,
// palettes, colour profiles, EXIF and XMP blocks, small previews, row padding.
inline constexpr std::uint64_t kFileMetadataSlack = 64ull << 20;

// The start of a file read to learn its format when its name's format does not allow its
// size (enough for every signature, and for most formats' headers).
inline constexpr std::size_t kPictureHeadBytes = 256u << 10;

// The largest file a picture of at most `pixels` pixels can take in format `id`: the
// format's deepest pixel layout, grown by its coding's worst case, plus kFileMetadataSlack.
// Unknown ids, and formats that cannot be read, get the slack alone.
std::uint64_t MaxPictureFileBytes(ImageFormatId id, std::uint64_t pixels);

// The format the first bytes of a file name by their signature, among those OpenCV's
// readers take (BMP, JPEG, PNG, TIFF, JPEG 2000, PNM, Sun raster); Unknown otherwise.
ImageFormatId FormatBySignature(std::span<const std::uint8_t> head);

// The bound for readers that choose their decoder by the content alone (OpenCV's):
// MaxPictureFileBytes of the signature's format at kMaxPicturePixels.
std::uint64_t LargestBySignature(std::span<const std::uint8_t> head);

enum class PictureFileRead
{
    Read, // the whole file is in `file`
    Failed, // not read: file.Error() says why (missing, not regular, empty, changing)
    TooLarge, // refused for its size, nothing beyond its head read; file.FileSize() says it
};

// Reads `path` whole into `file` when it is no larger than largestFor(head) bytes.
// largestFor is first asked with an empty head (what the caller knows without the content,
// the format of the file's name); a file larger than that answer has its first
// kPictureHeadBytes read and largestFor is asked again with them, since the content may be
// of a format that allows larger files. The larger answer counts.
PictureFileRead ReadPictureFile(const std::string& path, files::FileBytes& file,
    const std::function<std::uint64_t(std::span<const std::uint8_t> head)>& largestFor);

// The text of a refusal for size, as the readers report a damaged file.
std::string TooLargeText(const std::string& path, std::uint64_t fileBytes);

} // namespace imagekit
