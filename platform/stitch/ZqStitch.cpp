// File side of the stitching call: reading the tiles, writing the result in place.
#include "platform/stitch/ZqStitch.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileBytes.h"
#include "platform/imagekit/PictureFileLimit.h"
#include "platform/stitch/StitchWork.h"
#include "platform/stitch/TileStitcher.h"

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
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

struct TestHold
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    int waiting = 0;
};

TestHold& Hold()
{
    static TestHold hold;
    return hold;
}

void WaitWhileHeld(const std::atomic<bool>* cancel)
{
    TestHold& hold = Hold();
    std::unique_lock lock(hold.mutex);
    ++hold.waiting;
    // The caller raises `cancel` without waking anyone, so a held call looks at it now
    // and then.
    constexpr std::chrono::milliseconds kCancelLook {5};
    while (hold.held && !(cancel && cancel->load()))
        hold.released.wait_for(lock, kCancelLook);
    --hold.waiting;
}

} // namespace

void zqStitchHoldForTest(bool held)
{
    TestHold& hold = Hold();
    {
        std::lock_guard lock(hold.mutex);
        hold.held = held;
    }
    hold.released.notify_all();
}

int zqStitchCallsHeldForTest()
{
    TestHold& hold = Hold();
    std::lock_guard lock(hold.mutex);
    return hold.waiting;
}

int zqStitch(int /*flags*/, int count, const char* const* names, const char* output,
    const std::atomic<bool>* cancel, std::string* written)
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
    WaitWhileHeld(cancel);

    try {
        std::vector<cv::Mat> tiles;
        for (int i = 0; i < count; ++i) {
            if (stitch::StopBefore(cancel, stitch::WorkUnit::ReadTile))
                return ZQ_STITCH_CANCELLED;
            stitch::WorkBegins(stitch::WorkUnit::ReadTile);
            // Read whole before decoding: OpenCV maps some files (TIFF), and a mapped file
            // shortened meanwhile by another program would take the process down. A file
            // larger than any picture's of its content's format is not read at all.
            files::FileBytes file;
            if (imagekit::ReadPictureFile(names[i], file, imagekit::LargestBySignature)
                    != imagekit::PictureFileRead::Read
                || file.Bytes().size() > std::size_t(INT_MAX))
                return ZQ_STITCH_UNREADABLE;
            // Colour pictures stay colour and grey ones grey; deeper samples become 8-bit.
            cv::Mat tile
                = cv::imdecode(cv::_InputArray(file.Bytes().data(), int(file.Bytes().size())),
                    cv::IMREAD_ANYCOLOR);
            if (tile.empty())
                return ZQ_STITCH_UNREADABLE;
            tiles.push_back(std::move(tile));
        }
        stitch::StitchResult result = stitch::StitchTiles(tiles, cancel);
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
        result.panorama.release();
        // The encoding is one call of OpenCV's; a cancel raised during it still spares the
        // write.
        if (cancel && cancel->load())
            return ZQ_STITCH_CANCELLED;
        // The name is taken only by the whole picture, and only if nothing took it meanwhile.
        const std::optional<std::filesystem::path> given = files::WriteNewFile(target, encoded);
        if (!given)
            return ZQ_STITCH_WRITE_FAILED;
        if (written)
            *written = given->string();
        return ZQ_STITCH_OK;
    } catch (const cv::Exception&) {
        // No encoder for the extension, or a decoder's complaint about a broken file.
        return ZQ_STITCH_WRITE_FAILED;
    } catch (const std::bad_alloc&) {
        return ZQ_STITCH_NOT_REGISTERED;
    }
}
