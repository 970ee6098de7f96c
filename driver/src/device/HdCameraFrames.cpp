// The camera's frame path: raw frames from the capture graph, the software decode
// (gamma, flat field, flip, histogram, levels), the armed save and the flat-field reference.
#include "device/HdCamera.h"

#include "device/CaptureLink.h"
#include "device/RowWorkers.h"
#include "image/ImageGeometry.h"
#include "image/ImagePixelOperations.h"
#include "image/ImageStatistics.h"
#include "image/LookupTables.h"
#include "image/PixelLookup.h"
#include "image/SampleCounts.h"
#include "image/Samples.h"
#include "imagefile/ImageWriterRegistry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace ostrelin {

namespace {

constexpr int kLargestWidth = 1920;
constexpr int kLargestHeight = 1080;

// The formats of a save in the order they are written.
constexpr std::pair<int, const char*> kSaveFormats[]
    = {{0x08, ".jpg"}, {0x10, ".bmp"}, {0x04, ".png"}, {0x02, ".tif"}};

// The raw buffer a host hands back must be one this device wrote: 8-bit BGR behind a
// 512-byte head, no larger than the largest frame, so the decode stays inside both
// of the host's buffers.
int CheckRawHeader(const HdImageHeader& raw)
{
    if (!HasImageMagic(raw))
        return HD_UNSUPPORTED;
    if (raw.headLength != CHdCamera::kHeadLength || raw.bitsPerSample != 8
        || raw.channelCount != CHdCamera::kChannels || raw.width == 0 || raw.height == 0
        || raw.width > kLargestWidth || raw.height > kLargestHeight)
        return HD_BAD_ARGUMENT;
    return HD_OK;
}

// The decode writes a whole image and its statistics behind it while it still reads the
// raw frame; a raw buffer of the receive size has no room for the statistics of the
// largest frame, and only the host knows how long its buffers are. So the two buffers, as
// far apart as the raw header's geometry puts their ends, must not share a byte.
bool BuffersOverlap(const HdImageHeader& raw, const HdImageHeader& image)
{
    const std::size_t pixelBytes
        = static_cast<std::size_t>(ImageStride(raw.width, CHdCamera::kChannels, 8)) * raw.height;
    const auto rawBegin = reinterpret_cast<std::uintptr_t>(&raw);
    const std::uintptr_t rawEnd = rawBegin + raw.headLength + pixelBytes;
    const auto imageBegin = reinterpret_cast<std::uintptr_t>(&image);
    const std::uintptr_t imageEnd
        = imageBegin + raw.headLength + pixelBytes + StatisticsAreaSize(CHdCamera::kChannels);
    return rawBegin < imageEnd && imageBegin < rawEnd;
}

int StatisticAt(const HdImageHeader& image, int block, int index)
{
    return LoadI32(image.statistics + kStatisticsBlockBytes * block + 4 * index);
}

// Frames this tall are shared out to the row workers; small ones are not worth a hand-over.
constexpr int kParallelRows = 64;

// The histogram of a frame is that of its values after the gamma tables, and a table maps
// every raw value to one output value, so counting the raw values and moving each bin through
// the table afterwards gives exactly the same bins without reading the written frame again.
void CountRawRows(const HdImageHeader& raw, int begin, int end, SampleCounts& counts)
{
    for (int row = begin; row < end; ++row)
        CountSamples(raw.pixels + raw.stride * static_cast<std::size_t>(row),
            static_cast<std::size_t>(raw.width), counts);
}

// Copies raw rows [begin, end) into the image through the three tables (gamma and levels
// composed), turning them upside down and mirroring them as the flip flags ask; counts
// the raw values too when given somewhere to count them, while each row is in the cache.
void CopyRows(const HdImageHeader& raw, HdImageHeader& image, const ChannelTables& tables,
    bool identity, int flags, int begin, int end, SampleCounts* counts)
{
    const int height = raw.height;
    const std::size_t stride = raw.stride;
    const auto pixels = static_cast<std::size_t>(raw.width);
    const bool turn = (flags & kFlipKeepRows) == 0;
    const bool mirror = (flags & kFlipMirror) != 0;
    for (int row = begin; row < end; ++row) {
        const std::uint8_t* from = raw.pixels + stride * static_cast<std::size_t>(row);
        std::uint8_t* to
            = image.pixels + stride * static_cast<std::size_t>(turn ? height - 1 - row : row);
        if (identity && !mirror)
            std::memcpy(to, from, 3 * pixels);
        else
            LookUpPixels(from, to, pixels, tables, mirror);
        if (counts)
            CountSamples(from, pixels, *counts);
    }
}

// Every value to itself: the tables of a step that changes nothing.
constexpr std::array<std::uint8_t, 256> kIdentityTable = [] {
    std::array<std::uint8_t, 256> table {};
    for (std::size_t v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(v);
    return table;
}();

// Runs work(part, begin, end) over the image's rows, shared out when the image is large.
void ForRows(int rows, const RowWorkers::Work& work)
{
    if (rows >= kParallelRows)
        RowWorkers::Shared().Run(rows, work);
    else
        work(0, 0, rows);
}

int RowParts(int rows)
{
    return rows >= kParallelRows ? RowWorkers::Shared().Parts() : 1;
}

// Per channel, the gamma table followed by the levels table when one is given. `identity`
// says whether the three leave every value as it is (the copy is then a plain one).
ChannelTables ComposeTables(const std::array<const std::uint8_t*, 3>& gamma,
    const std::array<ByteParamRecord, 3>* levels, bool& identity)
{
    ChannelTables tables;
    identity = true;
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t v = 0; v < 256; ++v) {
            const std::uint8_t value = gamma[k][v];
            tables[k][v] = levels ? (*levels)[k].active[value] : value;
            identity = identity && tables[k][v] == v;
        }
    }
    return tables;
}

