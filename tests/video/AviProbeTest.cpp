// The AVI header probe on real files (the camera manager's writer and ffmpeg's muxer), a
// small hand-built header and its damaged variants, truncations at every length, and files
// that are not AVIs at all.
#include "platform/video/AviProbe.h"

#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/imagekit/CxImage.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace video {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file into memory as raw bytes. A file that cannot be opened gives an empty
// vector, because the stream iterator starts at its end.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes `data` over `path`, replacing whatever was there. The stream is a temporary, so the file
// is flushed and closed before the call returns, and the next probe sees every byte.
void WriteAll(const fs::path& path, const Bytes& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Little-endian RIFF pieces for hand-built files.
void Tag(Bytes& out, const char* tag)
{
    // Appends exactly four characters, so a tag with embedded zero bytes, such as the audio
    // handler below, is copied whole.
    out.insert(out.end(), tag, tag + 4);
}
// Appends `v` low byte first, as RIFF stores numbers: 0x01020304 becomes 04 03 02 01.
void U32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
// A chunk is its id, the body's length, the body, and a zero pad byte when the length is odd, so
// the next chunk starts on an even offset. The size field leaves the pad out: a 99-byte body makes
// 8 + 99 + 1 = 108 bytes with 99 in the size.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes out;
    Tag(out, id);
    U32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
    return out;
}
// The LIST chunk's size counts its four-byte list type as well as the body.
Bytes List(const char* type, const Bytes& body)
{
    Bytes inner;
    Tag(inner, type);
    inner.insert(inner.end(), body.begin(), body.end());
    return Chunk("LIST", inner);
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Fourteen fields in the AVI main header's order, 56 bytes. Microseconds per frame come first
// (40000, i.e. 25 frames a second), the frame count fifth, one stream seventh, and width and
// height ninth and tenth.
Bytes MainHeader(std::uint32_t width, std::uint32_t height, std::uint32_t frames)
{
    Bytes b;
    for (std::uint32_t v :
        {40000u, 0u, 0u, 0x10u, frames, 0u, 1u, 0u, width, height, 0u, 0u, 0u, 0u})
        U32(b, v);
    return b;
}

// Type and handler tags, then twelve fields in the AVI stream header's order, 56 bytes in all.
// Scale 1 and rate 25 give 25 frames a second, and the stream length is the seventh field.
Bytes StreamHeader(const char* type, const char* handler, std::uint32_t length)
{
    Bytes b;
    Tag(b, type);
    Tag(b, handler);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, 25u, 0u, length, 0u, 0u, 0u, 0u, 0u})
        U32(b, v);
    return b;
}

// A 40-byte bitmap info header: its own size, width, height (negative for top-down rows), one
// plane and 24 bits per pixel as two-byte fields, then six zero fields.
Bytes BitmapFormat(std::int32_t width, std::int32_t height)
{
    Bytes b;
    U32(b, 40);
    U32(b, std::uint32_t(width));
    U32(b, std::uint32_t(height));
    b.push_back(1);
    b.push_back(0);
    b.push_back(24);
    b.push_back(0);
    for (int i = 0; i < 6; ++i)
        U32(b, 0);
    return b;
}

