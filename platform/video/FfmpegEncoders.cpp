// This machine's video encoders.
#include "platform/video/FfmpegEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace video {

const AVCodec* EncoderForFourcc(std::int32_t fourcc)
{
    // The null-ended list holds only libavformat's RIFF video table, so a code outside AVI's table
    // yields AV_CODEC_ID_NONE.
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
    // Codes whose codec this build cannot encode are skipped, so entries keep kRecordableFourccs'
    // order with gaps closed.
    for (const std::int32_t fourcc : kRecordableFourccs) {
        const AVCodec* encoder = EncoderForFourcc(fourcc);
        if (encoder == nullptr)
            continue;
        const char* name = encoder->long_name != nullptr ? encoder->long_name : encoder->name;
        const char code[]
            = {char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24)};
        entries_.push_back({fourcc, std::string(name) + " (" + std::string(code, 4) + ")"});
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
    // Built on the first call; C++ makes that first initialisation happen once even with several
    // threads.
    static const FfmpegEncoderCatalogue catalogue;
    return catalogue;
}

} // namespace video
