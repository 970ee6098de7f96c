// The inverse transform of one 8 x 8 block of dequantised coefficients into samples, with
// the eight-lane path where the processor and the block allow it.
#pragma once

#include <cstdint>

// Transforms the block (natural order), clips each sample to -256..255, raises it by `offset`
// and writes 8 rows of 8, `outStride` samples apart. `acRows` and `acColumns` have a bit for
// each row and column that holds an AC coefficient (0: the block has its DC coefficient
// only); `wide` allows the eight-lane transform. The coefficients the block used are set
// back to 0, so the next block starts from an all-zero array.
void InverseTransformBlock(std::int32_t* coefficients, std::uint8_t acRows, std::uint8_t acColumns,
    bool wide, std::int16_t* out, int outStride, std::int32_t offset);
