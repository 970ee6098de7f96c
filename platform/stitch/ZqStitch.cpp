// File side of the stitching call: reading the tiles, writing the result in place.
#include "platform/stitch/ZqStitch.h"

#include "platform/stitch/TileStitcher.h"

#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

bool Absolute(const char* path)
{
    return path && path[0] == '/';
}

// The extension with its dot, as OpenCV's encoders are chosen by; empty when the file
// name has none.
std::string Extension(const std::string& path)
{
    const std::filesystem::path name = std::filesystem::path(path).filename();
    return name.has_extension() ? name.extension().string() : std::string();
}

bool WriteAll(int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

// Writes through a fresh file beside `path` (O_EXCL, so no file or link of someone else
// is ever opened; mode 0666 so the umask decides as for any new file) and a rename.
bool ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    static const unsigned long long seed = std::random_device {}();
    static std::atomic<unsigned long long> counter {0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08llx",
            (seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull)) & 0xFFFFFFFFull);
        const std::string temp = path + suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok)
            ::unlink(temp.c_str());
        return ok;
    }
    return false;
}

} // namespace

int zqStitch(int /*flags*/, int count, const char* const* names, const char* output,
    const std::atomic<bool>* cancel)
{
    if (count < 2 || !names || !Absolute(output))
        return ZQ_STITCH_BAD_ARGUMENT;
    for (int i = 0; i < count; ++i)
        if (!Absolute(names[i]))
            return ZQ_STITCH_BAD_ARGUMENT;
    const std::string target(output);
    const std::string extension = Extension(target);
    if (extension.empty())
        return ZQ_STITCH_WRITE_FAILED;

    try {
        std::vector<cv::Mat> tiles;
        for (int i = 0; i < count; ++i) {
            if (cancel && cancel->load())
                return ZQ_STITCH_CANCELLED;
            // Colour pictures stay colour and grey ones grey; deeper samples become 8-bit.
            cv::Mat tile = cv::imread(names[i], cv::IMREAD_ANYCOLOR);
            if (tile.empty())
                return ZQ_STITCH_UNREADABLE;
            tiles.push_back(std::move(tile));
        }
        const stitch::StitchResult result = stitch::StitchTiles(tiles, cancel);
        tiles.clear();
        switch (result.status) {
        case stitch::StitchStatus::Ok:
            break;
        case stitch::StitchStatus::Cancelled:
            return ZQ_STITCH_CANCELLED;
        case stitch::StitchStatus::UnsupportedTile:
            return ZQ_STITCH_UNREADABLE;
        case stitch::StitchStatus::TooFewTiles:
        case stitch::StitchStatus::NotRegistered:
            return ZQ_STITCH_NOT_REGISTERED;
        }
        std::vector<unsigned char> encoded;
        if (!cv::imencode(extension, result.panorama, encoded))
            return ZQ_STITCH_WRITE_FAILED;
        if (cancel && cancel->load())
            return ZQ_STITCH_CANCELLED;
        return ReplaceFile(target, encoded) ? ZQ_STITCH_OK : ZQ_STITCH_WRITE_FAILED;
    } catch (const cv::Exception&) {
        // No encoder for the extension, or a decoder's complaint about a broken file.
        return ZQ_STITCH_WRITE_FAILED;
    } catch (const std::bad_alloc&) {
        return ZQ_STITCH_NOT_REGISTERED;
    }
}
