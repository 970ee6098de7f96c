// Formats with special rules (grey-only and black-and-white writers, read-only PSD and raw,
// metafiles) and the robustness of every reader against cut and damaged files.
#include "ForgedFiles.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;
using imagekit_test::MakeColourPicture;
using imagekit_test::MakePalettePicture;
using imagekit_test::SamePixels;

// Builds an 8-bit picture of grey steps that wrap at 256. For example, pixel (2, 1) holds 2 * 11 +
// 1 * 3 = 25. The grey-only writer must keep this picture exactly.
CxImage MakeGrey(int width, int height)
{
    CxImage grey;
    grey.Create(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.GetRow(y)[x] = std::uint8_t(x * 11 + y * 3);
    return grey;
}

TEST(OwnFormatTest, GreyAndBlackAndWhiteWritersKeepWhatTheyCanAndSaySoOtherwise)
{
    const CxImage grey = MakeGrey(13, 7);
    CxImage mono;
    // Only 0 and 255 appear: a pixel is 0 where x + y is a multiple of 3 and 255 elsewhere, so a
    // black-and-white writer has nothing to drop.
    mono.Create(13, 7, 8);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            mono.GetRow(y)[x] = (x + y) % 3 ? 255 : 0;

    const struct
    {
        ImageFormatId id;
        // The picture this format must keep with no loss and no warning.
        const CxImage* exact;
    } cases[] = {{ImageFormat::Pgx, &grey}, {ImageFormat::Wbmp, &mono}};
    for (const auto& c : cases) {
        CxImage picture = *c.exact;
        Bytes bytes;
        ASSERT_TRUE(picture.Encode(bytes, c.id)) << c.id;
        // A picture the format can hold fully must leave no warning behind.
        EXPECT_TRUE(picture.GetLastWarning().empty());
        CxImage back;
        ASSERT_TRUE(back.Decode(bytes, c.id)) << back.GetLastError();
        EXPECT_EQ(imagekit_test::MaxDifference(back, *c.exact), 0) << c.id;
        EXPECT_EQ(back.GetType(), c.id);

        // A colour picture still has to encode, but the writer must report in a warning what it
        // could not keep. The bytes of the exact round trip are overwritten here.
        CxImage colour = MakeColourPicture(13, 7);
        ASSERT_TRUE(colour.Encode(bytes, c.id));
        EXPECT_FALSE(colour.GetLastWarning().empty()) << c.id;
    }
}

// A PSD file around planar channel data; rle packs each row with PackBits literals.
Bytes MakePsd(
    int mode, int channels, int width, int height, const std::vector<Bytes>& planes, bool rle)
{
    // The fixed start of the header. Every later number is big-endian, which be16 and be32 write
    // high byte first.
    Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    auto be16 = [&](int v) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    };
    auto be32 = [&](std::uint32_t v) {
        be16(int(v >> 16));
        be16(int(v & 0xFFFF));
    };
    be16(channels);
    be32(std::uint32_t(height));
    be32(std::uint32_t(width));
    be16(8);
    be16(mode);
    be32(0); // colour mode data
    be32(4); // image resources
    // Four bytes of resource data that the reader has to skip to reach the pixels.
    b.insert(b.end(), {1, 2, 3, 4});
    be32(0); // layers
    // The compression word: 0 means the planes follow raw, one after another; 1 means PackBits
    // rows.
    be16(rle ? 1 : 0);
    if (!rle) {
        for (const auto& p : planes)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    }
    // PackBits first lists the packed length of every row of every plane: one header byte plus
    // width literals, so 4 for a 3-pixel row.
    for (std::size_t c = 0; c < planes.size(); ++c)
        for (int y = 0; y < height; ++y)
            be16(width + 1);
    for (const auto& p : planes) {
        for (int y = 0; y < height; ++y) {
            // A PackBits header n from 0 to 127 means n + 1 literal bytes follow, so width - 1
            // copies the whole row. This holds only for widths from 1 to 128.
            b.push_back(std::uint8_t(width - 1));
            b.insert(b.end(), p.begin() + y * width, p.begin() + (y + 1) * width);
        }
    }
    return b;
}

