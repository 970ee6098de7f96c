// The inverse transform of one 8 x 8 block of dequantised coefficients into samples.
#include "mjpeg/BlockIdct.h"

#include "mjpeg/WideIdct.h"

#include <algorithm>
#include <array>

namespace {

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
void IdctColumn(const std::int32_t* column, std::int16_t* out, int outStride, std::int32_t offset)
{
    std::int64_t x1 = LowHalf ? 0 : static_cast<std::int64_t>(column[8 * 4]) * 256;
    std::int64_t x2 = LowHalf ? 0 : column[8 * 6];
    std::int64_t x3 = column[8 * 2];
    std::int64_t x4 = column[8 * 1];
    std::int64_t x5 = LowHalf ? 0 : column[8 * 7];
    std::int64_t x6 = LowHalf ? 0 : column[8 * 5];
    std::int64_t x7 = column[8 * 3];
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        const auto value = static_cast<std::int16_t>(
            Clip((static_cast<std::int64_t>(column[0]) + 32) >> 6) + offset);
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

    out[0 * outStride] = static_cast<std::int16_t>(Clip((x7 + x1) >> 14) + offset);
    out[1 * outStride] = static_cast<std::int16_t>(Clip((x3 + x2) >> 14) + offset);
    out[2 * outStride] = static_cast<std::int16_t>(Clip((x0 + x4) >> 14) + offset);
    out[3 * outStride] = static_cast<std::int16_t>(Clip((x8 + x6) >> 14) + offset);
    out[4 * outStride] = static_cast<std::int16_t>(Clip((x8 - x6) >> 14) + offset);
    out[5 * outStride] = static_cast<std::int16_t>(Clip((x0 - x4) >> 14) + offset);
    out[6 * outStride] = static_cast<std::int16_t>(Clip((x3 - x2) >> 14) + offset);
    out[7 * outStride] = static_cast<std::int16_t>(Clip((x7 - x1) >> 14) + offset);
}

} // namespace

void InverseTransformBlock(std::int32_t* coefficients, std::uint8_t acRows, std::uint8_t acColumns,
    bool wide, std::int16_t* out, int outStride, std::int32_t offset)
{
    if (acRows == 0) {
        // What both passes give for a block with only its DC coefficient.
        const auto value = static_cast<std::int16_t>(
            Clip((static_cast<std::int64_t>(coefficients[0]) * 8 + 32) >> 6) + offset);
        for (int i = 0; i < 8; ++i)
            std::fill(out + i * outStride, out + i * outStride + 8, value);
        coefficients[0] = 0;
        return;
    }
    alignas(32) std::array<std::int32_t, 64> rowPass;
    const unsigned usedRows = acRows | 1u;
    WideIdctResult result = WideIdctResult::NotDone;
    if (wide) {
        result = IdctBlockWide(coefficients, rowPass.data(), out, outStride, offset);
        // The wide transform cleared the block in a few wide stores, cheaper than a branch per
        // row on which rows were used, which no predictor can learn.
        if (result == WideIdctResult::Done)
            return;
    }
    const bool lowColumns = (acColumns & 0xF0) == 0;
    for (int row = 0; row < 8; ++row) {
        std::int32_t* rowCoefficients = coefficients + row * 8;
        if ((usedRows >> row) & 1u) {
            if (result == WideIdctResult::NotDone) {
                if (lowColumns)
                    IdctRow<true>(rowCoefficients, rowPass.data() + row * 8);
                else
                    IdctRow<false>(rowCoefficients, rowPass.data() + row * 8);
            }
            for (int i = 0; i < 8; ++i)
                rowCoefficients[i] = 0;
        } else if (result == WideIdctResult::NotDone) {
            for (int i = 0; i < 8; ++i)
                rowPass[static_cast<std::size_t>(row * 8 + i)] = 0;
        }
    }
    if (result == WideIdctResult::NotDone && (usedRows & 0xF0) == 0) {
        for (int column = 0; column < 8; ++column)
            IdctColumn<true>(rowPass.data() + column, out + column, outStride, offset);
    } else {
        for (int column = 0; column < 8; ++column)
            IdctColumn<false>(rowPass.data() + column, out + column, outStride, offset);
    }
}
