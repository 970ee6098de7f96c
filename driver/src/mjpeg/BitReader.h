// Readers of a scan's entropy-coded bits: the canonical bit-by-bit procedure, kept as the
// reference, and the table look-up reader that cameras get. Both stop a frame that runs out of
// bytes; the decoder is a template over them, so they are inlined into its loops.
#pragma once

#include "mjpeg/HuffmanTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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
        , lastFill_ {0, position}
        , fillBefore_ {0, position}
    { }

    [[gnu::always_inline]] bool DecodeValue(const HuffmanTable& table, int& run, int& value)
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
    // two bytes of the sample, so the restart position is found by walking the loaded bytes
    // again up to the last one any bit was taken from. The walk starts from where the fill
    // before the last began: at most 3 bytes were left unused when the last fill began, and
    // that one loaded at least 3, so the byte sought lies behind it.
    void Restart()
    {
        const std::int64_t consumedBits = loadedBytes_ * 8 - count_;
        const std::int64_t touchedBytes = (consumedBits + 7) / 8;
        const Checkpoint& from = touchedBytes >= lastFill_.loaded ? lastFill_ : fillBefore_;
        std::size_t position = from.position;
        for (std::int64_t i = from.loaded; i < touchedBytes && position < data_.size(); ++i)
            position += data_[position] == 0xFF ? 2 : 1;
        position_ = position + 2;
        buffer_ = 0;
        count_ = 0;
        padding_ = 0;
        loadedBytes_ = 0;
        lastFill_ = fillBefore_ = {0, position_};
    }

    bool Overran() const { return count_ < padding_; }

private:
    // Inlined, so that a caller's copy of the reader never has its address taken.
    [[gnu::always_inline]] void Fill()
    {
        fillBefore_ = lastFill_;
        lastFill_ = {loadedBytes_, position_};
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

    [[gnu::always_inline]] std::uint32_t Peek(int bits) const
    {
        return static_cast<std::uint32_t>(buffer_ >> (count_ - bits)) & ((1u << bits) - 1u);
    }

    // Where a fill began: the bytes loaded in this interval before it, and the sample position.
    struct Checkpoint
    {
        std::int64_t loaded;
        std::size_t position;
    };

    std::span<const std::uint8_t> data_;
    std::size_t position_;
    Checkpoint lastFill_;
    Checkpoint fillBefore_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    std::int64_t padding_ = 0;
    std::int64_t loadedBytes_ = 0;
};
