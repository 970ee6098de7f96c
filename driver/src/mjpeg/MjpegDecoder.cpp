// Decodes one baseline MJPEG camera frame into 24-bit BGR rows, bottom row first.
#include "mjpeg/MjpegDecoder.h"

#include "mjpeg/WideIdct.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr std::int64_t W1 = 2841; // 2048 * sqrt(2) * cos(k * pi / 16)
constexpr std::int64_t W2 = 2676;
constexpr std::int64_t W3 = 2408;
constexpr std::int64_t W5 = 1609;
constexpr std::int64_t W6 = 1108;
constexpr std::int64_t W7 = 565;

// The fixed-point transform is exact for the coefficients real frames carry; it is computed in
// 64 bits so that crafted coefficients cannot overflow it (they only give a wrong picture).
// With LowHalf the caller knows values 4 to 7 are 0; the same formulas then fold to fewer
// operations with identical results.
template <bool LowHalf>
void IdctRow(const std::int32_t* row, std::int32_t* out)
{
    std::int64_t x1 = LowHalf ? 0 : static_cast<std::int64_t>(row[4]) * 2048;
    std::int64_t x2 = LowHalf ? 0 : row[6];
    std::int64_t x3 = row[2];
    std::int64_t x4 = row[1];
    std::int64_t x5 = LowHalf ? 0 : row[7];
    std::int64_t x6 = LowHalf ? 0 : row[5];
    std::int64_t x7 = row[3];
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        const auto dc = static_cast<std::int32_t>(static_cast<std::int64_t>(row[0]) * 8);
        std::fill(out, out + 8, dc);
        return;
    }
    std::int64_t x0 = static_cast<std::int64_t>(row[0]) * 2048 + 128;

    std::int64_t x8 = W7 * (x4 + x5);
    x4 = x8 + (W1 - W7) * x4;
    x5 = x8 - (W1 + W7) * x5;
    x8 = W3 * (x6 + x7);
    x6 = x8 - (W3 - W5) * x6;
    x7 = x8 - (W3 + W5) * x7;

    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2);
    x2 = x1 - (W2 + W6) * x2;
    x3 = x1 + (W2 - W6) * x3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;

    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;

    out[0] = static_cast<std::int32_t>((x7 + x1) >> 8);
    out[1] = static_cast<std::int32_t>((x3 + x2) >> 8);
    out[2] = static_cast<std::int32_t>((x0 + x4) >> 8);
    out[3] = static_cast<std::int32_t>((x8 + x6) >> 8);
    out[4] = static_cast<std::int32_t>((x8 - x6) >> 8);
    out[5] = static_cast<std::int32_t>((x0 - x4) >> 8);
    out[6] = static_cast<std::int32_t>((x3 - x2) >> 8);
    out[7] = static_cast<std::int32_t>((x7 - x1) >> 8);
}

// Same as a look-up in a table holding i clamped to -256..255 for i = -512..511, but safe for
// any index a crafted frame can produce.
inline std::int32_t Clip(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -256, 255));
}