// The bins of the values after the gamma tables, from the parts' counts of raw values: the
// parts are summed value by value first, so only one set goes through the tables.
ChannelHistograms GammaHistograms(
    std::span<const SampleCounts> parts, const std::array<const std::uint8_t*, 3>& gamma)
{
    SampleCounts::Channels raw {};
    for (const SampleCounts& part : parts)
        part.AddTo(raw);
    ChannelHistograms bins {};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t v = 0; v < 256; ++v)
            bins[k][gamma[k][v]] += raw[k][v];
    return bins;
}

} // namespace

// ---- raw frames

int CHdCamera::GetRawData(HdImageHeader* raw, int size)
{
    if (!raw || size < kReceiveSize)
        return HD_BAD_ARGUMENT;
    Wait(10);
    auto* buffer = reinterpret_cast<std::uint8_t*>(raw);
    const std::span<std::uint8_t> pixels(
        buffer + kHeadLength, static_cast<std::size_t>(size) - kHeadLength);
    if (!capture_.GrabFrame(pixels))
        return HD_NO_FRAME;
    const ResolutionEntry& entry = CurrentEntry();
    InitImageHeader(*raw, entry.width, entry.height, kChannels, GetRawDepth(), kHeadLength,
        pixels.data(), resolution_.value, 0);
    if (regionOn_) {
        const Region r = CurrentRegion();
        CropImage(*raw, r.x, r.y, r.width, r.height);
    }
    return 0;
}

// ---- decode

void CHdCamera::CommitLut(ByteParamRecord& record)
{
    if (!record.pending)
        return;
    record.active = record.staging;
    record.pending = 0;
}

bool CHdCamera::AutomaticLevels() const
{
    return std::any_of(
        stretch_.begin(), stretch_.end(), [](const auto& r) { return r.value != 0; });
}

bool CHdCamera::PrepareLevels(const HdImageHeader& image)
{
    const int automatic = static_cast<int>(std::count_if(
        stretch_.begin(), stretch_.end(), [](const auto& r) { return r.value != 0; }));
    if (automatic == 3) {
        for (auto& record : stretch_)
            MakeLevelsTable(lastMinimum_, lastMaximum_, record.Active());
        return true;
    }
    if (automatic > 0) {
        for (int channel = 0; channel < 3; ++channel) {
            const int block = image.channelCount == 3 ? channel + 1 : 0;
            lastMinimum_ = StatisticAt(image, block, 256);
            lastMaximum_ = StatisticAt(image, block, 257);
            auto& record = stretch_[static_cast<std::size_t>(channel)];
            if (record.value != 0)
                MakeLevelsTable(lastMinimum_, lastMaximum_, record.Active());
        }
        return true;
    }
    return std::any_of(stretch_.begin(), stretch_.end(),
        [](const auto& r) { return r.minimum != 0 || r.maximum != 255; });
}

