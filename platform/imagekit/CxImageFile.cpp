// The picture object's file side: loading with format recognition, saving through a
// temporary file, in-memory encoding and decoding, header probes.
#include "platform/imagekit/CxImage.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileBytes.h"
#include "platform/imagekit/PictureFileLimit.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

static_assert(imagekit::kMaxPicturePixels == CxImage::kMaxPixels);

namespace {

// Enough of a file for most formats to tell their size and depth: JPEG after its
// application segments, PNG, BMP and the others in their first bytes.
constexpr std::size_t kProbeHead = 256u << 10;

std::string FormatName(ImageFormatId id)
{
    for (const auto& row : ImageFileTypes()) {
        if (row.id == id && row.description[0])
            return std::string(row.description)
                .substr(0, std::string(row.description).find(" files"));
    }
    // Formats the file-type table does not offer still have names.
    switch (id) {
    case ImageFormat::Ska:
        return "SKA";
    case ImageFormat::Raw:
        return "camera raw";
    case ImageFormat::Psd:
        return "PSD";
    case ImageFormat::Avi:
        return "AVI";
    default:
        return "id " + std::to_string(id);
    }
}

// Writes the encoded picture whole or not at all, so a failed save never leaves a
// half-written picture under the real name.
bool WriteFileAtomically(
    const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    files::AtomicFile file;
    if (!file.Begin(path)) {
        error = "Cannot create a file next to " + path + ": " + file.Error().message();
        return false;
    }
    if (!file.Write(bytes) || !file.Commit()) {
        error = "Cannot write " + path + ": " + file.Error().message();
        return false;
    }
    return true;
}

// The largest file the codecs that may be tried on it could take a picture within the
// budget from: the format named by the caller and, once the start of the file is known,
// the format its content shows.
std::uint64_t LargestFileFor(ImageFormatId type, std::span<const std::uint8_t> head)
{
    const std::uint64_t pixels = CxImage::PixelLimit();
    std::uint64_t largest = imagekit::MaxPictureFileBytes(type, pixels);
    if (!head.empty())
        largest
            = std::max(largest, imagekit::MaxPictureFileBytes(CxImage::DetectFormat(head), pixels));
    return largest;
}

} // namespace

const imagekit::Codec* imagekit::FindCodec(ImageFormatId id)
{
    for (const auto& codec : AllCodecs()) {
        if (codec.id == id)
            return &codec;
    }
    return nullptr;
}

ImageFormatId CxImage::GetTypeIdFromName(std::string_view extension)
{
    return GetFormatIdFromExtension(extension);
}

ImageFormatId CxImage::DetectFormat(std::span<const std::uint8_t> data)
{
    for (const auto& codec : imagekit::AllCodecs()) {
        if (codec.sniff && codec.sniff(data))
            return codec.id;
    }
    return ImageFormat::Unknown;
}

bool CxImage::CanRead(ImageFormatId type)
{
    const auto* codec = imagekit::FindCodec(type);
    return codec && codec->decode;
}

bool CxImage::CanWrite(ImageFormatId type)
{
    const auto* codec = imagekit::FindCodec(type);
    return codec && codec->encode;
}

bool CxImage::DecodeWith(
    std::span<const std::uint8_t> data, ImageFormatId type, int cellWidth, int cellHeight)
{
    const imagekit::DecodeRequest request {cellWidth, cellHeight};
    std::string firstError;
    auto attempt = [&](ImageFormatId id) {
        const auto* codec = imagekit::FindCodec(id);
        if (!codec || !codec->decode)
            return false;
        CxImage result;
        std::string error;
        bool decoded = false;
        try {
            decoded = codec->decode(data, result, request, error) && result.IsValid();
        } catch (const std::bad_alloc&) {
            // A small buffer of a decoder's own that the memory could not hold: the
            // picture's size comes from the header alone.
            CxImageProbe probe;
            std::string ignored;
            if (codec->probe && codec->probe(data, probe, ignored))
                imagekit::NotEnoughMemory(probe.width, probe.height, error);
            else
                error = "Not enough memory to open the picture.";
        }
        if (!decoded) {
            if (firstError.empty())
                firstError = error.empty() ? "The " + FormatName(id) + " data is damaged." : error;
            return false;
        }
        result.type_ = id;
        Transfer(result);
        lastError_.clear();
        return true;
    };

    Destroy();
    lastWarning_.clear();
    if (type != ImageFormat::Unknown && attempt(type))
        return true;
    const ImageFormatId detected = DetectFormat(data);
    if (detected != ImageFormat::Unknown && detected != type && attempt(detected))
        return true;
    if (!firstError.empty())
        return Fail(firstError);
    if (data.size() >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0
        && data.size() >= 44 && std::memcmp(data.data() + 40, " EMF", 4) == 0)
        return Fail("EMF pictures cannot be read on this system.");
    if (type == ImageFormat::Wmf)
        return Fail("Windows metafiles cannot be read on this system.");
    return Fail("Unknown or unsupported picture format.");
}

