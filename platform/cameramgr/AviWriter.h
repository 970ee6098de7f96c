// Writes an AVI file of 24-bit frames through a CaptureFile: uncompressed ('DIB ') or Motion
// JPEG ('MJPG') by this writer itself, the codes of this machine's encoders through
// libavformat. A recording whose writes fail (a full disk) is finished with the frames it
// got; one that never got a whole frame leaves no file behind. A recording cut short by a
// crash stays in the hidden file under its recording tag (see RecordingRecovery).
#pragma once

#include "platform/cameramgr/CaptureFile.h"
#include "platform/video/EncodedAviWriter.h"
#include "platform/video/FrameRate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class CxImage;

class AviWriter
{
public:
    // Starts a file in `folder`, `tag` in its hidden name; false when the folder cannot
    // take it or the codec is not supported.
    bool Open(const std::filesystem::path& folder, int width, int height, video::FrameRate rate,
        std::int32_t fourcc, std::string_view tag = "new");
    bool Open(
        const std::filesystem::path& folder, int width, int height, double fps, std::int32_t fourcc)
    {
        return Open(folder, width, height, video::FrameRateOf(fps), fourcc);
    }
    // Appends one frame of the size given to Open (24-bit). False when the frame was not
    // written; Full() then tells a file at its size limit from a failure, whose reason is
    // Error(). A file that failed takes no further frame.
    bool AddFrame(const CxImage& frame);
    // The last AddFrame was refused because the file would outgrow what AVI 1.0 can
    // address; the frames written so far still make a complete file with Finish.
    bool Full() const { return full_; }
    // The error number of the write that failed last (0: none failed, or the encoder failed
    // on its own).
    int Error() const { return error_; }
    // Frames in the file; after Finish, the frames it kept.
    int FrameCount() const { return frames_; }
    // Whether AddFrame takes a frame of this size.
    bool Accepts(int width, int height) const { return width == width_ && height == height_; }
    // Writes the index and the final sizes and links the file under the first free name. A
    // file whose writing failed (a frame, the index, a full disk) is finished with the whole
    // frames it holds, giving up frames from its end until its index fits (CutShort()).
    // `achieved`, when given, is the rate the frames really came at, and the header gets it
    // in place of the rate given to Open, so that the file lasts as long as it took to record.
    std::optional<std::filesystem::path> Finish(
        const std::function<std::filesystem::path(int)>& candidate,
        std::optional<video::FrameRate> achieved = std::nullopt);
    // Finish kept fewer frames than were added, or had to mend the file to keep them.
    bool CutShort() const { return cutShort_; }
    void Abandon()
    {
        encoded_.reset();
        file_.Abandon();
    }

    static bool IsSupportedCodec(std::int32_t fourcc);

    // Test hook: files count as full at `bytes` instead of near 4 GB (0: the real limit).
    static void SetSizeLimitForTest(std::uint64_t bytes);

private:
    struct IndexEntry
    {
        std::uint32_t offset; // from the 'movi' fourcc
        std::uint32_t size;
    };
    bool Fail(int error);
    // The index and the header's sizes, as a file that went well gets them.
    bool WriteIndex();
    bool FinishEncoded();
    // Finishes a file whose writing failed with the whole frames it holds.
    bool KeepWholeFrames();

    CaptureFile file_;
    std::unique_ptr<video::EncodedAviWriter> encoded_;
    std::int32_t fourcc_ = 0;
    video::FrameRate rate_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t moviStart_ = 0; // file offset of the 'movi' fourcc
    std::uint32_t maxChunk_ = 0;
    bool full_ = false;
    bool failed_ = false;
    bool cutShort_ = false;
    int error_ = 0;
    int frames_ = 0;
    std::vector<IndexEntry> index_;
    std::vector<std::uint8_t> scratch_;
};
