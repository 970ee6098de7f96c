// The image buffer header's bytes, the buffer sizes and the library's own images.
#include "image/ImageBuffer.h"

#include "HostImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrelin {
namespace {

uint16_t U16At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    // Reads a little-endian 16-bit value: bytes 0x64, 0x00 give 100.
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint64_t U64At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    uint64_t value = 0;
    // The bytes are assembled from the highest address down, which reads a little-endian 64-bit
    // value.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

TEST(ImageBufferHeader, InitWritesTheDocumentedBytesAndLeavesTheRest)
{
    // The 0xEE fill shows which bytes InitImageHeader writes. The size is a 512-byte head, 100 ×
    // 20 grey 16-bit pixels and one 1032-byte statistics block.
    std::vector<uint8_t> buffer(512 + 100 * 20 * 2 + 1032, 0xEE);
    auto* header = reinterpret_cast<HdImageHeader*>(buffer.data());
    uint8_t* pixels = buffer.data() + 512;
    // The arguments are width 100, height 20, 1 channel, 16 bits, a 512-byte head and the pixel
    // pointer. The last two values, 7 and 1, land in bytes 11 and 32 respectively.
    ASSERT_TRUE(InitImageHeader(*header, 100, 20, 1, 16, 512, pixels, 7, 1));

    EXPECT_EQ(0, std::memcmp(buffer.data(), "VlEZ", 4));
    EXPECT_EQ(100, U16At(buffer, 4));
    EXPECT_EQ(20, U16At(buffer, 6));
    EXPECT_EQ(16, buffer[8]);
    EXPECT_EQ(1, buffer[9]);
    EXPECT_EQ(0xEE, buffer[10]) << "bayerCode is not the header function's";
    EXPECT_EQ(7, buffer[11]);
    EXPECT_EQ(512, U16At(buffer, 12));
    EXPECT_EQ(200, U16At(buffer, 14)) << "16-bit grey of width 100 has 200-byte rows";
    EXPECT_EQ(reinterpret_cast<uint64_t>(pixels), U64At(buffer, 16));
    // The statistics pointer follows the pixels: 200-byte stride × 20 rows = 4000 bytes past
    // pixels.
    EXPECT_EQ(reinterpret_cast<uint64_t>(pixels + 200 * 20), U64At(buffer, 24));
    EXPECT_EQ(1, buffer[32]);
    for (std::size_t at = 33; at < 56; ++at)
        EXPECT_EQ(0xEE, buffer[at]) << "byte " << at << " (information bytes and means) kept";
}

TEST(ImageBufferHeader, SizesOfHostBuffers)
{
    // 1920 × 3 × 8 / 8 = 5760 bytes per row.
    EXPECT_EQ(5760, ImageStride(1920, 3, 8));
    // 512 + 5760 × 1080 + 4128 = 6,225,440, since colour images carry the four-block statistics
    // area.
    EXPECT_EQ(6'225'440u, DecodedImageBufferSize(1920, 1080, 3, 8, 512));
    EXPECT_EQ(2'769'440u, DecodedImageBufferSize(1280, 720, 3, 8, 512));
    EXPECT_EQ(512u + 200 * 10 + 1032, DecodedImageBufferSize(100, 10, 1, 16, 512));
}

TEST(ImageBufferHeader, RowsWiderThanTheStrideFieldAreRefused)
{
    struct Case
    {
        int width, channels, bits;
        int64_t stride;
    } cases[] = {
        {21845, 3, 8, 65535},
        {21846, 3, 8, -1},
        {10922, 3, 16, 65532},
        {10923, 3, 16, -1},
        {-1, 1, 8, -1},
    };
    // The stride field is 16 bits wide. 21845 × 3 = 65535 fits, while 21846 × 3 = 65538 does not,
    // so ImageStride gives -1 and the header is refused. A negative width is refused the same way.
    for (const Case& c : cases) {
        EXPECT_EQ(c.stride, ImageStride(c.width, c.channels, c.bits)) << c.width;
        HdImageHeader header {};
        // Neither a 48-byte head nor a null pixel pointer is refused when the stride fits.
        EXPECT_EQ(c.stride >= 0,
            InitImageHeader(header, c.width, 1, c.channels, c.bits, 48, nullptr, 0, 0))
            << c.width;
        if (c.stride < 0) {
            EXPECT_EQ(0, header.magic[0]) << "a refused size writes nothing";
        }
    }
    // CreateImage takes bits before channels, so this is 10923 pixels of 3 channels at 16 bits.
    // That is 65538 bytes per row, which is over the field's limit, so no image is made.
    EXPECT_EQ(nullptr, CreateImage(10923, 2, 16, 3, 48, 0));
    HdImageHeader header {};
    // A height of 65536 does not fit the 16-bit height field either.
    EXPECT_FALSE(InitImageHeader(header, 10, 65536, 1, 8, 48, nullptr, 0, 0));
}

TEST(OwnedImage, CreateAndCopyPixels)
{
    // A zero width is accepted and gives a zero stride with the height kept.
    ImageHandle empty = CreateImage(0, 5, 8, 3, 48, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->Header()->stride);
    EXPECT_EQ(5, empty->Header()->height);

    test::HostImage source(3, 2, 3, 16);
    // 3 × 2 pixels × 3 channels = 18 samples.
    for (std::size_t i = 0; i < 18; ++i)
        source.set16(i, static_cast<uint16_t>(1000 + i));
    source.header()->channelMeans[0] = 11;
    source.header()->channelMeans[2] = 33;
    source.header()->bayerCode = 4;

    // The last argument becomes resolutionIndex, and a fresh image is not marked decoded.
    ImageHandle copy = CreateImage(3, 2, 16, 3, 48, 2);
    ASSERT_NE(nullptr, copy);
    HdImageHeader* header = copy->Header();
    EXPECT_EQ(18, header->stride);
    EXPECT_EQ(0, header->decodedFlag);
    EXPECT_EQ(2, header->resolutionIndex);
    // Pixel bytes, channel means and the Bayer code are all copied from the source header.
    CopyImagePixels(header, source.header());
    EXPECT_EQ(0, std::memcmp(header->pixels, source.pixels(), 2 * 3 * 2 * 3))
        << "16-bit pixels copy two bytes per sample";
    EXPECT_EQ(11, header->channelMeans[0]);
    EXPECT_EQ(33, header->channelMeans[2]);
    EXPECT_EQ(4, header->bayerCode);

    // Without a pixel area only the means and the Bayer code travel.
    HdImageHeader bare {};
    CopyImagePixels(&bare, source.header());
    EXPECT_EQ(11, bare.channelMeans[0]);
    // A null destination must be tolerated without effect.
    CopyImagePixels(nullptr, source.header());
}

} // namespace
} // namespace ostrelin