// Gamma and levels compose into one table per channel, so the frame is written once.
// Manual levels are known before the frame is read and the copy counts as it goes.
// Automatic levels need the frame's statistics first, so a read-only counting pass runs
// ahead of the copy; but a steady picture keeps its levels from frame to frame, so once two
// frames in a row had the same tables the next is copied through them while it is counted,
// and copied again through its own tables only when those turn out to differ. Either way the
// frame is written through the tables of its own statistics.
void CHdCamera::DecodeInOnePass(
    const HdImageHeader& raw, HdImageHeader& image, const std::array<const std::uint8_t*, 3>& gamma)
{
    const int height = raw.height;
    const int flags = flipFlags_;
    // One set of counts per thread, merged once at the end.
    std::vector<SampleCounts> counts(static_cast<std::size_t>(RowParts(height)));
    const auto storeStatistics = [&] {
        StoreColourHistogram(image, GammaHistograms(counts, gamma));
        lastMinimum_ = StatisticAt(image, 0, 256);
        lastMaximum_ = StatisticAt(image, 0, 257);
    };
    const auto copy = [&](const ChannelTables& tables, bool identity, bool count) {
        ForRows(height, [&](int part, int begin, int end) {
            CopyRows(raw, image, tables, identity, flags, begin, end,
                count ? &counts[static_cast<std::size_t>(part)] : nullptr);
        });
    };
    const auto ownTables = [&](bool& identity) {
        return ComposeTables(gamma, PrepareLevels(image) ? &stretch_ : nullptr, identity);
    };

    if (!AutomaticLevels()) {
        automaticTables_.known = false;
        bool identity = true;
        const ChannelTables tables = ownTables(identity);
        copy(tables, identity, true);
        storeStatistics();
        return;
    }
    AutomaticTables& last = automaticTables_;
    if (last.known && last.steady) {
        copy(last.tables, last.identity, true);
        storeStatistics();
        bool identity = true;
        const ChannelTables tables = ownTables(identity);
        if (tables != last.tables) {
            copy(tables, identity, false);
            last = {tables, identity, true, false};
        }
        return;
    }
    ForRows(height, [&](int part, int begin, int end) {
        CountRawRows(raw, begin, end, counts[static_cast<std::size_t>(part)]);
    });
    storeStatistics();
    bool identity = true;
    const ChannelTables tables = ownTables(identity);
    copy(tables, identity, false);
    last = {tables, identity, true, last.known && tables == last.tables};
}