// Column pass of the transform on block column `column`, written to a plane column `out` whose
// rows lie `outStride` samples apart, each sample raised by `offset`.
template <bool LowHalf>
void IdctColumn(const std::int32_t* column, std::int32_t* out, int outStride, std::int32_t offset)
{
    std::int64_t x1 = LowHalf ? 0 : static_cast<std::int64_t>(column[8 * 4]) * 256;
    std::int64_t x2 = LowHalf ? 0 : column[8 * 6];
    std::int64_t x3 = column[8 * 2];
    std::int64_t x4 = column[8 * 1];
    std::int64_t x5 = LowHalf ? 0 : column[8 * 7];
    std::int64_t x6 = LowHalf ? 0 : column[8 * 5];
    std::int64_t x7 = column[8 * 3];
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        const std::int32_t value = Clip((static_cast<std::int64_t>(column[0]) + 32) >> 6) + offset;
        for (int i = 0; i < 8; ++i)
            out[i * outStride] = value;
        return;
    }
    std::int64_t x0 = static_cast<std::int64_t>(column[0]) * 256 + 8192;

    std::int64_t x8 = W7 * (x4 + x5) + 4;
    x4 = (x8 + (W1 - W7) * x4) >> 3;
    x5 = (x8 - (W1 + W7) * x5) >> 3;
    x8 = W3 * (x6 + x7) + 4;
    x6 = (x8 - (W3 - W5) * x6) >> 3;
    x7 = (x8 - (W3 + W5) * x7) >> 3;

    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2) + 4;
    x2 = (x1 - (W2 + W6) * x2) >> 3;
    x3 = (x1 + (W2 - W6) * x3) >> 3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;

    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;

    out[0 * outStride] = Clip((x7 + x1) >> 14) + offset;
    out[1 * outStride] = Clip((x3 + x2) >> 14) + offset;
    out[2 * outStride] = Clip((x0 + x4) >> 14) + offset;
    out[3 * outStride] = Clip((x8 + x6) >> 14) + offset;
    out[4 * outStride] = Clip((x8 - x6) >> 14) + offset;
    out[5 * outStride] = Clip((x0 - x4) >> 14) + offset;
    out[6 * outStride] = Clip((x3 - x2) >> 14) + offset;
    out[7 * outStride] = Clip((x7 - x1) >> 14) + offset;
}

inline std::uint8_t ClampByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// T.81 EXTEND: an s-bit magnitude whose top bit is 0 stands for a negative value.
inline int Extend(std::uint32_t bits, int size)
{
    const auto value = static_cast<int>(bits);
    return value < (1 << (size - 1)) ? value - ((1 << size) - 1) : value;
}

// Reads entropy-coded bits one byte at a time and finds codes one bit at a time, exactly as
// the canonical decoding procedure is written.
class BitByBitReader
{
public:
    BitByBitReader(std::span<const std::uint8_t> data, std::size_t position)
        : data_(data)
        , position_(position)
    { }

    // ReadScanByte: a 0xFF data byte is followed by a stuffed byte, which is skipped.
    bool ReadScanByte()
    {
        if (position_ >= data_.size())
            return false;
        byte_ = data_[position_++];
        if (byte_ == 0xFF)
            ++position_;
        bitsLeft_ = 8;
        return true;
    }

    bool ReadBits(int count, std::uint32_t& bits)
    {
        bits = 0;
        for (int i = 0; i < count; ++i) {
            if (bitsLeft_ == 0 && !ReadScanByte())
                return false;
            --bitsLeft_;
            bits = (bits << 1) | ((byte_ >> bitsLeft_) & 1u);
        }
        return true;
    }

    // DecodeHuffmanValue: the symbol's run of zeros and its extended value.
    bool DecodeValue(const HuffmanTable& table, int& run, int& value)
    {
        std::uint32_t code = 0;
        std::uint8_t symbol = 0;
        bool found = false;
        for (int length = 1; length <= 16 && !found; ++length) {
            std::uint32_t bit = 0;
            if (!ReadBits(1, bit))
                return false;
            code = (code << 1) | bit;
            found = table.Match(length, static_cast<std::int32_t>(code), symbol);
        }
        if (!found)
            return false;
        return FinishValue(symbol, run, value);
    }

    // The bits left in the current byte are padding before the restart marker.
    void Restart()
    {
        bitsLeft_ = 0;
        position_ += 2;
    }

    bool Overran() const { return false; }

private:
    bool FinishValue(std::uint8_t symbol, int& run, int& value)
    {
        run = symbol >> 4;
        const int size = symbol & 0x0F;
        value = 0;
        if (size == 0)
            return true;
        std::uint32_t bits = 0;
        if (!ReadBits(size, bits))
            return false;
        value = Extend(bits, size);
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_;
    std::uint32_t byte_ = 0;
    int bitsLeft_ = 0;
};

// Keeps up to 64 bits ahead and finds most codes with one table look-up. Past the end of the
// sample it feeds zero bits and counts them; a frame that consumed any of them is refused, so
// the result is that of the bit-by-bit reader, which stops at the last byte.
class LookupReader
{
public:
    LookupReader(std::span<const std::uint8_t> data, std::size_t position)
        : data_(data)
        , position_(position)
        , intervalStart_(position)
    { }

