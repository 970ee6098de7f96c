// Pictures read while another program changes them: one cut short and written back over
// and over under the loader never takes the process down, and a probe that needs more than
// the start of a file reads on.
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using imagekit_test::MakeColourPicture;
using imagekit_test::SamePixels;
using imagekit_test::TempFolder;

} // namespace

// A picture larger than the size from which pictures used to be mapped, cut short and
// written back by another thread all the while it is loaded, whole and as a thumbnail:
// every load gives the picture or fails with a text.
TEST(ChangingFileTest, APictureCutShortWhileItLoadsFailsOrLoadsWhole)
{
    TempFolder folder;
    const std::string path = folder.File("big.bmp");
    const CxImage original = MakeColourPicture(2100, 1500);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(CxImage(original).Encode(bytes, ImageFormat::Bmp));
    ASSERT_GT(bytes.size(), std::size_t(9) << 20);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::atomic<bool> done {false};
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        constexpr std::size_t kKept = 4096;
        while (!done.load()) {
            ASSERT_EQ(::ftruncate(fd, off_t(kKept)), 0);
            ASSERT_EQ(::pwrite(fd, bytes.data() + kKept, bytes.size() - kKept, off_t(kKept)),
                ssize_t(bytes.size() - kKept));
        }
        ::close(fd);
    });
    int loaded = 0;
    int failed = 0;
    for (int round = 0; round < 24; ++round) {
        CxImage picture;
        const bool ok = round % 2 ? picture.LoadForCell(path, ImageFormat::Bmp, 100, 80)
                                  : picture.Load(path, ImageFormat::Bmp);
        if (!ok) {
            ++failed;
            EXPECT_FALSE(picture.IsValid());
            EXPECT_FALSE(picture.GetLastError().empty());
            continue;
        }
        ++loaded;
        EXPECT_TRUE(SamePixels(picture, original)) << "round " << round;
    }
    done = true;
    writer.join();
    EXPECT_GT(loaded + failed, 0);

    // Left alone, the file loads.
    CxImage picture;
    ASSERT_TRUE(picture.Load(path, ImageFormat::Bmp)) << picture.GetLastError();
    EXPECT_TRUE(SamePixels(picture, original));
}

// A TIFF keeps its directory after its strips, beyond the start a probe reads first.
TEST(ChangingFileTest, AProbeReadsOnWhenTheStartDoesNotTell)
{
    TempFolder folder;
    const std::string path = folder.File("large.tif");
    ASSERT_TRUE(MakeColourPicture(700, 500).Save(path, ImageFormat::Tiff));
    ASSERT_GT(std::filesystem::file_size(path), std::uintmax_t(512) << 10);
    CxImageProbe probe;
    ASSERT_TRUE(CxImage::Probe(path, probe, ImageFormat::Tiff));
    EXPECT_EQ(probe.width, 700);
    EXPECT_EQ(probe.height, 500);
    EXPECT_EQ(probe.bpp, 24);
}
