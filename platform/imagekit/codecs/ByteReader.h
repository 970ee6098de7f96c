// Bounds-checked reading of little- and big-endian fields from a byte span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imagekit {

// Every read past the end yields 0 and clears ok(), so a parser can read a whole header
// and check once.
class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> data)
        : data_(data)
    { }

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    // Clamped at 0, so a position at or past the end reports nothing left instead of a
    // wrapped-around count.
    std::size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }

    // Seeking to exactly size() is allowed and leaves nothing to read. A position past the end
    // clears ok() and leaves the position unchanged.
    bool seek(std::size_t pos)
    {
        if (pos > data_.size())
            return ok_ = false;
        pos_ = pos;
        return true;
    }
    // Fails without moving. With 10 bytes and pos 8, skip(2) succeeds and skip(3) fails with pos
    // still 8.
    bool skip(std::size_t count)
    {
        if (count > remaining())
            return ok_ = false;
        pos_ += count;
        return true;
    }
    // On failure the span is empty and pos does not advance; le16/le32/be16/be32 turn that empty
    // span into a 0. ok_ is only ever cleared, so a later read that fits still leaves ok() false.
    std::span<const std::uint8_t> bytes(std::size_t count)
    {
        if (count > remaining()) {
            ok_ = false;
            return {};
        }
        auto out = data_.subspan(pos_, count);
        pos_ += count;
        return out;
    }
    std::uint8_t u8()
    {
        if (remaining() < 1) {
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    std::uint16_t le16()
    {
        const auto b = bytes(2);
        return b.empty() ? 0 : std::uint16_t(b[0] | (b[1] << 8));
    }
    // The top byte is widened before shifting so it cannot land in int's sign bit. Bytes 01 02 03
    // 04 give 0x04030201.
    std::uint32_t le32()
    {
        const auto b = bytes(4);
        return b.empty()
            ? 0
            : std::uint32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
    }
    std::uint16_t be16()
    {
        const auto b = bytes(2);
        return b.empty() ? 0 : std::uint16_t((b[0] << 8) | b[1]);
    }
    // The same bytes 01 02 03 04 give 0x01020304 here.
    std::uint32_t be32()
    {
        const auto b = bytes(4);
        return b.empty()
            ? 0
            : std::uint32_t((std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Appends little- and big-endian fields to a byte vector (for the encoders).
template <typename Vector>
void PutLe16(Vector& v, std::uint32_t x)
{
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
template <typename Vector>
void PutLe32(Vector& v, std::uint32_t x)
{
    // Low half first: 0x12345678 appends 78 56 34 12.
    PutLe16(v, x & 0xFFFF);
    PutLe16(v, x >> 16);
}
template <typename Vector>
void PutBe16(Vector& v, std::uint32_t x)
{
    v.push_back(std::uint8_t(x >> 8));
    v.push_back(std::uint8_t(x));
}
template <typename Vector>
void PutBe32(Vector& v, std::uint32_t x)
{
    // High half first: 0x12345678 appends 12 34 56 78.
    PutBe16(v, x >> 16);
    PutBe16(v, x & 0xFFFF);
}

} // namespace imagekit