TEST(OwnFormatTest, PsdMergedPicturesReadInEveryStoredForm)
{
    // Planes of a 3 x 2 picture in row order: byte 5 is pixel (2, 1) and byte 3 is pixel (0, 1).
    const Bytes red = {10, 20, 30, 40, 50, 60}, green = {1, 2, 3, 4, 5, 6},
                blue = {9, 9, 9, 8, 8, 8}, alpha = {255, 0, 255, 0, 255, 0};
    for (bool rle : {false, true}) {
        CxImage image;
        ASSERT_TRUE(
            image.Decode(MakePsd(3, 4, 3, 2, {red, green, blue, alpha}, rle), ImageFormat::Psd))
            << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 3);
        // Pixel (2, 1) takes byte 5 of each plane: 60 from red, 6 from green and 8 from blue,
        // listed in the quad's field order.
        EXPECT_EQ(image.GetPixelColor(2, 1), (CxRgbQuad {8, 6, 60, 0}));
        ASSERT_TRUE(image.AlphaIsValid());
        // The fourth channel becomes alpha; its byte 1 is 0.
        EXPECT_EQ(image.AlphaGetPointer()[1], 0);

        // Mode 1 with one channel is a grey picture. With Unknown, the reader must find PSD from
        // the content alone.
        ASSERT_TRUE(image.Decode(MakePsd(1, 1, 3, 2, {red}, rle), ImageFormat::Unknown));
        EXPECT_EQ(image.GetType(), ImageFormat::Psd);
        EXPECT_TRUE(image.IsGrayScale());
        // Row 1, column 0 is byte 1 * 3 + 0 = 3 of the plane, which holds 40.
        EXPECT_EQ(image.GetRow(1)[0], 40);
    }
    // PSD is read-only: the capability query says so, and an Encode fails with this exact text.
    EXPECT_FALSE(CxImage::CanWrite(ImageFormat::Psd));
    EXPECT_TRUE(CxImage::CanRead(ImageFormat::Psd));
    CxImage image = MakeColourPicture(3, 2);
    Bytes out;
    EXPECT_FALSE(image.Encode(out, ImageFormat::Psd));
    EXPECT_EQ(image.GetLastError(), "Pictures cannot be written in the PSD format.");
}

TEST(OwnFormatTest, UnreadableKindsGiveClearTexts)
{
    // The EMF file is asked for as WMF, yet the error must still name EMF.
    Bytes emf(64, 0);
    emf[0] = 1;
    std::memcpy(emf.data() + 40, " EMF", 4);
    Bytes wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct
    {
        Bytes data;
        ImageFormatId id;
        const char* textPart;
    } cases[] = {
        {emf, ImageFormat::Wmf, "EMF"},
        {wmf, ImageFormat::Wmf, "metafile"},
        {Bytes(300, 7), ImageFormat::Raw, "raw"},
        {Bytes(300, 7), ImageFormat::Unknown, "Unknown"},
    };
    for (const auto& c : cases) {
        CxImage image;
        // Every case must fail, and its error must contain the given word, so a user can tell
        // which kind was refused.
        EXPECT_FALSE(image.Decode(c.data, c.id));
        EXPECT_NE(image.GetLastError().find(c.textPart), std::string::npos) << image.GetLastError();
    }
}

// Every reader gets cut and damaged copies of a file it wrote; the sanitizers watch for any
// read or write outside a buffer.
TEST(OwnFormatTest, CutAndDamagedFilesNeverCrashAReader)
{
    const ImageFormatId formats[] = {ImageFormat::Bmp, ImageFormat::Gif, ImageFormat::Jpeg,
        ImageFormat::Png, ImageFormat::Ico, ImageFormat::Tiff, ImageFormat::Tga, ImageFormat::Pcx,
        ImageFormat::Wbmp, ImageFormat::Jp2, ImageFormat::Jpc, ImageFormat::Pgx, ImageFormat::Pnm,
        ImageFormat::Ras, ImageFormat::Mng, ImageFormat::Ska};
    // A fixed seed makes the damaged copies the same on every run, so any failure can be repeated.
    std::mt19937 random(11);
    for (const ImageFormatId id : formats) {
        for (CxImage source : {MakeColourPicture(23, 17), MakePalettePicture(23, 17)}) {
            // Pixel 5 is made fully transparent, so writers that keep alpha store a real alpha
            // channel and their readers must parse it.
            source.AlphaCreate();
            source.AlphaGetPointer()[5] = 0;
            Bytes good;
            // Each listed format must encode both pictures; the ASSERT stops the test otherwise.
            ASSERT_TRUE(source.Encode(good, id)) << id;
            // This gives about 40 cut points: a 2000-byte file is cut every 50 bytes, while a file
            // under 40 bytes is cut at every length.
            const std::size_t step = std::max<std::size_t>(1, good.size() / 40);
            // Lengths start at 0, which is empty input, and stay below the full size, so every
            // copy is truncated.
            for (std::size_t length = 0; length < good.size(); length += step) {
                CxImage image;
                const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(length));
                // A cut file may still decode; only a failure must come with an error text.
                if (!image.Decode(cut, id)) {
                    EXPECT_FALSE(image.GetLastError().empty()) << id << " cut at " << length;
                }
            }
            for (int trial = 0; trial < 60; ++trial) {
                Bytes bad = good;
                // Three bytes take random values. A byte may be hit twice or keep its value, so a
                // copy can equal the original.
                for (int flips = 0; flips < 3; ++flips)
                    bad[random() % bad.size()] = std::uint8_t(random());
                CxImage image;
                // A reader that accepts damaged data must still give a positive width and no more
                // pixels than the library's limit. The product is taken in 64 bits, so it cannot
                // overflow.
                if (image.Decode(bad, id)) {
                    EXPECT_GT(image.GetWidth(), 0);
                    EXPECT_LE(
                        std::uint64_t(image.GetWidth()) * image.GetHeight(), CxImage::PixelLimit());
                }
            }
        }
    }
}

