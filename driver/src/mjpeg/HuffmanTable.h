// One Huffman table of a camera frame: its code counts, symbols and canonical decoding tables.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct HuffmanTable
{
    // Codes up to this many bits long are found with one look-up instead of bit by bit.
    static constexpr int kLookupBits = 10;

    std::array<std::uint8_t, 17> counts {}; // counts[l]: codes of length l, l = 1..16
    std::array<std::uint8_t, 256> symbols {};
    std::array<std::int32_t, 17> minCode {};
    std::array<std::int32_t, 17> maxCode {};
    std::array<std::int32_t, 17> valPtr {};
    // Indexed by the next kLookupBits bits: (code length << 8) | symbol, or 0 when the code is
    // longer. Filled by running the canonical search on every prefix, so both decoding paths
    // agree on every input, even tables whose counts overfill the code space.
    std::array<std::uint16_t, 1 << kLookupBits> lookup {};
    // Indexed the same way, for codes whose extra bits also lie within those bits:
    // (value << 16) | (run << 8) | bits taken, or 0.
    std::array<std::int32_t, 1 << kLookupBits> decoded {};

    // Builds the table from the 16 counts (lengths 1..16) and their symbols. The caller has
    // checked that the counts add up to symbols.size() and at most 256.
    void Build(
        std::span<const std::uint8_t, 16> lengthCounts, std::span<const std::uint8_t> values);

    // True when `code`, `length` bits long, is a code of this table; `symbol` is then its symbol.
    bool Match(int length, std::int32_t code, std::uint8_t& symbol) const
    {
        if (counts[length] == 0 || code < minCode[length] || code > maxCode[length])
            return false;
        symbol = symbols[static_cast<std::size_t>(valPtr[length] + code - minCode[length])];
        return true;
    }

    // The four example tables of ITU-T T.81 Annex K, indexed like received tables
    // (id + 2 x class): luminance DC, chrominance DC, luminance AC, chrominance AC.
    static const std::array<HuffmanTable, 4>& Defaults();
};
