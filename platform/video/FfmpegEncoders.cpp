// This machine's video encoders.
#include "platform/video/FfmpegEncoders.h"

#include "platform/video/AviProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>

namespace video {

namespace {

// The recordable codes in the order the list shows them.
constexpr std::array kCandidates {
    "MP42",
    "WMV3",
    "MPG4",
    "XVID",
    "HFYU",
    "ACDV",
    "AVRn",
};

std::int32_t CodeOf(const char* text)
{
    return std::int32_t(MakeFourCc(text[0], text[1], text[2], text[3]));
}

} // namespace

const AVCodec* EncoderForFourcc(std::int32_t fourcc)
{
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, unsigned(fourcc));
    if (id == AV_CODEC_ID_NONE)
        return nullptr;
    return avcodec_find_encoder(id);
}

std::string CodecNameOf(std::int32_t fourcc)
{
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    return avcodec_get_name(av_codec_get_id(tables, unsigned(fourcc)));
}

FfmpegEncoderCatalogue::FfmpegEncoderCatalogue()
{
    for (const char* text : kCandidates) {
        const std::int32_t fourcc = CodeOf(text);
        const AVCodec* encoder = EncoderForFourcc(fourcc);
        if (encoder == nullptr)
            continue;
        const char* name = encoder->long_name != nullptr ? encoder->long_name : encoder->name;
        entries_.push_back({fourcc, std::string(name) + " (" + text + ")"});
    }
}

std::optional<VideoEncoderInfo> FfmpegEncoderCatalogue::Open(int index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    return entries_[std::size_t(index)];
}

const VideoEncoderCatalogue& MachineEncoderCatalogue()
{
    static const FfmpegEncoderCatalogue catalogue;
    return catalogue;
}

} // namespace video
