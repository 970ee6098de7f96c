// Three-table look-up over BGR rows. Where the processor has byte permutes over 128 entries
// each table sits in four registers, a 64-byte block costs two permutes and a blend per table,
// and the channel of each byte is picked by a mask that repeats every three blocks. A mirrored
// row is read 16 pixels at a time and turned round in a register before the look-up.
#include "image/PixelLookup.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ostrelin {

namespace {

void LookUpBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
    const ChannelTables& tables, bool mirror)
{
    const std::uint8_t* t0 = tables[0].data();
    const std::uint8_t* t1 = tables[1].data();
    const std::uint8_t* t2 = tables[2].data();
    if (!mirror) {
        for (std::size_t i = 0; i < 3 * pixels; i += 3) {
            const std::uint8_t a = t0[from[i]], b = t1[from[i + 1]], c = t2[from[i + 2]];
            to[i] = a;
            to[i + 1] = b;
            to[i + 2] = c;
        }
        return;
    }
    std::uint8_t* last = to + 3 * pixels;
    for (std::size_t x = 0; x < pixels; ++x, from += 3) {
        last -= 3;
        last[0] = t0[from[0]];
        last[1] = t1[from[1]];
        last[2] = t2[from[2]];
    }
}

#if defined(__x86_64__)
#define OSTRELIN_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// Bytes 0, 3, 6 ... of a block; shifted left by one or two, bytes 1, 4 ... or 2, 5 ...
constexpr std::uint64_t kEveryThird = 0x9249249249249249ull;

struct WideTables
{
    __m512i part[3][4];
    bool same = false; // the three tables are one
};

OSTRELIN_BYTE_PERMUTES inline __m512i Permute(__m512i index, const __m512i (&t)[4])
{
    // Bits 0..6 pick among 128 entries; bit 7 picks the half of the table.
    const __m512i low = _mm512_permutex2var_epi8(t[0], index, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], index, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The block's bytes through their channels' tables; `phase` is the channel of byte 0.
OSTRELIN_BYTE_PERMUTES inline __m512i LookUpBlock(
    __m512i block, const WideTables& t, unsigned phase)
{
    if (t.same)
        return Permute(block, t.part[0]);
    // Byte j belongs to channel (phase + j) % 3.
    const __mmask64 one = kEveryThird << ((4 - phase) % 3);
    const __mmask64 two = kEveryThird << ((5 - phase) % 3);
    __m512i out = Permute(block, t.part[0]);
    out = _mm512_mask_blend_epi8(one, out, Permute(block, t.part[1]));
    return _mm512_mask_blend_epi8(two, out, Permute(block, t.part[2]));
}

OSTRELIN_BYTE_PERMUTES void LookUpPermute(const std::uint8_t* from, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& tables, bool mirror)
{
    WideTables t;
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t q = 0; q < 4; ++q)
            t.part[k][q] = _mm512_loadu_si512(tables[k].data() + 64 * q);
    t.same = tables[0] == tables[1] && tables[1] == tables[2];

    if (!mirror) {
        const std::size_t bytes = 3 * pixels;
        std::size_t i = 0;
        unsigned phase = 0;
        for (; i + 64 <= bytes; i += 64, phase = (phase + 1) % 3)
            _mm512_storeu_si512(to + i, LookUpBlock(_mm512_loadu_si512(from + i), t, phase));
        if (i < bytes) {
            // The tail through masked loads and stores: nothing outside the run is touched.
            const __mmask64 mask = _bzhi_u64(~0ull, unsigned(bytes - i));
            _mm512_mask_storeu_epi8(
                to + i, mask, LookUpBlock(_mm512_maskz_loadu_epi8(mask, from + i), t, phase));
        }
        return;
    }

    // 16 pixels (48 bytes) at a time: source pixel p of the group lands at 15 - p.
    alignas(64) std::uint8_t reverse[64] {};
    for (int b = 0; b < 48; ++b)
        reverse[b] = static_cast<std::uint8_t>(3 * (15 - b / 3) + b % 3);
    const __m512i turn = _mm512_load_si512(reverse);
    constexpr __mmask64 kGroup = (1ull << 48) - 1;
    std::size_t x = 0;
    for (; x + 16 <= pixels; x += 16) {
        const __m512i group = _mm512_maskz_loadu_epi8(kGroup, from + 3 * x);
        _mm512_mask_storeu_epi8(to + 3 * (pixels - x - 16), kGroup,
            LookUpBlock(_mm512_maskz_permutexvar_epi8(kGroup, turn, group), t, 0));
    }
    if (x < pixels) {
        // The last n < 16 pixels go to the row's start; their indices are those of a full
        // group moved down by the missing pixels.
        const auto n = static_cast<unsigned>(pixels - x);
        const __mmask64 mask = _bzhi_u64(~0ull, 3 * n);
        const __m512i index
            = _mm512_sub_epi8(turn, _mm512_set1_epi8(static_cast<char>(3 * (16 - n))));
        const __m512i group = _mm512_maskz_loadu_epi8(mask, from + 3 * x);
        _mm512_mask_storeu_epi8(
            to, mask, LookUpBlock(_mm512_maskz_permutexvar_epi8(mask, index, group), t, 0));
    }
}

bool HasBytePermutes()
{
    static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
    return has;
}
#endif

} // namespace

void LookUpPixels(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
    const ChannelTables& tables, bool mirror)
{
#if defined(__x86_64__)
    if (HasBytePermutes()) {
        LookUpPermute(from, to, pixels, tables, mirror);
        return;
    }
#endif
    LookUpBytes(from, to, pixels, tables, mirror);
}

void LookUpPixelsPortable(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
    const ChannelTables& tables, bool mirror)
{
    LookUpBytes(from, to, pixels, tables, mirror);
}

} // namespace ostrelin
