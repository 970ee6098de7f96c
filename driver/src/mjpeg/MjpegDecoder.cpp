// Decodes one baseline MJPEG camera frame into 24-bit BGR rows, bottom row first.
#include "mjpeg/MjpegDecoder.h"

#include "mjpeg/BitReader.h"
#include "mjpeg/BlockIdct.h"
#include "mjpeg/WideIdct.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 64> MakeZigzagToNatural()
{
    std::array<std::uint8_t, 64> natural {};
    int row = 0;
    int column = 0;
    for (int k = 0; k < 64; ++k) {
        natural[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(row * 8 + column);
        if ((row + column) % 2 == 0) { // going up and to the right
            if (column == 7)
                ++row;
            else if (row == 0)
                ++column;
            else {
                --row;
                ++column;
            }
        } else { // going down and to the left
            if (row == 7)
                ++column;
            else if (column == 0)
                ++row;
            else {
                ++row;
                --column;
            }
        }
    }
    return natural;
}

constexpr std::array<std::uint8_t, 64> kZigzagToNatural = MakeZigzagToNatural();
static_assert(kZigzagToNatural[2] == 8 && kZigzagToNatural[10] == 32 && kZigzagToNatural[35] == 56
    && kZigzagToNatural[63] == 63);

// Rows (or columns) holding any of the AC coefficients 1..k in zigzag order.
constexpr std::array<std::uint8_t, 64> AcLinesThrough(bool rows)
{
    std::array<std::uint8_t, 64> lines {};
    unsigned mask = 0;
    for (int k = 1; k < 64; ++k) {
        const int natural = kZigzagToNatural[static_cast<std::size_t>(k)];
        mask |= 1u << (rows ? natural >> 3 : natural & 7);
        lines[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(mask);
    }
    return lines;
}
constexpr std::array<std::uint8_t, 64> kAcRowsThrough = AcLinesThrough(true);
constexpr std::array<std::uint8_t, 64> kAcColumnsThrough = AcLinesThrough(false);

} // namespace

// Reads the fields of one marker segment, never past its length.
class MjpegDecoder::SegmentReader
{
public:
    SegmentReader(std::span<const std::uint8_t> sample, std::size_t begin, std::size_t end)
        : sample_(sample)
        , position_(begin)
        , end_(end)
    { }

    bool AtEnd() const { return position_ >= end_; }

    bool Byte(std::uint8_t& value)
    {
        if (position_ >= end_)
            return false;
        value = sample_[position_++];
        return true;
    }

    bool Word(std::uint32_t& value)
    {
        if (end_ - position_ < 2)
            return false;
        value = static_cast<std::uint32_t>(sample_[position_] << 8 | sample_[position_ + 1]);
        position_ += 2;
        return true;
    }

    std::span<const std::uint8_t> Bytes(std::size_t count)
    {
        if (end_ - position_ < count)
            return {};
        const auto bytes = sample_.subspan(position_, count);
        position_ += count;
        return bytes;
    }

private:
    std::span<const std::uint8_t> sample_;
    std::size_t position_;
    std::size_t end_;
};

MjpegDecoder::MjpegDecoder(HuffmanPath path, ostrelin::KernelLevel level)
    : path_(path)
    , level_(path == HuffmanPath::Lookup ? ostrelin::UsableKernelLevel(level)
                                         : ostrelin::KernelLevel::Portable)
{ }

std::int64_t MjpegDecoder::OutputStride(std::int64_t frameWidth)
{
    return (frameWidth * 24 + 31) / 32 * 4;
}

int MjpegDecoder::DecodeMjpeg(std::span<const std::uint8_t> sample, std::int32_t frameWidth,
    std::int32_t frameHeight, std::span<std::uint8_t> destination)
{
    ResetDecoder();
    if (ParseJpegHeaders(sample, frameWidth, frameHeight, destination.size()) != kOk)
        return kError;

    const int result = path_ == HuffmanPath::Lookup ? DecodeScan<LookupReader>(sample)
                                                    : DecodeScan<BitByBitReader>(sample);
    if (result != kOk)
        return kError;

    const auto rowBytes = static_cast<std::size_t>(imageWidth_) * 3;
    const auto stride = static_cast<std::size_t>(stride_);
    for (std::size_t row = 0; row < imageHeight_; ++row)
        std::memcpy(
            destination.data() + row * stride, picture_.data() + row * pictureStride_, rowBytes);
    return kOk;
}

void MjpegDecoder::ResetDecoder()
{
    imageWidth_ = 0;
    imageHeight_ = 0;
    componentCount_ = 0;
    frameHeaderSeen_ = false;
    for (auto& component : components_)
        component.id = 0;
    lumaDcTable_ = lumaAcTable_ = chromaDcTable_ = chromaAcTable_ = 0;
    // Table 3 survives from frame to frame; a frame that names it without sending it gets the
    // last one sent.
    for (int table = 0; table < 3; ++table)
        quantTables_[static_cast<std::size_t>(table)].fill(0);
    huffmanTables_ = HuffmanTable::Defaults();
    restartInterval_ = 0;
    scanStart_ = 0;
    dcPredictors_.fill(0);
    // A frame refused halfway through a block leaves coefficients behind.
    for (auto& block : blocks_)
        block.fill(0);
}

int MjpegDecoder::ParseJpegHeaders(std::span<const std::uint8_t> sample, std::int32_t frameWidth,
    std::int32_t frameHeight, std::size_t destinationSize)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return kError;
    stride_ = OutputStride(frameWidth);

    std::size_t position = 2; // behind the start-of-image marker
    for (;;) {
        if (sample.size() < 2 || position > sample.size() - 2 || sample[position] != 0xFF)
            return kError;
        const std::uint8_t marker = sample[position + 1];
        position += 2;
        if (marker >= 0xD0 && marker <= 0xD8)
            continue;
        if (marker == 0xD9)
            return kError; // end of image before any scan

        if (position > sample.size() - 2)
            return kError;
        const std::size_t length
            = static_cast<std::size_t>(sample[position] << 8 | sample[position + 1]);
        if (length < 2 || length > sample.size() - position)
            return kError;
        SegmentReader segment(sample, position + 2, position + length);

        int result = kOk;
        switch (marker) {
        case 0xC0:
            result = ParseFrameHeader(segment, frameWidth, frameHeight, destinationSize);
            break;
        case 0xC4:
            result = ParseHuffmanTables(segment);
            break;
        case 0xDB:
            result = ParseQuantisationTables(segment);
            break;
        case 0xDD: {
            std::uint32_t interval = 0;
            result = segment.Word(interval) ? kOk : kError;
            restartInterval_ = interval;
            break;
        }
        case 0xDA:
            if (ParseScanHeader(segment) != kOk)
                return kError;
            scanStart_ = position + length;
            return kOk;
        default: // application data, comments and the frame types this decoder does not read
            break;
        }
        if (result != kOk)
            return kError;
        position += length;
    }
}