// The flat field divides each sample after gamma by the reference sample at the same place
// of the unflipped frame; the histogram holds the divided values and levels follow them.
// Each row is divided into a row of the thread's own, counted there while it is in the cache,
// and written flipped and through the levels tables in the same pass. Automatic levels need
// the whole histogram first, so they are laid over the written frame in a second pass.
void CHdCamera::DecodeWithFlatField(
    const HdImageHeader& raw, HdImageHeader& image, const std::array<const std::uint8_t*, 3>& gamma)
{
    const HdImageHeader* reference = FlatReferenceFor(raw.width, raw.height);
    if (!reference) {
        // Without a reference the flat field changes nothing.
        DecodeInOnePass(raw, image, gamma);
        return;
    }
    const int height = raw.height;
    const auto pixels = static_cast<std::size_t>(raw.width);
    const std::size_t stride = raw.stride;
    const bool turn = (flipFlags_ & kFlipKeepRows) == 0;
    const bool mirror = (flipFlags_ & kFlipMirror) != 0;
    const FlatFieldGains gains = MakeFlatFieldGains(*reference);
    bool gammaIdentity = true;
    const ChannelTables gammaTables = ComposeTables(gamma, nullptr, gammaIdentity);

    const bool automatic = AutomaticLevels();
    const bool levelled = !automatic && PrepareLevels(image);
    const std::array<const std::uint8_t*, 3> plain {
        kIdentityTable.data(), kIdentityTable.data(), kIdentityTable.data()};
    bool identity = true;
    ChannelTables levels = ComposeTables(plain, levelled ? &stretch_ : nullptr, identity);

    const int parts = RowParts(height);
    std::vector<SampleCounts> counts(static_cast<std::size_t>(parts));
    std::vector<std::vector<std::uint8_t>> rows(
        static_cast<std::size_t>(parts), std::vector<std::uint8_t>(3 * pixels));
    ForRows(height, [&](int part, int begin, int end) {
        std::uint8_t* divided = rows[static_cast<std::size_t>(part)].data();
        for (int row = begin; row < end; ++row) {
            const auto from = static_cast<std::size_t>(row);
            std::uint8_t* to
                = image.pixels + stride * static_cast<std::size_t>(turn ? height - 1 - row : row);
            const bool direct = identity && !mirror;
            std::uint8_t* out = direct ? to : divided;
            FlatFieldRow(raw.pixels + stride * from, reference->pixels + reference->stride * from,
                out, pixels, gammaTables, gains);
            CountSamples(out, pixels, counts[static_cast<std::size_t>(part)]);
            if (!direct)
                LookUpPixels(divided, to, pixels, levels, mirror);
        }
    });
    StoreColourHistogram(image, GammaHistograms(counts, plain));
    lastMinimum_ = StatisticAt(image, 0, 256);
    lastMaximum_ = StatisticAt(image, 0, 257);
    if (automatic && PrepareLevels(image)) {
        levels = ComposeTables(plain, &stretch_, identity);
        ForRows(height, [&](int, int begin, int end) {
            for (int row = begin; row < end; ++row) {
                std::uint8_t* at = image.pixels + stride * static_cast<std::size_t>(row);
                LookUpPixels(at, at, pixels, levels, false);
            }
        });
    }
}

int CHdCamera::DecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image)
{
    if (!raw || !image)
        return HD_BAD_ARGUMENT;
    if (const int status = CheckRawHeader(*raw); status != HD_OK)
        return status;
    if (BuffersOverlap(*raw, *image))
        return HD_BAD_ARGUMENT;
    Wait(10);
    for (auto& record : stretch_)
        CommitLut(record);
    for (auto& record : gamma_)
        CommitLut(record);

    const int width = raw->width;
    const int height = raw->height;
    const int head = raw->headLength;
    const int resolutionIndex = raw->resolutionIndex;
    const int decoded = raw->decodedFlag;
    auto* rawBytes = reinterpret_cast<std::uint8_t*>(raw);
    auto* imageBytes = reinterpret_cast<std::uint8_t*>(image);
    if (!InitImageHeader(
            *raw, width, height, kChannels, 8, head, rawBytes + head, resolutionIndex, decoded)
        || !InitImageHeader(
            *image, width, height, kChannels, 8, head, imageBytes + head, resolutionIndex, decoded))
        return HD_BAD_ARGUMENT;
    image->decodedFlag = 1;

    const std::array<const std::uint8_t*, 3> gamma {
        gamma_[0].active.data(), gamma_[1].active.data(), gamma_[2].active.data()};
    if (flatFieldOn_)
        DecodeWithFlatField(*raw, *image, gamma);
    else
        DecodeInOnePass(*raw, *image, gamma);

    if (savePending_ && image->width == expectedSaveWidth_
        && image->height == expectedSaveHeight_) {
        WriteSaveFiles(*image, savePath_);
        savePending_ = 0;
    }
    return 0;
}

// ---- saving

void CHdCamera::WriteSaveFiles(const HdImageHeader& image, const std::string& path)
{
    ImageHandle copy
        = CreateImage(kSaveWidth, kSaveHeight, 8, kChannels, kHeadLength, image.resolutionIndex);
    if (!copy)
        return;
    copy->Header()->decodedFlag = image.decodedFlag;
    ResizeImage(image, *copy->Header());
    for (const auto& [bit, extension] : kSaveFormats) {
        if (formatMask_ & bit)
            SaveImageByExtension(path + extension, *copy->Header());
    }
}