    bool DecodeValue(const HuffmanTable& table, int& run, int& value)
    {
        if (count_ < 32)
            Fill();
        const std::int32_t known = table.decoded[Peek(HuffmanTable::kLookupBits)];
        if (known != 0) {
            count_ -= known & 0xFF;
            run = (known >> 8) & 0xFF;
            value = known >> 16;
            return true;
        }
        const std::uint32_t entry = table.lookup[Peek(HuffmanTable::kLookupBits)];
        std::uint8_t symbol = 0;
        if (entry != 0) {
            count_ -= static_cast<int>(entry >> 8);
            symbol = static_cast<std::uint8_t>(entry);
        } else {
            int length = HuffmanTable::kLookupBits + 1;
            while (!table.Match(length, static_cast<std::int32_t>(Peek(length)), symbol)) {
                if (++length > 16)
                    return false;
            }
            count_ -= length;
        }
        run = symbol >> 4;
        const int size = symbol & 0x0F;
        value = 0;
        if (size != 0) {
            value = Extend(Peek(size), size);
            count_ -= size;
        }
        return true;
    }

    // The reader has run ahead of the byte whose bits it is using, and a 0xFF byte stands for
    // two bytes of the sample, so the restart position is found by walking this interval's
    // bytes again up to the last one any bit was taken from.
    void Restart()
    {
        const std::int64_t consumedBits = loadedBytes_ * 8 - count_;
        const std::int64_t touchedBytes = (consumedBits + 7) / 8;
        std::size_t position = intervalStart_;
        for (std::int64_t i = 0; i < touchedBytes && position < data_.size(); ++i)
            position += data_[position] == 0xFF ? 2 : 1;
        position_ = position + 2;
        intervalStart_ = position_;
        buffer_ = 0;
        count_ = 0;
        padding_ = 0;
        loadedBytes_ = 0;
    }

    bool Overran() const { return count_ < padding_; }

private:
    void Fill()
    {
        // Eight bytes at once when none of them is 0xFF (so none is followed by a stuffed byte).
        if (data_.size() - std::min(position_, data_.size()) >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data_.data() + position_, 8);
            word = __builtin_bswap64(word);
            const std::uint64_t inverted = ~word;
            if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
                const int bytes = (64 - count_) / 8;
                const int bits = bytes * 8;
                buffer_ = bits == 64 ? word : (buffer_ << bits) | (word >> (64 - bits));
                position_ += static_cast<std::size_t>(bytes);
                count_ += bits;
                loadedBytes_ += bytes;
                return;
            }
        }
        while (count_ <= 56) {
            std::uint64_t byte = 0;
            if (position_ < data_.size()) {
                byte = data_[position_];
                position_ += byte == 0xFF ? 2 : 1;
            } else {
                padding_ += 8;
            }
            buffer_ = (buffer_ << 8) | byte;
            count_ += 8;
            ++loadedBytes_;
        }
    }

    std::uint32_t Peek(int bits) const
    {
        return static_cast<std::uint32_t>(buffer_ >> (count_ - bits)) & ((1u << bits) - 1u);
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_;
    std::size_t intervalStart_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    std::int64_t padding_ = 0;
    std::int64_t loadedBytes_ = 0;
};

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