int MjpegDecoder::ParseFrameHeader(SegmentReader& segment, std::int32_t frameWidth,
    std::int32_t frameHeight, std::size_t destinationSize)
{
    std::uint8_t precision = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint8_t count = 0;
    if (!segment.Byte(precision) || !segment.Word(height) || !segment.Word(width)
        || !segment.Byte(count))
        return kError;
    if (count != 1 && count != 3)
        return kError;

    for (int c = 0; c < count; ++c) {
        std::uint8_t id = 0;
        std::uint8_t sampling = 0;
        std::uint8_t table = 0;
        if (!segment.Byte(id) || !segment.Byte(sampling) || !segment.Byte(table))
            return kError;
        auto& component = components_[static_cast<std::size_t>(c)];
        component.id = id;
        component.h = static_cast<std::uint8_t>(sampling >> 4);
        component.v = static_cast<std::uint8_t>(sampling & 0x0F);
        component.quantTable = table;
        if (component.h == 0 || component.v == 0 || table > 3)
            return kError;
    }

    if (count == 1) {
        // A single-component scan codes one block per MCU whatever the frame header says.
        components_[0].h = components_[0].v = 1;
        components_[1] = components_[2] = components_[0];
    }
    const auto& luma = components_[0];
    if (luma.h * luma.v > 4)
        return kError;
    int blocks = 0;
    for (auto& component : components_) {
        if (luma.h % component.h != 0 || luma.v % component.v != 0)
            return kError; // chroma factors must divide the luminance ones
        component.blocks = static_cast<std::uint8_t>(component.h * component.v);
        blocks += component.blocks;
    }
    if (count == 3 && blocks > kMaxBlocksPerMcu)
        return kError;

    // The picture must fit the stream's frame and the caller's buffer.
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(frameWidth)
        || height > static_cast<std::uint32_t>(frameHeight))
        return kError;
    const std::size_t stride = static_cast<std::size_t>(stride_);
    const std::size_t needed = (height - 1) * stride + width * 3;
    if (needed > destinationSize)
        return kError;

    imageWidth_ = width;
    imageHeight_ = height;
    componentCount_ = count;
    frameHeaderSeen_ = true;
    return kOk;
}