bool CxImage::Decode(std::span<const std::uint8_t> data, ImageFormatId type)
{
    if (data.empty()) {
        Destroy();
        return Fail("No data to decode.");
    }
    return DecodeWith(data, type, 0, 0);
}

bool CxImage::Encode(std::vector<std::uint8_t>& out, ImageFormatId type)
{
    out.clear();
    lastWarning_.clear();
    if (!IsValid())
        return Fail("No picture to encode.");
    const auto* codec = imagekit::FindCodec(type);
    if (!codec || !codec->encode)
        return Fail("Pictures cannot be written in the " + FormatName(type) + " format.");
    std::string error;
    if (!codec->encode(*this, out, error, lastWarning_)) {
        out.clear();
        return Fail(error.empty() ? "Encoding failed." : error);
    }
    lastError_.clear();
    return true;
}

bool CxImage::LoadImpl(std::string_view path, ImageFormatId type, int cellWidth, int cellHeight)
{
    Destroy();
    const std::string name(path);
    files::FileBytes file;
    switch (imagekit::ReadPictureFile(name, file,
        [type](std::span<const std::uint8_t> head) { return LargestFileFor(type, head); })) {
    case imagekit::PictureFileRead::Read:
        return DecodeWith(file.Bytes(), type, cellWidth, cellHeight);
    case imagekit::PictureFileRead::TooLarge:
        return Fail(imagekit::TooLargeText(name, file.FileSize()));
    case imagekit::PictureFileRead::Failed:
        break;
    }
    return Fail(file.Error());
}

bool CxImage::Load(std::string_view path, ImageFormatId type)
{
    return LoadImpl(path, type, 0, 0);
}

bool CxImage::LoadForCell(std::string_view path, ImageFormatId type, int cellWidth, int cellHeight)
{
    return LoadImpl(path, type, cellWidth, cellHeight);
}

bool CxImage::Save(std::string_view path, ImageFormatId type)
{
    if (type == ImageFormat::Unknown) {
        const auto slash = path.rfind('/');
        const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        type = GetFormatIdFromExtension(GetFileExtension(name));
        if (type == ImageFormat::Unknown)
            return Fail("The file extension names no picture format: " + std::string(path));
    }
    std::vector<std::uint8_t> bytes;
    if (!Encode(bytes, type))
        return false;
    std::string error;
    if (!WriteFileAtomically(std::string(path), bytes, error))
        return Fail(error);
    type_ = type;
    return true;
}

bool CxImage::Probe(std::span<const std::uint8_t> data, CxImageProbe& out, ImageFormatId type)
{
    std::string error;
    auto attempt = [&](ImageFormatId id) {
        const auto* codec = imagekit::FindCodec(id);
        CxImageProbe probe;
        if (!codec || !codec->probe || !codec->probe(data, probe, error))
            return false;
        probe.type = id;
        out = probe;
        return true;
    };
    if (type != ImageFormat::Unknown && attempt(type))
        return true;
    const ImageFormatId detected = DetectFormat(data);
    return detected != ImageFormat::Unknown && detected != type && attempt(detected);
}

bool CxImage::Probe(std::string_view path, CxImageProbe& out, ImageFormatId type)
{
    files::FileBytes file;
    if (!file.ReadFile(std::string(path), kProbeHead))
        return false;
    if (Probe(file.Bytes(), out, type))
        return true;
    // A directory at the end of the file (TIFF writes its own there) takes the whole file,
    // unless no picture within the budget makes a file that large.
    if (file.FileSize() <= file.Bytes().size())
        return false;
    const std::uint64_t largest = LargestFileFor(type, file.Bytes());
    return file.ReadFile(std::string(path), files::FileBytes::kWhole, largest)
        && Probe(file.Bytes(), out, type);
}