TEST(OwnFormatTest, TgaRunLengthAndOriginVariantsRead)
{
    // 2 x 2 true-colour, run-length encoded, top-left origin: a run of two red pixels, then
    // a raw packet of blue and green.
    const Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20, 0x81, 0, 0, 255,
        0x01, 255, 0, 0, 0, 255, 0};
    CxImage image;
    ASSERT_TRUE(image.Decode(tga, ImageFormat::Tga)) << image.GetLastError();
    // Row 0 holds the run of red and row 1 the raw packet, so the top-left origin puts the file's
    // first row at y = 0.
    EXPECT_EQ(image.GetPixelColor(1, 0), (CxRgbQuad {0, 0, 255, 0}));
    EXPECT_EQ(image.GetPixelColor(0, 1), (CxRgbQuad {255, 0, 0, 0}));
    EXPECT_EQ(image.GetPixelColor(1, 1), (CxRgbQuad {0, 255, 0, 0}));

    // Without a footer the content still says TGA: packets that cover every pixel and end
    // the file. A byte more, or one less, and it says nothing.
    ASSERT_TRUE(image.Decode(tga, ImageFormat::Unknown)) << image.GetLastError();
    // Detection from content alone must name TGA.
    EXPECT_EQ(image.GetType(), ImageFormat::Tga);
    Bytes longer = tga;
    longer.push_back(0);
    Bytes shorter(tga.begin(), tga.end() - 1);
    // Either neighbouring length breaks the match between the last packet and the end of the file.
    for (const Bytes* other : {&longer, &shorter})
        EXPECT_EQ(CxImage::DetectFormat(*other), ImageFormat::Unknown);
}

TEST(OwnFormatTest, MngKeepsHiddenColoursAndTellsTheFileDepth)
{
    // Colours under full transparency come back as saved.
    CxImage picture = MakeColourPicture(9, 5);
    ASSERT_TRUE(picture.AlphaCreate());
    // Every third pixel, starting with pixel 0, is fully transparent, and its colour must still
    // come back.
    for (int i = 0; i < 9 * 5; ++i)
        picture.AlphaGetPointer()[i] = i % 3 ? 255 : 0;
    Bytes mng;
    ASSERT_TRUE(picture.Encode(mng, ImageFormat::Mng));
    CxImage back;
    ASSERT_TRUE(back.Decode(mng, ImageFormat::Mng)) << back.GetLastError();
    EXPECT_TRUE(SamePixels(back, picture));
    // All 45 alpha bytes are compared one by one.
    EXPECT_EQ(std::memcmp(back.AlphaGetPointer(), picture.AlphaGetPointer(), 9 * 5), 0);

    // 16-bit RGBA and grey streams, alone and placed (which the MNG library composes).
    Bytes defi;
    imagekit_test::PutChunk(defi, "DEFI", {0, 0, 0, 0});
    const struct
    {
        int depth, colorType, bpp;
    } streams[] = {{16, 6, 64}, {16, 0, 16}, {8, 6, 32}};
    for (const auto& s : streams) {
        // Bytes of a 4-pixel row: 64 bits a pixel give 32 bytes, and 16 bits give 8.
        const std::size_t rowBytes = std::size_t(4 * s.bpp / 8);
        const Bytes png = imagekit_test::MakePng(4, 3, s.depth, s.colorType,
            [&](std::uint32_t, std::uint8_t* row) { std::memset(row, 0x80, rowBytes); });
        for (const Bytes& extra : {Bytes {}, defi}) {
            const Bytes wrapped = imagekit_test::WrapInMng(png, 4, 3, extra);
            CxImage image;
            ASSERT_TRUE(image.Decode(wrapped, ImageFormat::Mng)) << image.GetLastError();
            // The depth stored in the file must come back, for example 64 for 16-bit RGBA, not the
            // depth of the decoded picture.
            EXPECT_EQ(image.GetFileBpp(), s.bpp) << s.depth << "/" << s.colorType;
            CxImageProbe probe;
            // Probe must report the same depth without a full decode.
            ASSERT_TRUE(CxImage::Probe(wrapped, probe));
            EXPECT_EQ(probe.bpp, s.bpp);
        }
    }
}