MjpegDecoder::MjpegDecoder(HuffmanPath path)
    : path_(path)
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
    const int planeWidth = 8 * luma.h;
    for (int i = 0; i < 8 * luma.v; ++i) {
        cbRowOf_[static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(i / (luma.v / components_[1].v));
        crRowOf_[static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(i / (luma.v / components_[2].v));
    }
    for (int j = 0; j < planeWidth; ++j) {
        cbColumnOf_[static_cast<std::size_t>(j)]
            = static_cast<std::uint8_t>(j / (luma.h / components_[1].h));
        crColumnOf_[static_cast<std::size_t>(j)]
            = static_cast<std::uint8_t>(j / (luma.h / components_[2].h));
    }
    // Own rows carry 8 spare bytes, room for the wide stores of the last pixels of a row.
    pictureStride_ = static_cast<std::size_t>(imageWidth_) * 3 + 8;
    const std::size_t needed = imageHeight_ * pictureStride_;
    if (picture_.size() < needed)
        picture_.resize(needed);
    wideIdct_ = path_ == HuffmanPath::Lookup && WideIdctAvailable();
#if defined(__SSE2__)
    const auto& cb = components_[1];
    const auto& cr = components_[2];
    const int ratio = luma.h / cb.h;
    wideConversion_ = path_ == HuffmanPath::Lookup
        && (componentCount_ == 1 || (cb.h == cr.h && cb.v == cr.v && (ratio == 1 || ratio == 2)));
#endif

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
    // the frame sends are written.
    int run = 0;
    int value = 0;
    if (!bits.DecodeValue(dc, run, value))
        return kError;
    // The predictor is 16 bits wide; crafted differences wrap rather than overflow.
    predictor = static_cast<std::int16_t>(predictor + value);
    block[0] = predictor * quant[0];

    int last = 0;
    for (int k = 1; k < 64; ++k) {
        if (!bits.DecodeValue(ac, run, value))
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
        auto& block = blocks_[static_cast<std::size_t>(firstBlock + b)];
        const std::uint8_t acRows = blockAcRows_[static_cast<std::size_t>(firstBlock + b)];
        std::int32_t* out = plane.data() + (b / info.h) * 8 * planeWidth + (b % info.h) * 8;
        if (acRows == 0) {
            // What both passes give for a block with only its DC coefficient.
            const std::int32_t value
                = Clip((static_cast<std::int64_t>(block[0]) * 8 + 32) >> 6) + offset;
            for (int i = 0; i < 8; ++i)
                std::fill(out + i * planeWidth, out + i * planeWidth + 8, value);
            block[0] = 0;
            continue;
        }
        std::array<std::int32_t, 64> rowPass;
        const unsigned usedRows = acRows | 1u;
        WideIdctResult wide = WideIdctResult::NotDone;
        if (wideIdct_)
            wide = IdctBlockWide(block.data(), rowPass.data(), out, planeWidth, offset);
        const bool lowColumns
            = (blockAcColumns_[static_cast<std::size_t>(firstBlock + b)] & 0xF0) == 0;
        for (int row = 0; row < 8; ++row) {
            std::int32_t* coefficients = block.data() + row * 8;
            if ((usedRows >> row) & 1u) {
                if (wide == WideIdctResult::NotDone) {
                    if (lowColumns)
                        IdctRow<true>(coefficients, rowPass.data() + row * 8);
                    else
                        IdctRow<false>(coefficients, rowPass.data() + row * 8);
                }
                for (int i = 0; i < 8; ++i)
                    coefficients[i] = 0;
            } else if (wide == WideIdctResult::NotDone) {
                for (int i = 0; i < 8; ++i)
                    rowPass[static_cast<std::size_t>(row * 8 + i)] = 0;
            }
        }
        if (wide == WideIdctResult::Done)
            continue;
        if (wide == WideIdctResult::NotDone && (usedRows & 0xF0) == 0) {
            for (int column = 0; column < 8; ++column)
                IdctColumn<true>(rowPass.data() + column, out + column, planeWidth, offset);
        } else {
            for (int column = 0; column < 8; ++column)
                IdctColumn<false>(rowPass.data() + column, out + column, planeWidth, offset);
        }
    }
}

namespace {

// 256 x Y is a multiple of 256, so (256 Y + t) >> 8 = Y + (t >> 8) exactly: each chroma sample's
// three terms are worked out once and shared by the luminance samples it covers.
struct ChromaTerms
{
    std::int32_t blue;
    std::int32_t green;
    std::int32_t red;
};

inline ChromaTerms TermsOf(std::int32_t cb, std::int32_t cr)
{
    // The system's own 8-bit fixed-point coefficients, not the usual JFIF ones.
    return {(411 * cb - 29 * cr) >> 8, (-159 * cb - 220 * cr) >> 8, (367 * cr + 18 * cb) >> 8};
}

inline void PutPixel(std::uint8_t* out, std::int32_t luminance, const ChromaTerms& terms)
{
    out[0] = ClampByte(luminance + terms.blue);
    out[1] = ClampByte(luminance + terms.green);
    out[2] = ClampByte(luminance + terms.red);
}

// One row of an MCU whose chroma samples each cover `HRatio` luminance columns.
template <int HRatio>
void ConvertRow(const std::int32_t* luma, const std::int32_t* cbRow, const std::int32_t* crRow,
    std::uint8_t* out, int columns)
{
    int j = 0;
    for (int k = 0; j + HRatio <= columns; ++k) {
        const ChromaTerms terms = TermsOf(cbRow[k], crRow[k]);
        for (int t = 0; t < HRatio; ++t, ++j)
            PutPixel(out + 3 * j, luma[j], terms);
    }
    if (j < columns) {
        const ChromaTerms terms = TermsOf(cbRow[j / HRatio], crRow[j / HRatio]);
        for (; j < columns; ++j)
            PutPixel(out + 3 * j, luma[j], terms);
    }
}

} // namespace

void MjpegDecoder::ConvertMcuToBgr(std::uint32_t x, std::uint32_t y)
{
    const int planeWidth = 8 * components_[0].h;
    const auto rows
        = static_cast<int>(std::min<std::uint32_t>(8u * components_[0].v, imageHeight_ - y));
    const auto columns
        = static_cast<int>(std::min<std::uint32_t>(8u * components_[0].h, imageWidth_ - x));
    const std::size_t stride = pictureStride_;
    const int cbRatio = components_[0].h / components_[1].h;
    const int crRatio = components_[0].h / components_[2].h;

#if defined(__SSE2__)
    if (wideConversion_ && columns == planeWidth) {
        ConvertMcuWide(x, y, rows);
        return;
    }
#endif
    for (int i = 0; i < rows; ++i) {
        std::uint8_t* out = picture_.data()
            + (imageHeight_ - 1 - (y + static_cast<std::uint32_t>(i))) * stride + 3 * x;
        const std::int32_t* luma = planes_[0].data() + i * planeWidth;
        if (componentCount_ == 1) {
            for (int j = 0; j < columns; ++j) {
                const std::uint8_t grey = ClampByte(luma[j]);
                out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = grey;
            }
            continue;
        }
        const std::int32_t* cbRow
            = planes_[1].data() + cbRowOf_[static_cast<std::size_t>(i)] * planeWidth;
        const std::int32_t* crRow
            = planes_[2].data() + crRowOf_[static_cast<std::size_t>(i)] * planeWidth;
        if (cbRatio == crRatio && cbRatio == 1) {
            ConvertRow<1>(luma, cbRow, crRow, out, columns);
        } else if (cbRatio == crRatio && cbRatio == 2) {
            ConvertRow<2>(luma, cbRow, crRow, out, columns);
        } else {
            for (int j = 0; j < columns; ++j) {
                PutPixel(out + 3 * j, luma[j],
                    TermsOf(cbRow[cbColumnOf_[static_cast<std::size_t>(j)]],
                        crRow[crColumnOf_[static_cast<std::size_t>(j)]]));
            }
        }
    }
}

#if defined(__SSE2__)

namespace {

__m128i LoadSamples(const std::int32_t* samples)
{
    return _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 4)));
}