// With `declared` zero the RIFF size is the true one, the body plus the four bytes of "AVI "; any
// other value forges it.
Bytes Riff(const Bytes& body, std::uint32_t declared = 0)
{
    Bytes out;
    Tag(out, "RIFF");
    U32(out, declared ? declared : std::uint32_t(body.size() + 4));
    Tag(out, "AVI ");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One 'vids' stream of 32 x 24, two frames of movi data after the header.
Bytes SmallAvi(const Bytes& mainHeader = MainHeader(32, 24, 2))
{
    const Bytes streams = List("strl",
        Cat({Chunk("strh", StreamHeader("vids", "DIB ", 2)), Chunk("strf", BitmapFormat(32, 24))}));
    // In this layout the header list starts at offset 12, with its size at 16 and its contents at
    // 24; each movi frame is 32 * 24 * 3 = 2304 bytes.
    const Bytes header = List("hdrl", Cat({Chunk("avih", mainHeader), streams}));
    const Bytes movi = List(
        "movi", Cat({Chunk("00db", Bytes(32 * 24 * 3, 7)), Chunk("00db", Bytes(32 * 24 * 3, 9))}));
    return Riff(Cat({header, movi}));
}

// For each of the camera manager's codecs, writes five 64 x 48 frames at 25 frames a second and
// checks the header read back, where 1000000 / 25 gives the 40000 microseconds per frame.
TEST(AviProbe, ReadsTheCameraManagersOwnFiles)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    for (const std::int32_t codec : {FOURCC_DIB, FOURCC_MJPG}) {
        CxImage frame;
        ASSERT_TRUE(frame.Create(64, 48, 24));
        AviWriter writer;
        ASSERT_TRUE(writer.Open(folder, 64, 48, 25.0, codec));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer.AddFrame(frame));
        // The name comes from the callback; the codec number in it keeps the loop's two files
        // apart.
        const auto path = writer.Finish([&](int i) {
            return folder / ("cam" + std::to_string(codec) + "_" + std::to_string(i) + ".avi");
        });
        ASSERT_TRUE(path);
        const AviProbeResult probe = ProbeAviFile(path->string());
        ASSERT_EQ(probe.status, AviProbeStatus::Ok) << codec;
        EXPECT_EQ(probe.info.width, 64);
        EXPECT_EQ(probe.info.height, 48);
        EXPECT_EQ(probe.info.frameCount, 5u);
        EXPECT_EQ(probe.info.microSecPerFrame, 40000u);
        EXPECT_EQ(std::int32_t(probe.info.handler), codec);
        // Frame data follows the header, so the header is shorter than the file.
        EXPECT_LT(probe.headerBytes, fs::file_size(*path));
    }
}

TEST(AviProbe, ReadsAFileOfFfmpegsMuxer)
{
    // OpenCV hands the writing to ffmpeg's AVI muxer, whose header carries an OpenDML
    // index and JUNK padding that the camera manager's files do not have.
    QTemporaryDir dir;
    const std::string path = (fs::path(dir.path().toStdString()) / "ffmpeg.avi").string();
    {
        // The writer lives in its own block so that it is released, and the file finished, before
        // the file is read.
        cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
            10.0, cv::Size(80, 60));
        ASSERT_TRUE(writer.isOpened());
        const cv::Mat frame(60, 80, CV_8UC3, cv::Scalar(30, 120, 200));
        for (int i = 0; i < 4; ++i)
            writer.write(frame);
    }
    const Bytes data = ReadAll(path);
    ASSERT_GT(data.size(), 16u);
    // Checking the form type at offset 8 first means a failure below points at the probe, not at a
    // writer that produced something other than an AVI.
    ASSERT_EQ(std::memcmp(data.data() + 8, "AVI ", 4), 0);
    const AviProbeResult probe = ProbeAviFile(path);
    ASSERT_EQ(probe.status, AviProbeStatus::Ok);
    EXPECT_EQ(probe.info.width, 80);
    EXPECT_EQ(probe.info.height, 60);
    EXPECT_EQ(probe.info.handler, MakeFourCc('M', 'J', 'P', 'G'));
    EXPECT_EQ(probe.info.frameCount, 4u);
}

