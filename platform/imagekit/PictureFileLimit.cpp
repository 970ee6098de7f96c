// The largest file of each picture format, and reads bounded by it.
#include "platform/imagekit/PictureFileLimit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace imagekit {
namespace {

// Bytes per pixel of the largest file a picture can make in each format: the deepest pixel
// layout its readers decode, times the growth of its coding on data that does not compress
// (noise) at its worst. A format whose files can hold more than one picture (animation
// frames, TIFF pages, PSD layers) has its further pictures counted against the same
// allowance: a file of several pictures is taken as long as all of them together are no
// larger than the budget's largest single one.
struct FormatAllowance
{
    ImageFormatId id;
    std::uint64_t bytesPerPixel;
};

constexpr std::array kAllowances = {
    // 32 bits at most; RLE4 and RLE8 never take more than 2 bytes a pixel. Row padding
    // (3 bytes of at most 65,535 rows) is within the slack.
    FormatAllowance {ImageFormat::Bmp, 4},
    // 8-bit indices in LZW codes of at most 12 bits (1.5 bytes) and a length byte every 255.
    FormatAllowance {ImageFormat::Gif, 2},
    // Four 8-bit components without subsampling; noise at quality 100 takes 1.6 bytes a
    // sample with the standard tables (byte stuffing included), so 2 a sample.
    FormatAllowance {ImageFormat::Jpeg, 8},
    // 16-bit RGBA is 8 bytes; deflate's stored blocks, each row's filter byte and the
    // chunks' framing add well under one more (noise comes out at 8.02).
    FormatAllowance {ImageFormat::Png, 9},
    // Its pictures are BMP or PNG ones.
    FormatAllowance {ImageFormat::Ico, 9},
    // Four 16-bit samples, grown by half at most by LZW's 12-bit codes (noise: 10.9).
    FormatAllowance {ImageFormat::Tiff, 12},
    // 32-bit pixels; RLE adds at most one packet byte to a pixel.
    FormatAllowance {ImageFormat::Tga, 5},
    // Four 8-bit planes; RLE doubles a byte at worst.
    FormatAllowance {ImageFormat::Pcx, 8},
    // One bit a pixel.
    FormatAllowance {ImageFormat::Wbmp, 1},
    // Four 16-bit components; lossless coding grows noise by a tenth at most (6.4 bytes
    // for three components), lossy coding never to this.
    FormatAllowance {ImageFormat::Jp2, 12},
    FormatAllowance {ImageFormat::Jpc, 12},
    // One component of at most 16 bits.
    FormatAllowance {ImageFormat::Pgx, 2},
    // Plain text (P3) of 16-bit samples: five digits and a separator for each of three
    // samples. The binary forms take at most 6.
    FormatAllowance {ImageFormat::Pnm, 18},
    // 32-bit pixels; its RLE doubles an escape byte at worst.
    FormatAllowance {ImageFormat::Ras, 8},
    // PNG (or JNG) frames.
    FormatAllowance {ImageFormat::Mng, 9},
    // 8-bit indices.
    FormatAllowance {ImageFormat::Ska, 1},
    // Up to four 16-bit samples of sensor data, and the full-size preview cameras embed.
    FormatAllowance {ImageFormat::Raw, 16},
    // A composite of four 16-bit channels, and layers of the same size.
    FormatAllowance {ImageFormat::Psd, 16},
};

bool StartsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> signature)
{
    return head.size() >= signature.size()
        && std::memcmp(head.data(), signature.data(), signature.size()) == 0;
}

} // namespace

std::uint64_t MaxPictureFileBytes(ImageFormatId id, std::uint64_t pixels)
{
    const auto row = std::find_if(kAllowances.begin(), kAllowances.end(),
        [id](const FormatAllowance& allowance) { return allowance.id == id; });
    if (row == kAllowances.end())
        return kFileMetadataSlack;
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - kFileMetadataSlack;
    if (pixels > room / row->bytesPerPixel)
        return std::numeric_limits<std::uint64_t>::max();
    return pixels * row->bytesPerPixel + kFileMetadataSlack;
}

ImageFormatId FormatBySignature(std::span<const std::uint8_t> head)
{
    static constexpr std::uint8_t kBmp[] = {'B', 'M'};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::uint8_t kTiffLittle[] = {'I', 'I', 42, 0};
    static constexpr std::uint8_t kTiffBig[] = {'M', 'M', 0, 42};
    static constexpr std::uint8_t kBigTiffLittle[] = {'I', 'I', 43, 0};
    static constexpr std::uint8_t kBigTiffBig[] = {'M', 'M', 0, 43};
    static constexpr std::uint8_t kJp2[]
        = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
    static constexpr std::uint8_t kJpc[] = {0xFF, 0x4F, 0xFF, 0x51};
    static constexpr std::uint8_t kRas[] = {0x59, 0xA6, 0x6A, 0x95};
    if (StartsWith(head, kBmp))
        return ImageFormat::Bmp;
    if (StartsWith(head, kJpeg))
        return ImageFormat::Jpeg;
    if (StartsWith(head, kPng))
        return ImageFormat::Png;
    if (StartsWith(head, kTiffLittle) || StartsWith(head, kTiffBig)
        || StartsWith(head, kBigTiffLittle) || StartsWith(head, kBigTiffBig))
        return ImageFormat::Tiff;
    if (StartsWith(head, kJp2))
        return ImageFormat::Jp2;
    if (StartsWith(head, kJpc))
        return ImageFormat::Jpc;
    if (StartsWith(head, kRas))
        return ImageFormat::Ras;
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7'
        && std::strchr(" \t\r\n", head[2]) != nullptr && head[2] != 0)
        return ImageFormat::Pnm;
    return ImageFormat::Unknown;
}

std::uint64_t LargestBySignature(std::span<const std::uint8_t> head)
{
    return MaxPictureFileBytes(FormatBySignature(head), kMaxPicturePixels);
}

PictureFileRead ReadPictureFile(const std::string& path, files::FileBytes& file,
    const std::function<std::uint64_t(std::span<const std::uint8_t> head)>& largestFor)
{
    const std::uint64_t byName = largestFor({});
    if (file.ReadFile(path, files::FileBytes::kWhole, byName))
        return PictureFileRead::Read;
    if (!file.TooLarge())
        return PictureFileRead::Failed;
    // Larger than the name's format allows: the content may be of another format (the
    // decoders recognise it), which may allow more.
    if (!file.ReadFile(path, kPictureHeadBytes))
        return PictureFileRead::Failed;
    const std::uint64_t largest = std::max(byName, largestFor(file.Bytes()));
    if (file.FileSize() > largest)
        return PictureFileRead::TooLarge;
    // Grown past it since: refused all the same.
    if (file.ReadFile(path, files::FileBytes::kWhole, largest))
        return PictureFileRead::Read;
    return file.TooLarge() ? PictureFileRead::TooLarge : PictureFileRead::Failed;
}

std::string TooLargeText(const std::string& path, std::uint64_t fileBytes)
{
    return "The file " + path + " is damaged: at " + std::to_string(fileBytes)
        + " bytes it is larger than any picture that can be opened.";
}

} // namespace imagekit
