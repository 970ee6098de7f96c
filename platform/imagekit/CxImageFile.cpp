// The picture object's file side: loading with format recognition, saving through a
// temporary file, in-memory encoding and decoding, header probes.
#include "platform/imagekit/CxImage.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// A read-only view of a whole file; mapping lets a probe touch only the header pages and
// a decoder read without an extra copy.
class MappedFile
{
public:
    // decoding: the whole file will be read anyway (small files are then copied).
    MappedFile(const std::string& path, bool decoding)
        : file_(path)
    {
        // A pipe or device under a picture's name is refused, never waited on.
        if (!file_.IsOpen()) {
            error_ = files::RegularFile::IsNotRegular(file_.Error())
                ? "Not a regular file: " + path
                : "Cannot open the file " + path + ": " + file_.Error().message();
            return;
        }
        fd_ = file_.Descriptor();
        size_ = std::size_t(file_.Size());
        if (size_ == 0) {
            error_ = "The file is empty: " + path;
            return;
        }
        if (decoding && size_ <= kReadLimit) {
            copy_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
            std::size_t done = 0;
            while (done < size_) {
                const ssize_t n = ::pread(fd_, copy_.get() + done, size_ - done, off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += std::size_t(n);
            }
            size_ = done;
            data_ = done ? copy_.get() : nullptr;
            if (!data_)
                error_ = "Cannot read the file " + path + ": " + std::strerror(errno);
            return;
        }
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (p == MAP_FAILED) {
            error_ = "Cannot read the file " + path + ": " + std::strerror(errno);
            size_ = 0;
            return;
        }
        data_ = static_cast<const std::uint8_t*>(p);
    }
    ~MappedFile()
    {
        if (data_ && !copy_)
            ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return data_ != nullptr; }
    const std::string& error() const { return error_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    // Small files about to be decoded are read: one copy costs less than the mapping's page
    // faults and the TLB flush when it is unmapped. Large ones and probed ones are mapped,
    // so a probe touches only the header's pages.
    static constexpr std::size_t kReadLimit = 8u << 20;

    files::RegularFile file_;
    int fd_ = -1; // file_'s
    std::unique_ptr<std::uint8_t[]> copy_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::string error_;
};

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
    const MappedFile file {std::string(path), true};
    if (!file.ok())
        return Fail(file.error());
    return DecodeWith(file.bytes(), type, cellWidth, cellHeight);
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
    const MappedFile file {std::string(path), false};
    return file.ok() && Probe(file.bytes(), out, type);
}
