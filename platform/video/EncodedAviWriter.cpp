// The libavformat AVI writer.
#include "platform/video/EncodedAviWriter.h"

#include "platform/video/FfmpegEncoders.h"
#include "platform/video/YuvConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace video {

namespace {

constexpr int kIoBufferBytes = 1 << 16;

// Write callback of the AVIO context: `opaque` is the address of State::fd, and the loop keeps
// writing after short writes and EINTR until all `size` bytes are down, then reports them all as
// written.
int WritePacket(void* opaque, std::uint8_t* data, int size)
{
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // The reason travels in the context's error, for the caller to report.
        if (n < 0)
            return AVERROR(errno);
        // A write that takes no bytes would loop for ever, so it is reported as EIO.
        if (n == 0)
            return AVERROR(EIO);
        done += int(n);
    }
    return size;
}

// Seek callback: AVSEEK_SIZE asks for the file's size, answered from fstat; any other `whence` may
// carry the AVSEEK_FORCE bit, which lseek would refuse, so it is masked off.
std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat info
        { };
        return ::fstat(fd, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : std::int64_t(at);
}

// The encoder formats converted by our own converter: libswscale takes a slow general path
// for full-range input (twice our converter's time, as long as a third of the encode); its
// own paths for the limited-range formats are as quick as ours, so they stay with it.
std::optional<YuvLayout> FastLayoutOf(AVPixelFormat format)
{
    // Only full-range 4:2:0 has its own converter; every other format returns nothing, and Open
    // then builds a libswscale context for it.
    if (format == AV_PIX_FMT_YUVJ420P)
        return YuvLayout::k420Full;
    return std::nullopt;
}

} // namespace

// Every libav object and the duplicated descriptor of one open file; Open builds it step by step
// and hands it to state_ only when all steps succeed, so a failed step simply lets the destructor
// free what was made.
struct EncodedAviWriter::State
{
    // The io context's opaque points at this field, so State must keep its address; it lives
    // behind a unique_ptr.
    int fd = -1;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    std::optional<YuvLayout> layout;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Counts frames in the codec's time base (scale/rate), so frame n gets pts n.
    std::int64_t nextPts = 0;
    bool headerWritten = false;

    ~State()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format != nullptr)
            avformat_free_context(format);
        // The format context does not free its pb, so io is freed here; its buffer goes through
        // io->buffer because the context may have replaced the one Open allocated.
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0)
            ::close(fd);
    }

    // The error number of the write the file refused, or 0.
    int WriteError() const { return io != nullptr && io->error < 0 ? AVUNERROR(io->error) : 0; }

    // Sends what the encoder has ready to the file, each packet at once.
    bool Drain()
    {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, EOF that it is fully drained after
            // Finish's null frame; both end the loop as success.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // avformat_write_header may change the stream's time base, so the packet is rescaled
            // even though Open made both equal.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_write_frame(format, packet);
            av_packet_unref(packet);
            if (written < 0)
                return false;
            // Without this flush a packet could sit in the 64 KiB buffer; avio_flush returns
            // nothing, so failure is read from io->error.
            avio_flush(io);
            if (io->error < 0)
                return false;
        }
    }
};

EncodedAviWriter::EncodedAviWriter() = default;
EncodedAviWriter::~EncodedAviWriter() = default;