TEST(OwnFormatTest, ThirtyTwoBitSunRastersKeepTheirAlpha)
{
    // Builds a Sun raster whose header words are written big-endian, followed by two pixels of
    // four bytes each, alpha first.
    auto raster = [](std::uint8_t alpha) {
        Bytes b = {0x59, 0xA6, 0x6A, 0x95};
        for (std::uint32_t v : {2u, 1u, 32u, 8u, 1u, 0u, 0u})
            b.insert(b.end(),
                {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                    std::uint8_t(v)});
        // The second pixel's alpha is half the first, so 200 gives 100.
        b.insert(b.end(), {alpha, 10, 20, 30, std::uint8_t(alpha / 2), 40, 50, 60});
        return b;
    };
    CxImage image;
    ASSERT_TRUE(image.Decode(raster(200), ImageFormat::Ras)) << image.GetLastError();
    // The second pixel's colour bytes 40, 50 and 60 come back in the quad's field order.
    EXPECT_EQ(image.GetPixelColor(1, 0), (CxRgbQuad {40, 50, 60, 0}));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetPointer()[0], 200);
    EXPECT_EQ(image.AlphaGetPointer()[1], 100);
    // Alpha bytes all 0 only pad the pixels.
    ASSERT_TRUE(image.Decode(raster(0), ImageFormat::Ras));
    EXPECT_FALSE(image.AlphaIsValid());
}

} // namespace

namespace {

// The fuzzing corpora (real files, files of our writers, cut files and the inputs of past
// findings) go through the sanitized build of every decoder too.
TEST(OwnFormatTest, EveryCorpusFileDecodesOrFailsCleanly)
{
    // Each corpus folder is paired with the format id it is read as first; every file is then read
    // again as Unknown.
    const std::map<std::string, ImageFormatId> folders
        = {{"bmp", 1}, {"gif", 2}, {"jpeg", 3}, {"png", 4}, {"ico", 5}, {"tiff", 6}, {"tga", 7},
            {"pcx", 8}, {"wbmp", 9}, {"jp2", 11}, {"jpc", 12}, {"pgx", 13}, {"pnm", 14},
            {"ras", 15}, {"mng", 17}, {"ska", 18}, {"raw", 19}, {"psd", 20}, {"detect", 0}};
    int files = 0, decoded = 0;
    for (const auto& [folder, id] : folders) {
        const std::filesystem::path dir = imagekit_test::Fixture("corpus/" + folder);
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const Bytes data(
                (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Each file is decoded twice: once as its folder's format and once by detection.
            for (const ImageFormatId as : {id, ImageFormat::Unknown}) {
                CxImage image;
                if (image.Decode(data, as))
                    ++decoded;
                else
                    EXPECT_FALSE(image.GetLastError().empty()) << entry.path();
                CxImageProbe probe;
                // Probe runs only to exercise its reads; its result is not checked.
                CxImage::Probe(data, probe, as);
            }
            ++files;
        }
    }
    // Guards against a corpus that has shrunk to a handful of files.
    EXPECT_GT(files, 100);
    // decoded counts both passes of each file, so this holds only when more than half of all
    // decodes succeed.
    EXPECT_GT(decoded, files); // most of them are whole pictures
}

} // namespace