// Multiplies each (cb, cr) pair by (cbFactor, crFactor) and adds, exactly as TermsOf does.
__m128i Terms(__m128i pairsLow, __m128i pairsHigh, std::int16_t cbFactor, std::int16_t crFactor)
{
    const __m128i factors = _mm_set1_epi32(
        static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(crFactor)) << 16
            | static_cast<std::uint16_t>(cbFactor)));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(pairsLow, factors), 8),
        _mm_srai_epi32(_mm_madd_epi16(pairsHigh, factors), 8));
}

// Four BGR0 pixels to 12 bytes at `out`; writes 2 more bytes behind them.
void StorePixels(std::uint8_t* out, __m128i pixels)
{
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pixels));
    const auto high
        = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pixels, pixels)));
    const std::uint64_t first = (low & 0xFFFFFFu) | ((low >> 8) & 0xFFFFFF000000u);
    const std::uint64_t second = (high & 0xFFFFFFu) | ((high >> 8) & 0xFFFFFF000000u);
    std::memcpy(out, &first, 8);
    std::memcpy(out + 6, &second, 8);
}

// Eight pixels from luminance and chroma terms (16-bit lanes); packing with unsigned saturation
// is the clamp to 0..255.
void StoreEight(std::uint8_t* out, __m128i luminance, __m128i blue, __m128i green, __m128i red)
{
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(luminance, blue), blue);
    const __m128i g = _mm_packus_epi16(_mm_add_epi16(luminance, green), green);
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(luminance, red), red);
    const __m128i bg = _mm_unpacklo_epi8(b, g);
    const __m128i r0 = _mm_unpacklo_epi8(r, _mm_setzero_si128());
    StorePixels(out, _mm_unpacklo_epi16(bg, r0));
    StorePixels(out + 12, _mm_unpackhi_epi16(bg, r0));
}