int CHdCamera::SaveImage(const std::string& path, int)
{
    savePath_ = path;
    savePending_ = 1;
    if (regionOn_) {
        // The size the crop of the next raw frames will really have.
        const Region r = CurrentRegion();
        expectedSaveWidth_ = r.width;
        expectedSaveHeight_ = r.height;
    } else {
        expectedSaveWidth_ = CurrentEntry().width;
        expectedSaveHeight_ = CurrentEntry().height;
    }
    return 0;
}

int CHdCamera::SaveFile(HdImageHeader* image, const std::string& path, int)
{
    if (!image)
        return HD_BAD_ARGUMENT;
    // The resize reads width x height BGR pixels behind the head; anything else would
    // be read past the host's buffer.
    if (!HasImageMagic(*image))
        return HD_UNSUPPORTED;
    if (image->bitsPerSample != 8 || image->channelCount != kChannels || image->width == 0
        || image->height == 0)
        return HD_BAD_ARGUMENT;
    auto* bytes = reinterpret_cast<std::uint8_t*>(image);
    // A row too long for the header's stride leaves the header as the host wrote it, and
    // its pixel pointer is then no promise about the buffer.
    if (!InitImageHeader(*image, image->width, image->height, image->channelCount,
            image->bitsPerSample, image->headLength, bytes + image->headLength,
            image->resolutionIndex, image->decodedFlag))
        return HD_BAD_ARGUMENT;
    WriteSaveFiles(*image, path);
    return 0;
}

// ---- flat field

int CHdCamera::CalcFlatfield(HdImageHeader* image, bool flag)
{
    if (flag)
        return HD_UNSUPPORTED;
    if (!image)
        return HD_BAD_ARGUMENT;
    if (!HasImageMagic(*image))
        return HD_UNSUPPORTED;
    const int bits = image->bitsPerSample;
    if ((bits != 8 && bits != 16) || image->channelCount != kChannels || image->width == 0
        || image->height == 0)
        return HD_BAD_ARGUMENT;
    const int width = image->width;
    const int height = image->height;
    ImageHandle temporary = CreateImage(width, height, 8, kChannels, 48, image->resolutionIndex);
    if (!temporary)
        return HD_NO_FRAME;
    const std::uint8_t* from
        = reinterpret_cast<const std::uint8_t*>(image) + image->headLength + bits / 16;
    std::uint8_t* to = temporary->Header()->pixels;
    const std::size_t samples = std::size_t {kChannels} * width * height;
    const std::size_t step = static_cast<std::size_t>(bits / 8);
    for (std::size_t i = 0; i < samples; ++i, from += step)
        to[i] = *from;

    flatReference_.reset();
    flatReference_ = CreateImage(width, height, 8, kChannels, 48, image->resolutionIndex);
    if (!flatReference_)
        return HD_NO_FRAME;
    CopyImagePixels(flatReference_->Header(), temporary->Header());
    CalcChannelMeans(*flatReference_->Header());
    referenceChanged_ = 1;
    return 0;
}

const HdImageHeader* CHdCamera::FlatReferenceFor(int width, int height)
{
    if (!flatReference_)
        return nullptr;
    const HdImageHeader& reference = *flatReference_->Header();
    if (referenceChanged_ || !sizedReference_) {
        sizedReference_ = CreateImage(reference.width, reference.height, 8, reference.channelCount,
            48, reference.resolutionIndex);
        if (!sizedReference_)
            return nullptr;
        CopyImagePixels(sizedReference_->Header(), &reference);
        referenceChanged_ = 0;
    }
    if (sizedReference_->Header()->width != width || sizedReference_->Header()->height != height) {
        ImageHandle resized = CreateImage(width, height, 8, sizedReference_->Header()->channelCount,
            48, reference.resolutionIndex);
        if (!resized)
            return nullptr;
        ResizeImage(*sizedReference_->Header(), *resized->Header());
        CalcChannelMeans(*resized->Header());
        sizedReference_ = std::move(resized);
    }
    const HdImageHeader* sized = sizedReference_->Header();
    // The division walks the reference sample for sample beside the frame.
    if (!sized->pixels || sized->width != width || sized->height != height
        || sized->bitsPerSample != 8 || sized->channelCount != kChannels)
        return nullptr;
    return sized;
}

} // namespace ostrelin