int MjpegDecoder::ParseHuffmanTables(SegmentReader& segment)
{
    // A segment may carry several tables; all of them must lie inside it.
    while (!segment.AtEnd()) {
        std::uint8_t classAndId = 0;
        if (!segment.Byte(classAndId))
            return kError;
        const int tableClass = classAndId >> 4;
        const int id = classAndId & 0x0F;
        if (tableClass > 1 || id > 1)
            return kError;
        const auto counts = segment.Bytes(16);
        if (counts.empty())
            return kError;
        std::size_t total = 0;
        for (auto count : counts)
            total += count;
        if (total > 256)
            return kError;
        const auto symbols = segment.Bytes(total);
        if (total != 0 && symbols.empty())
            return kError;
        huffmanTables_[static_cast<std::size_t>(id + 2 * tableClass)].Build(
            std::span<const std::uint8_t, 16>(counts.data(), 16), symbols);
    }
    return kOk;
}

int MjpegDecoder::ParseQuantisationTables(SegmentReader& segment)
{
    while (!segment.AtEnd()) {
        std::uint8_t precisionAndId = 0;
        if (!segment.Byte(precisionAndId))
            return kError;
        const int id = precisionAndId & 0x0F;
        // 16-bit tables would be misread as two 8-bit entries each.
        if ((precisionAndId >> 4) != 0 || id > 3)
            return kError;
        const auto values = segment.Bytes(64);
        if (values.empty())
            return kError;
        std::copy(values.begin(), values.end(), quantTables_[static_cast<std::size_t>(id)].begin());
    }
    return kOk;
}

int MjpegDecoder::ParseScanHeader(SegmentReader& segment)
{
    if (!frameHeaderSeen_)
        return kError;
    std::uint8_t count = 0;
    if (!segment.Byte(count) || count != componentCount_)
        return kError;
    for (int c = 0; c < count; ++c) {
        std::uint8_t selector = 0;
        std::uint8_t tables = 0;
        if (!segment.Byte(selector) || !segment.Byte(tables))
            return kError;
        const int dc = tables >> 4;
        const int ac = tables & 0x0F;
        if (dc > 1 || ac > 1)
            return kError;
        if (selector == components_[0].id) {
            lumaDcTable_ = static_cast<std::uint8_t>(dc);
            lumaAcTable_ = static_cast<std::uint8_t>(ac + 2);
        } else {
            chromaDcTable_ = static_cast<std::uint8_t>(dc);
            chromaAcTable_ = static_cast<std::uint8_t>(ac + 2);
        }
    }
    return kOk;
}

template <class Bits>
int MjpegDecoder::DecodeScan(std::span<const std::uint8_t> sample)
{
    const auto& luma = components_[0];
    const auto& cb = components_[1];
    const auto& cr = components_[2];
    // Whole-width MCUs are converted several pixels at a time on the lookup path; the
    // bit-by-bit path keeps the sample-by-sample conversion as the reference.
    colour_.Prepare(componentCount_, luma.h, luma.v, cb.h, cb.v, cr.h, cr.v, level_);
    // Own rows carry 8 spare bytes, room for the wide stores of the last pixels of a row.
    pictureStride_ = static_cast<std::size_t>(imageWidth_) * 3 + 8;
    const std::size_t needed = imageHeight_ * pictureStride_;
    if (picture_.size() < needed)
        picture_.resize(needed);
    wideIdct_ = level_ >= ostrelin::KernelLevel::Avx2;

    Bits bits(sample, scanStart_);
    // Counted in 32 bits: a 16-bit count would wrap on large frames and misplace the markers.
    std::uint32_t mcuCounter = 0;
    bool restartPending = false;
    for (std::uint32_t y = 0; y < imageHeight_; y += 8u * luma.v) {
        for (std::uint32_t x = 0; x < imageWidth_; x += 8u * luma.h) {
            if (restartPending) {
                dcPredictors_.fill(0);
                bits.Restart();
            }
            if (DecodeMcu(bits) != kOk)
                return kError;
            ++mcuCounter;
            restartPending = restartInterval_ != 0 && mcuCounter % restartInterval_ == 0;

            int block = 0;
            const int components = componentCount_ == 1 ? 1 : 3;
            for (int c = 0; c < components; ++c) {
                TransformComponent(c, block);
                block += components_[static_cast<std::size_t>(c)].blocks;
            }
            ConvertMcuToBgr(x, y);
        }
    }
    return kOk;
}