bool EncodedAviWriter::Open(int fd, int width, int height, FrameRate rate, std::int32_t fourcc)
{
    state_.reset();
    frames_ = 0;
    writeError_ = 0;
    // The libraries' own notes would go to the program's standard error; failures are
    // reported through the results.
    av_log_set_level(AV_LOG_ERROR);
    // All checks come before anything is allocated; the rate's terms are checked because both
    // become divisors.
    const AVCodec* encoder = EncoderForFourcc(fourcc);
    if (encoder == nullptr || width <= 0 || height <= 0 || rate.rate == 0 || rate.scale == 0)
        return false;
    auto s = std::make_unique<State>();
    // A duplicate shares the file offset with the caller's descriptor but can be closed without
    // touching it.
    s->fd = ::dup(fd);
    if (s->fd < 0)
        return false;

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr)
        return false;
    s->io = avio_alloc_context(buffer, kIoBufferBytes, 1, &s->fd, nullptr, WritePacket, Seek);
    // Until avio_alloc_context succeeds nothing owns the buffer, so it is freed here; afterwards
    // ~State frees it through io.
    if (s->io == nullptr) {
        av_free(buffer);
        return false;
    }
    if (avformat_alloc_output_context2(&s->format, nullptr, "avi", nullptr) < 0)
        return false;
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    s->codec = avcodec_alloc_context3(encoder);
    if (s->codec == nullptr)
        return false;
    s->codec->width = width;
    s->codec->height = height;
    // The time base is the inverse of the frame rate: 30000/1001 frames per second gives a base of
    // 1001/30000, so each frame advances pts by one.
    s->codec->time_base = AVRational {int(rate.scale), int(rate.rate)};
    s->codec->framerate = AVRational {int(rate.rate), int(rate.scale)};
    // The encoder's first listed format, or YUV420P when it lists none.
    s->codec->pix_fmt = encoder->pix_fmts != nullptr ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    s->codec->gop_size = 12;
    s->codec->codec_tag = std::uint32_t(fourcc);
    // A fixed quantiser: the default bit rate would blur a microscope picture to nothing.
    s->codec->flags |= AV_CODEC_FLAG_QSCALE;
    s->codec->global_quality = FF_QP2LAMBDA * 3;
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER)
        s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s->codec, encoder, nullptr) < 0)
        return false;

    s->stream = avformat_new_stream(s->format, nullptr);
    if (s->stream == nullptr || avcodec_parameters_from_context(s->stream->codecpar, s->codec) < 0)
        return false;
    s->stream->codecpar->codec_tag = std::uint32_t(fourcc);
    s->stream->time_base = s->codec->time_base;
    s->stream->avg_frame_rate = s->codec->framerate;
    // The header is flushed at once so a write failure shows in io->error now.
    const bool started = avformat_write_header(s->format, nullptr) >= 0;
    avio_flush(s->io);
    if (!started || s->io->error < 0) {
        writeError_ = s->WriteError();
        return false;
    }
    s->headerWritten = true;

    s->layout = FastLayoutOf(s->codec->pix_fmt);
    if (!s->layout) {
        // Packed BGR24 in, encoder format out, at the same size, so point sampling does no
        // scaling.
        s->scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
            s->codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        if (s->scaler == nullptr)
            return false;
    }
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (s->frame == nullptr || s->packet == nullptr)
        return false;
    s->frame->format = s->codec->pix_fmt;
    s->frame->width = width;
    s->frame->height = height;
    if (av_frame_get_buffer(s->frame, 0) < 0)
        return false;
    // Only a fully opened state is kept, so AddFrame and Finish refuse after a failed Open.
    state_ = std::move(s);
    return true;
}

bool EncodedAviWriter::AddFrame(const std::uint8_t* bgr, std::size_t rowBytes)
{
    if (!state_ || bgr == nullptr)
        return false;
    State& s = *state_;
    // The encoder may still hold a reference to the previous frame's buffers; this gives the frame
    // its own before they are overwritten.
    if (av_frame_make_writable(s.frame) < 0)
        return false;
    if (s.layout) {
        const YuvPlanes planes {{s.frame->data[0], s.frame->data[1], s.frame->data[2]},
            {s.frame->linesize[0], s.frame->linesize[1], s.frame->linesize[2]}};
        // `bgr` must hold `height` rows of `rowBytes` bytes each.
        ConvertBgrToYuv(bgr, rowBytes, s.codec->width, s.codec->height, *s.layout, planes);
    } else {
        const std::uint8_t* source[1] = {bgr};
        const int sourceStride[1] = {int(rowBytes)};
        sws_scale(
            s.scaler, source, sourceStride, 0, s.codec->height, s.frame->data, s.frame->linesize);
    }
    s.frame->pts = s.nextPts++;
    if (avcodec_send_frame(s.codec, s.frame) < 0 || !s.Drain()) {
        writeError_ = s.WriteError();
        return false;
    }
    // Only frames whose packets all reached the file are counted.
    ++frames_;
    return true;
}

bool EncodedAviWriter::Finish()
{
    if (!state_)
        return false;
    State& s = *state_;
    // A null frame switches the encoder to draining; the trailer is written even when draining
    // failed, so the index covers what did reach the file.
    const bool drained = avcodec_send_frame(s.codec, nullptr) >= 0 && s.Drain();
    const bool trailer = av_write_trailer(s.format) >= 0;
    avio_flush(s.io);
    const bool ok = drained && trailer && s.io->error >= 0;
    if (!ok)
        writeError_ = s.WriteError();
    // Resetting closes the duplicate descriptor; the writer needs a new Open before more frames.
    state_.reset();
    return ok;
}

} // namespace video
