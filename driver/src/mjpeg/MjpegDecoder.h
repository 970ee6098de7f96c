// Decodes one baseline MJPEG camera frame into 24-bit BGR rows, bottom row first.
#pragma once

#include "image/KernelLevel.h"
#include "mjpeg/ColourConversion.h"
#include "mjpeg/HuffmanTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Camera frames are outside input: every length, count, table id and sampling factor is
// checked against the frame's real size and the decoder's fixed state, and a frame that fails
// any check leaves the destination exactly as it was. The decoded picture is therefore built
// in a buffer of the decoder's own (kept between frames, grown only when a larger picture comes)
// and copied out only when the whole frame decoded.
class MjpegDecoder
{
public:
    static constexpr int kOk = 0;
    static constexpr int kError = 3;

    // The lookup path is what cameras get: table look-ups for the codes, and eight lanes at a
    // time for the transform and the colours where the processor allows. The bit-by-bit path
    // walks the canonical code lengths one bit at a time and does everything sample by sample;
    // it is kept as the reference the lookup path is tested against.
    enum class HuffmanPath
    {
        Lookup,
        BitByBit,
    };

    // `level` caps the kernels of the lookup path (transform and colours) below what the
    // processor runs, so that tests hold every build to the same bytes.
    explicit MjpegDecoder(HuffmanPath path = HuffmanPath::Lookup,
        ostrelin::KernelLevel level = ostrelin::BestKernelLevel());

    // Bytes per destination row for a stream frameWidth pixels wide: 24-bit pixels, rows padded
    // to a multiple of 4 bytes.
    static std::int64_t OutputStride(std::int64_t frameWidth);

    // Decodes `sample` (exactly the bytes the camera delivered) for a stream of
    // frameWidth x frameHeight pixels. Row r of the picture (0 = top) goes to destination row
    // imageHeight - 1 - r, OutputStride(frameWidth) bytes apart, 3 bytes per pixel in the order
    // blue, green, red; bytes of a row beyond 3 x imageWidth are not written. The picture must
    // fit the stream and the destination must hold (imageHeight - 1) x stride + 3 x imageWidth
    // bytes. Returns kOk, or kError with the destination untouched.
    int DecodeMjpeg(std::span<const std::uint8_t> sample, std::int32_t frameWidth,
        std::int32_t frameHeight, std::span<std::uint8_t> destination);

private:
    static constexpr int kMaxBlocksPerMcu = 10;

    struct Component
    {
        std::uint8_t id = 0;
        std::uint8_t h = 1;
        std::uint8_t v = 1;
        std::uint8_t quantTable = 0;
        std::uint8_t blocks = 1; // h * v, blocks of this component in one MCU
    };

    class SegmentReader;

    void ResetDecoder();
    int ParseJpegHeaders(std::span<const std::uint8_t> sample, std::int32_t frameWidth,
        std::int32_t frameHeight, std::size_t destinationSize);
    int ParseFrameHeader(SegmentReader& segment, std::int32_t frameWidth, std::int32_t frameHeight,
        std::size_t destinationSize);
    int ParseHuffmanTables(SegmentReader& segment);
    int ParseQuantisationTables(SegmentReader& segment);
    int ParseScanHeader(SegmentReader& segment);

    template <class Bits>
    int DecodeScan(std::span<const std::uint8_t> sample);
    template <class Bits>
    int DecodeMcu(Bits& bits);
    template <class Bits>
    int DecodeBlock(Bits& bits, const HuffmanTable& dc, const HuffmanTable& ac,
        std::int16_t& predictor, const std::array<std::uint16_t, 64>& quant, std::int32_t* block,
        std::uint8_t& acRows, std::uint8_t& acColumns);

    void TransformComponent(int component, int firstBlock);
    void ConvertMcuToBgr(std::uint32_t x, std::uint32_t y);

    HuffmanPath path_;
    ostrelin::KernelLevel level_;

    std::int64_t stride_ = 0;
    std::uint32_t imageWidth_ = 0;
    std::uint32_t imageHeight_ = 0;
    int componentCount_ = 0;
    bool frameHeaderSeen_ = false;
    std::array<Component, 3> components_ {};
    std::array<std::array<std::uint16_t, 64>, 4> quantTables_ {}; // zigzag order
    std::array<HuffmanTable, 4> huffmanTables_ {}; // id + 2 x class
    std::uint8_t lumaDcTable_ = 0;
    std::uint8_t lumaAcTable_ = 0;
    std::uint8_t chromaDcTable_ = 0;
    std::uint8_t chromaAcTable_ = 0;
    std::uint32_t restartInterval_ = 0;
    std::size_t scanStart_ = 0;
    std::array<std::int16_t, 3> dcPredictors_ {};

    // Dequantised coefficients in natural order, all zero between MCUs.
    // Aligned for the wide transform's loads.
    alignas(64) std::array<std::array<std::int32_t, 64>, kMaxBlocksPerMcu> blocks_ {};
    // Per block, a bit for each row holding an AC coefficient; 0 for a block of DC only.
    std::array<std::uint8_t, kMaxBlocksPerMcu> blockAcRows_ {};
    // Likewise for columns.
    std::array<std::uint8_t, kMaxBlocksPerMcu> blockAcColumns_ {};
    // Luminance, Cb, Cr samples of one MCU, each plane 8 x H1 samples wide.
    std::array<McuPlane, 3> planes_ {};
    McuColourConverter colour_;

    // The picture being decoded, bottom row first, pictureStride_ bytes a row.
    std::vector<std::uint8_t> picture_;
    std::size_t pictureStride_ = 0;
    // The block transform runs eight lanes at a time on the lookup path from the Avx2 level on;
    // the bit-by-bit path keeps the plain one as the reference.
    bool wideIdct_ = false;
};