template <class Bits>
int MjpegDecoder::DecodeMcu(Bits& bits)
{
    const auto& lumaDc = huffmanTables_[lumaDcTable_];
    const auto& lumaAc = huffmanTables_[lumaAcTable_];
    const auto& chromaDc = huffmanTables_[chromaDcTable_];
    const auto& chromaAc = huffmanTables_[chromaAcTable_];
    const int components = componentCount_ == 1 ? 1 : 3;
    int block = 0;
    for (int c = 0; c < components; ++c) {
        const auto& component = components_[static_cast<std::size_t>(c)];
        const auto& quant = quantTables_[component.quantTable];
        const bool luminance = c == 0;
        for (int b = 0; b < component.blocks; ++b, ++block) {
            if (DecodeBlock(bits, luminance ? lumaDc : chromaDc, luminance ? lumaAc : chromaAc,
                    dcPredictors_[static_cast<std::size_t>(c)], quant,
                    blocks_[static_cast<std::size_t>(block)].data(),
                    blockAcRows_[static_cast<std::size_t>(block)],
                    blockAcColumns_[static_cast<std::size_t>(block)])
                != kOk)
                return kError;
        }
    }
    return bits.Overran() ? kError : kOk;
}

template <class Bits>
int MjpegDecoder::DecodeBlock(Bits& bits, const HuffmanTable& dc, const HuffmanTable& ac,
    std::int16_t& predictor, const std::array<std::uint16_t, 64>& quant, std::int32_t* block,
    std::uint8_t& acRows, std::uint8_t& acColumns)
{
    // The block arrives all zero (the transform clears what it used), so only the coefficients
    // the frame sends are written. The reader works on a copy of its own, which the compiler
    // keeps in registers: the reader itself would have its fields stored and reloaded around
    // every coefficient store.
    Bits local = bits;
    int run = 0;
    int value = 0;
    if (!local.DecodeValue(dc, run, value))
        return kError;
    // The predictor is 16 bits wide; crafted differences wrap rather than overflow.
    predictor = static_cast<std::int16_t>(predictor + value);
    block[0] = predictor * quant[0];

    int last = 0;
    for (int k = 1; k < 64; ++k) {
        if (!local.DecodeValue(ac, run, value))
            return kError;
        if (run == 0 && value == 0)
            break; // end of block
        if (k + run > 63)
            return kError; // the zeros would run past the block
        k += run;
        block[kZigzagToNatural[static_cast<std::size_t>(k)]]
            = value * quant[static_cast<std::size_t>(k)];
        last = k;
    }
    acRows = kAcRowsThrough[static_cast<std::size_t>(last)];
    acColumns = kAcColumnsThrough[static_cast<std::size_t>(last)];
    bits = local;
    return kOk;
}

void MjpegDecoder::TransformComponent(int component, int firstBlock)
{
    const auto& info = components_[static_cast<std::size_t>(component)];
    const int planeWidth = 8 * components_[0].h;
    auto& plane = planes_[static_cast<std::size_t>(component)];
    // Luminance samples are level-shifted back; chroma stays signed around 0.
    const std::int32_t offset = component == 0 ? 128 : 0;
    for (int b = 0; b < info.blocks; ++b) {
        const auto block = static_cast<std::size_t>(firstBlock + b);
        std::int16_t* out = plane.data() + (b / info.h) * 8 * planeWidth + (b % info.h) * 8;
        InverseTransformBlock(blocks_[block].data(), blockAcRows_[block], blockAcColumns_[block],
            wideIdct_, out, planeWidth, offset);
    }
}

void MjpegDecoder::ConvertMcuToBgr(std::uint32_t x, std::uint32_t y)
{
    const auto rows
        = static_cast<int>(std::min<std::uint32_t>(8u * components_[0].v, imageHeight_ - y));
    const auto columns
        = static_cast<int>(std::min<std::uint32_t>(8u * components_[0].h, imageWidth_ - x));
    // One block per chroma component with its DC coefficient only: each chroma plane holds one
    // value throughout.
    const int lumaBlocks = components_[0].blocks;
    const bool flatChroma = componentCount_ == 3 && components_[1].blocks == 1
        && components_[2].blocks == 1 && blockAcRows_[static_cast<std::size_t>(lumaBlocks)] == 0
        && blockAcRows_[static_cast<std::size_t>(lumaBlocks + 1)] == 0;
    // The picture is built bottom row first: the MCU's first row lies highest in memory.
    colour_.Convert(planes_, rows, columns,
        picture_.data() + (imageHeight_ - 1 - y) * pictureStride_ + 3 * x, pictureStride_,
        flatChroma);
}