template <int HRatio>
__m128i TermsForEight(const std::int16_t* terms, int column)
{
    if constexpr (HRatio == 1) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + column));
    } else {
        const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(terms + column / 2));
        return _mm_unpacklo_epi16(half, half);
    }
}

template <int HRatio>
void ConvertRowWide(const std::int32_t* luma, const std::int16_t* blue, const std::int16_t* green,
    const std::int16_t* red, std::uint8_t* out, int columns)
{
    for (int j = 0; j < columns; j += 8) {
        StoreEight(out + 3 * j, LoadSamples(luma + j), TermsForEight<HRatio>(blue, j),
            TermsForEight<HRatio>(green, j), TermsForEight<HRatio>(red, j));
    }
}

} // namespace

// A whole-width MCU eight pixels at a time; the same numbers as the sample-by-sample conversion.
void MjpegDecoder::ConvertMcuWide(std::uint32_t x, std::uint32_t y, int rows)
{
    const int planeWidth = 8 * components_[0].h;
    const auto stride = pictureStride_;
    auto rowOut = [&](int i) {
        return picture_.data() + (imageHeight_ - 1 - (y + static_cast<std::uint32_t>(i))) * stride
            + 3 * static_cast<std::size_t>(x);
    };

    if (componentCount_ == 1) {
        const __m128i zero = _mm_setzero_si128();
        for (int i = 0; i < rows; ++i) {
            const std::int32_t* luma = planes_[0].data() + i * planeWidth;
            for (int j = 0; j < planeWidth; j += 8)
                StoreEight(rowOut(i) + 3 * j, LoadSamples(luma + j), zero, zero, zero);
        }
        return;
    }

    // Terms of every chroma sample once, in the planes' layout.
    const int chromaRows = 8 * components_[1].v;
    const int chromaColumns = 8 * components_[1].h;
    for (int i = 0; i < chromaRows; ++i) {
        for (int j = 0; j < chromaColumns; j += 8) {
            const int at = i * planeWidth + j;
            const __m128i cb = LoadSamples(planes_[1].data() + at);
            const __m128i cr = LoadSamples(planes_[2].data() + at);
            const __m128i low = _mm_unpacklo_epi16(cb, cr);
            const __m128i high = _mm_unpackhi_epi16(cb, cr);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(blueTerms_.data() + at), Terms(low, high, 411, -29));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(greenTerms_.data() + at), Terms(low, high, -159, -220));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(redTerms_.data() + at), Terms(low, high, 18, 367));
        }
    }
    const bool halfWidth = components_[1].h != components_[0].h;
    for (int i = 0; i < rows; ++i) {
        const std::int32_t* luma = planes_[0].data() + i * planeWidth;
        const int chromaRow = cbRowOf_[static_cast<std::size_t>(i)] * planeWidth;
        if (halfWidth) {
            ConvertRowWide<2>(luma, blueTerms_.data() + chromaRow, greenTerms_.data() + chromaRow,
                redTerms_.data() + chromaRow, rowOut(i), planeWidth);
        } else {
            ConvertRowWide<1>(luma, blueTerms_.data() + chromaRow, greenTerms_.data() + chromaRow,
                redTerms_.data() + chromaRow, rowOut(i), planeWidth);
        }
    }
}

#endif
