// Writes an AVI file of 24-bit frames through a CaptureFile, so a failed recording leaves no
// file behind: uncompressed ('DIB ') or Motion JPEG ('MJPG') by this writer itself, the
// codes of this machine's encoders through libavformat. A recording cut short by a crash
// stays in the hidden file under its recording tag (see RecordingRecovery).
#pragma once

#include "platform/cameramgr/CaptureFile.h"
#include "platform/video/EncodedAviWriter.h"
#include "platform/video/FrameRate.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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
    // written; Full() then tells a file at its size limit from a failure.
    bool AddFrame(const CxImage& frame);
    // The last AddFrame was refused because the file would outgrow what AVI 1.0 can
    // address; the frames written so far still make a complete file with Finish.
    bool Full() const { return full_; }
    int FrameCount() const { return encoded_ ? encoded_->FrameCount() : int(index_.size()); }
    // Whether AddFrame takes a frame of this size.
    bool Accepts(int width, int height) const { return width == width_ && height == height_; }
    // Writes the index and the final sizes and links the file under the first free name.
    std::optional<std::filesystem::path> Finish(
        const std::function<std::filesystem::path(int)>& candidate);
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
    std::optional<std::filesystem::path> FinishEncoded(
        const std::function<std::filesystem::path(int)>& candidate);

    CaptureFile file_;
    std::unique_ptr<video::EncodedAviWriter> encoded_;
    std::int32_t fourcc_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t moviStart_ = 0; // file offset of the 'movi' fourcc
    std::uint32_t maxChunk_ = 0;
    bool full_ = false;
    std::vector<IndexEntry> index_;
    std::vector<std::uint8_t> scratch_;
};