TEST(AviProbe, HandBuiltHeaderAndItsDamage)
{
    const Bytes good = SmallAvi();
    const AviProbeResult ok = ProbeAvi(good);
    ASSERT_EQ(ok.status, AviProbeStatus::Ok);
    EXPECT_EQ(ok.info.width, 32);
    EXPECT_EQ(ok.info.height, 24);
    EXPECT_EQ(ok.info.bitCount, 24);

    // A main header of 0 x 0 takes the size from the video format; a top-down (negative)
    // height counts by its size.
    const Bytes fromFormat = Riff(List("hdrl",
        Cat({Chunk("avih", MainHeader(0, 0, 1)),
            List("strl",
                Cat({Chunk("strh", StreamHeader("vids", "DIB ", 1)),
                    Chunk("strf", BitmapFormat(20, -10))}))})));
    const AviProbeResult sized = ProbeAvi(fromFormat);
    EXPECT_EQ(sized.status, AviProbeStatus::Ok);
    EXPECT_EQ(sized.info.width, 20);
    EXPECT_EQ(sized.info.height, 10);

    // Padding before the header is skipped; the RIFF's own size is never trusted.
    Bytes padded = good;
    const Bytes junk = Chunk("JUNK", Bytes(99, 0));
    // Offset 12 is just past "RIFF", its size and "AVI ", so the 108-byte JUNK chunk sits before
    // the header list, and the RIFF size, left as it was, falls 108 bytes short.
    padded.insert(padded.begin() + 12, junk.begin(), junk.end());
    EXPECT_EQ(ProbeAvi(padded).status, AviProbeStatus::Ok);
    Bytes overstated = good;
    // All four size bytes 0xFF: the RIFF claims 0xFFFFFFFF bytes, far more than the file holds.
    overstated[4] = overstated[5] = overstated[6] = overstated[7] = 0xFF;
    EXPECT_EQ(ProbeAvi(overstated).status, AviProbeStatus::Ok);

    // Three bytes that start like "RIFF" are Truncated while an empty input is NotAvi. A 0 x 0
    // main header with no format to take the size from is BadHeader, and so is a 20-byte main
    // header, shorter than the 56 the hand-built one has.
    const struct
    {
        const char* name;
        Bytes data;
        AviProbeStatus status;
    } damaged[] = {
        {"audio only",
            Riff(List("hdrl",
                Cat({Chunk("avih", MainHeader(32, 24, 1)),
                    List("strl", Chunk("strh", StreamHeader("auds", "\1\0\0\0", 9)))}))),
            AviProbeStatus::NoVideoStream},
        {"no main header",
            Riff(List("hdrl", List("strl", Chunk("strh", StreamHeader("vids", "DIB ", 1))))),
            AviProbeStatus::BadHeader},
        {"frames before any header", Riff(List("movi", Chunk("00db", Bytes(8, 1)))),
            AviProbeStatus::BadHeader},
        {"zero frame size",
            Riff(List("hdrl",
                Cat({Chunk("avih", MainHeader(0, 0, 1)),
                    List("strl", Chunk("strh", StreamHeader("vids", "DIB ", 1)))}))),
            AviProbeStatus::BadHeader},
        {"frame wider than 65535", SmallAvi(MainHeader(70000, 24, 2)), AviProbeStatus::BadHeader},
        {"main header too short", Riff(List("hdrl", Chunk("avih", Bytes(20, 0)))),
            AviProbeStatus::BadHeader},
        {"a WAVE file", Cat({Bytes {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}}),
            AviProbeStatus::NotAvi},
        {"three bytes of RIFF", Bytes {'R', 'I', 'F'}, AviProbeStatus::Truncated},
        {"empty", Bytes {}, AviProbeStatus::NotAvi},
    };
    for (const auto& c : damaged) {
        const AviProbeResult probe = ProbeAvi(c.data);
        EXPECT_EQ(probe.status, c.status) << c.name;
        // Whatever the damage, the reported header length never passes the input's end.
        EXPECT_LE(probe.headerBytes, c.data.size()) << c.name;
    }
}

