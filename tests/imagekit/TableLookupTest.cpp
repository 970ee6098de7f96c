// The table look-up at every level the processor runs, against plain indexing, over run
// lengths around its blocks.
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
    // Both halves of the table and its ends, which the wide level picks by the top bit.
    in[0] = 0;
    in[1] = 127;
    in[2] = 128;
    in[3] = 255;
    for (imagekit::SimdLevel level :
        {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide}) {
        if (level > imagekit::BestSimdLevel())
            continue;
        for (std::size_t length : {0u, 1u, 3u, 63u, 64u, 65u, 127u, 128u, 200u, 299u}) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << ", length " << length);
            // One guard byte past the run must stay as it is.
            std::vector<std::uint8_t> out(length + 1, 0xA5);
            imagekit::LookUp(in.data(), out.data(), length, table.data(), level);
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ(out[i], table[in[i]]) << i;
            EXPECT_EQ(out[length], 0xA5);

            std::vector<std::uint8_t> same(in.begin(), in.begin() + std::ptrdiff_t(length));
            imagekit::LookUp(same.data(), same.data(), length, table.data(), level);
            EXPECT_TRUE(std::equal(same.begin(), same.end(), out.begin()));
        }
    }
}

} // namespace
