// The table look-up's fast path against plain indexing, over run lengths around its blocks.
#include "platform/imagekit/TableLookup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(TableLookupTest, EveryLengthAndTheRunInPlace)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> table(256);
    for (auto& t : table)
        t = std::uint8_t(random());
    std::vector<std::uint8_t> in(300);
    for (auto& v : in)
        v = std::uint8_t(random());
    in[0] = 0;
    in[1] = 127;
    in[2] = 128;
    in[3] = 255;
    for (std::size_t length : {0u, 1u, 3u, 63u, 64u, 65u, 127u, 128u, 200u, 299u}) {
        SCOPED_TRACE(length);
        // One guard byte past the run must stay as it is.
        std::vector<std::uint8_t> fast(length + 1, 0xA5), portable(length + 1, 0xA5);
        imagekit::LookUp(in.data(), fast.data(), length, table.data());
        imagekit::LookUpPortable(in.data(), portable.data(), length, table.data());
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(fast[i], table[in[i]]) << i;
        EXPECT_EQ(fast, portable);
        EXPECT_EQ(fast[length], 0xA5);

        std::vector<std::uint8_t> same(in.begin(), in.begin() + std::ptrdiff_t(length));
        imagekit::LookUp(same.data(), same.data(), length, table.data());
        EXPECT_TRUE(std::equal(same.begin(), same.end(), fast.begin()));
    }
}

} // namespace