TEST(AviProbe, HugeSizesAllocateNothingBeyondTheFile)
{
    // Each size field of the header in turn claims up to 4 GB.
    const Bytes good = SmallAvi();
    // The header list's size sits at 16 and counts from its type tag at 20, so this is the offset
    // just past the list, 212 in SmallAvi.
    const std::size_t hdrlEnd
        = 20 + (good[16] | (good[17] << 8) | (good[18] << 16) | (good[19] << 24));
    // Offsets 4 (the RIFF size) and 16 (the header list's size). The scan below adds the four
    // inside the list, at 28, 92, 104 and 168 in SmallAvi's layout.
    std::vector<std::size_t> sizeFields = {4, 16};
    // Every chunk size inside the header list: avih, the strl LIST, strh, strf.
    for (std::size_t at = 24; at + 8 <= hdrlEnd; ++at) {
        for (const char* id : {"avih", "LIST", "strh", "strf"})
            if (std::memcmp(good.data() + at, id, 4) == 0)
                sizeFields.push_back(at + 4);
    }
    // Every byte offset is tried, so a tag's letters met inside field data would add a stray
    // offset; asserting six catches that.
    ASSERT_EQ(sizeFields.size(), 6u);
    for (std::size_t field : sizeFields) {
        // Values at the 32-bit limit; 0xFFFFFFF8, which wraps a 32-bit sum once an 8-byte chunk
        // header is added; the largest signed 32-bit value; and 0x00100004, still far beyond this
        // 4848-byte file.
        for (std::uint32_t huge : {0xFFFFFFFFu, 0xFFFFFFF8u, 0x7FFFFFFFu, 0x00100004u}) {
            Bytes forged = good;
            for (int i = 0; i < 4; ++i)
                forged[field + std::size_t(i)] = std::uint8_t(huge >> (8 * i));
            const AviProbeResult probe = ProbeAvi(forged);
            // Even with a forged size, the reported length stays within the bytes given.
            EXPECT_LE(probe.headerBytes, forged.size()) << "field at " << field;
            if (field != 4) { // the RIFF's own size is never needed
                EXPECT_NE(probe.status, AviProbeStatus::Ok) << "field at " << field << ": " << huge;
            }
        }
    }
}

// Writes one 16 x 8 frame with the camera manager and probes every prefix of the file, from empty
// to whole.
TEST(AviProbe, EveryTruncationOfARealFile)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    CxImage frame;
    ASSERT_TRUE(frame.Create(16, 8, 24));
    AviWriter writer;
    ASSERT_TRUE(writer.Open(folder, 16, 8, 25.0, FOURCC_DIB));
    ASSERT_TRUE(writer.AddFrame(frame));
    const auto path
        = writer.Finish([&](int i) { return folder / ("t" + std::to_string(i) + ".avi"); });
    ASSERT_TRUE(path);
    const Bytes whole = ReadAll(*path);
    // The probe must succeed exactly from this length on: the probed header length plus 12 + 8 + 4
    // bytes.
    const std::size_t headerEnd = 12 + 8 + ProbeAvi(whole).headerBytes + 4;

    const fs::path cut = folder / "cut.avi";
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        // Each prefix goes through a file, so the check covers ProbeAviFile's own reading of a
        // short file.
        WriteAll(cut, part);
        const AviProbeResult probe = ProbeAviFile(cut.string());
        EXPECT_LE(probe.headerBytes, length);
        // Ok must switch on exactly at headerEnd and stay on for every longer prefix, including
        // the whole file.
        EXPECT_EQ(probe.status == AviProbeStatus::Ok, length >= headerEnd) << length;
    }
}

TEST(AviProbe, FilesThatAreNoAvi)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    // A JPEG given a video's name.
    CxImage picture;
    ASSERT_TRUE(picture.Create(8, 8, 24));
    // A real JPEG under an .avi name can be opened, so it is reported NotAvi, not CannotOpen.
    ASSERT_TRUE(picture.Save((folder / "photo.jpg").string(), ImageFormat::Jpeg));
    fs::rename(folder / "photo.jpg", folder / "renamed.avi");
    EXPECT_EQ(ProbeAviFile((folder / "renamed.avi").string()).status, AviProbeStatus::NotAvi);

    EXPECT_EQ(ProbeAviFile((folder / "missing.avi").string()).status, AviProbeStatus::CannotOpen);
    // A directory with an .avi name gives CannotOpen, as a missing file does.
    fs::create_directory(folder / "folder.avi");
    EXPECT_EQ(ProbeAviFile((folder / "folder.avi").string()).status, AviProbeStatus::CannotOpen);
    // A pipe is refused at once rather than waited on.
    const fs::path pipe = folder / "pipe.avi";
    // The FIFO gets no writer, so a blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ProbeAviFile(pipe.string()).status, AviProbeStatus::CannotOpen);
}

} // namespace
} // namespace video
