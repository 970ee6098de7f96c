// The block inverse transform eight lanes at a time, for blocks whose values keep 32-bit lanes
// exact.
#pragma once

#include <cstdint>

enum class WideIdctResult
{
    Done, // the block's samples are in `out`
    RowsOnly, // the row pass is in `rowPass` (row-major); the column pass is left to the caller
    NotDone, // nothing was done; the caller transforms the block itself
};

// Needs AVX2 (the Avx2 kernel level). Same results as the row pass followed by the column pass
// computed in 64 bits, for the blocks it accepts: coefficients (natural order) within +-1024, and
// row-pass values within the bounds that keep every intermediate of the column pass inside 32 bits.
// Samples are clipped to -256..255, raised by `offset` and written as 8 rows of 8, `outStride`
// samples apart.
// Unless it returns NotDone, the coefficients are set back to 0. `coefficients` and `rowPass`
// are 32-byte aligned: unaligned 256-bit loads are split in two by the compiler's generic
// tuning, and the halves then reach the registers through the stack.
WideIdctResult IdctBlockWide(std::int32_t* coefficients, std::int32_t* rowPass, std::int16_t* out,
    int outStride, std::int32_t offset);
