// Writes an AVI file of frames compressed by one of this machine's encoders (libavcodec),
// through libavformat, into a descriptor the caller opened. Every frame's packet is handed
// to the descriptor as soon as it is encoded, so a process that dies mid-way leaves whole
// frames behind for recovery. One thread at a time.
#pragma once

#include "platform/video/FrameRate.h"

#include <cstdint>
#include <memory>

namespace video {

class EncodedAviWriter
{
public:
    EncodedAviWriter();
    ~EncodedAviWriter();
    EncodedAviWriter(const EncodedAviWriter&) = delete;
    EncodedAviWriter& operator=(const EncodedAviWriter&) = delete;

    // Starts the file on `fd` (the writer keeps its own duplicate; the caller still owns
    // `fd`). False when the code names no encoder of this machine or the encoder refuses
    // the size.
    bool Open(int fd, int width, int height, FrameRate rate, std::int32_t fourcc);
    // Encodes one top-down BGR frame of the size given to Open.
    bool AddFrame(const std::uint8_t* bgr, std::size_t rowBytes);
    // Flushes the encoder and writes the index. False when the file is not whole.
    bool Finish();
    int FrameCount() const { return frames_; }
    // Why the last AddFrame or Finish failed: the error number of the write the file
    // refused, or 0 when the encoder or the muxer failed on its own.
    int WriteError() const { return writeError_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    int frames_ = 0;
    int writeError_ = 0;
};

} // namespace video
