// Hand-built baseline frames whose blocks carry only a DC value, so every decoded sample is known
// exactly; also the place to inject entropy data no encoder would write.
#include "FlatFrame.h"

#include <cstdlib>

namespace mjpeg_fixtures {

namespace {

// One Huffman code: its bits sit right-aligned in bits, and length says how many of them are sent.
struct Code
{
    std::uint32_t bits = 0;
    int length = 0;
};

// Canonical codes of a DC table whose symbols are the categories 0..11 in order.
std::array<Code, 12> DcCodes(const std::array<int, 17>& counts)
{
    std::array<Code, 12> codes {};
    std::uint32_t code = 0;
    int symbol = 0;
    // Canonical assignment: codes of one length are consecutive, and the running code is doubled
    // before the next length. Tracing kLumaDcCounts: category 0 gets 00, categories 1 to 5 get 010
    // to 110, and category 6 gets 1110.
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length]; ++i)
            codes[symbol++] = {code++, length};
        code <<= 1;
    }
    return codes;
}

// Index 0 is unused and index n counts the codes of length n. Each table sums to 12, one code per
// category. The own table gives categories 0 to 11 the codes 0000 to 1011.
constexpr std::array<int, 17> kLumaDcCounts = {0, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, 17> kChromaDcCounts = {0, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::array<int, 17> kOwnLumaDcCounts
    = {0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class BitWriter
{
public:
    explicit BitWriter(std::vector<std::uint8_t>& out)
        : out_(out)
    { }

    // Sends the low length bits of bits, most significant first. A byte is emitted as soon as
    // eight bits have gathered.
    void Put(std::uint32_t bits, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1u);
            if (++count_ == 8)
                Emit();
        }
    }

    // Pads the last byte with 1 bits.
    void Flush()
    {
        // Each padding bit is pushed through Put, so count_ reaches 8 and Emit resets it to 0,
        // which ends the loop.
        while (count_ != 0)
            Put(1, 1);
    }

private:
    void Emit()
    {
        out_.push_back(static_cast<std::uint8_t>(byte_));
        // Stuffing a 0x00 after a data byte of 0xFF keeps the entropy data from reading as a
        // marker.
        if (byte_ == 0xFF)
            out_.push_back(0x00);
        byte_ = 0;
        count_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::uint32_t byte_ = 0;
    int count_ = 0;
};

void PutSegment(
    std::vector<std::uint8_t>& out, std::uint8_t marker, const std::vector<std::uint8_t>& payload)
{
    // The big-endian length field counts its own two bytes and the payload, but not the marker.
    const std::size_t length = payload.size() + 2;
    out.insert(out.end(),
        {0xFF, marker, static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), payload.begin(), payload.end());
}

} // namespace

std::vector<std::uint8_t> PackBits(std::initializer_list<Bits> codes)
{
    std::vector<std::uint8_t> out;
    BitWriter writer(out);
    for (const auto& code : codes)
        writer.Put(code.value, code.length);
    writer.Flush();
    return out;
}

std::vector<std::uint8_t> MakeFlatFrame(const FlatFrameOptions& options)
{
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    // Table ids 0 and 1 use 8-bit precision. Every one of their 64 entries holds
    // options.quantiser.
    for (std::uint8_t table = 0; table < 2; ++table) {
        std::vector<std::uint8_t> dqt = {table};
        dqt.insert(dqt.end(), 64, static_cast<std::uint8_t>(options.quantiser));
        PutSegment(out, 0xDB, dqt);
    }

    const int count = options.components;
    std::vector<std::uint8_t> sof = {8, static_cast<std::uint8_t>(options.height >> 8),
        static_cast<std::uint8_t>(options.height & 0xFF),
        static_cast<std::uint8_t>(options.width >> 8),
        static_cast<std::uint8_t>(options.width & 0xFF), static_cast<std::uint8_t>(count)};
    // Component ids start at 1, sampling cycles through the three entries, and luminance uses
    // quantisation table 0 while the rest use table 1.
    for (int c = 0; c < count; ++c)
        sof.insert(sof.end(),
            {static_cast<std::uint8_t>(c + 1), options.sampling[static_cast<std::size_t>(c % 3)],
                static_cast<std::uint8_t>(c == 0 ? 0 : 1)});
    PutSegment(out, 0xC0, sof);

    if (options.restartInterval != 0)
        PutSegment(out, 0xDD,
            {static_cast<std::uint8_t>(options.restartInterval >> 8),
                static_cast<std::uint8_t>(options.restartInterval & 0xFF)});
    // Class 0, id 0: replaces only the luminance DC table, with the symbols 0 to 11 in order.
    if (options.ownLumaDcTable) {
        std::vector<std::uint8_t> dht = {0x00};
        for (int length = 1; length <= 16; ++length)
            dht.push_back(static_cast<std::uint8_t>(kOwnLumaDcCounts[length]));
        for (std::uint8_t symbol = 0; symbol < 12; ++symbol)
            dht.push_back(symbol);
        PutSegment(out, 0xC4, dht);
    }

    std::vector<std::uint8_t> sos = {static_cast<std::uint8_t>(count)};
    for (int c = 0; c < count; ++c)
        sos.insert(sos.end(),
            {static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(c == 0 ? 0x00 : 0x11)});
    // Spectral selection 0 to 63 and successive approximation 0, as a baseline scan needs.
    sos.insert(sos.end(), {0, 63, 0});
    PutSegment(out, 0xDA, sos);

    // Raw scan data skips the block writer entirely; only the end-of-image marker is added after
    // it.
    if (!options.scanData.empty()) {
        out.insert(out.end(), options.scanData.begin(), options.scanData.end());
        out.insert(out.end(), {0xFF, 0xD9});
        return out;
    }

    const auto lumaDc = DcCodes(options.ownLumaDcTable ? kOwnLumaDcCounts : kLumaDcCounts);
    const auto chromaDc = DcCodes(kChromaDcCounts);
    // No AC coefficient is ever written, so end of block follows each DC code at once.
    const Code lumaEndOfBlock = {0b1010, 4};
    const Code chromaEndOfBlock = {0b00, 2};

    // A single component is coded one block per MCU whatever its sampling byte says. Otherwise the
    // MCU spans 8*h1 by 8*v1 samples and the counts round up, e.g. width 1918 with h1 = 1 gives
    // 240 MCUs across.
    const int h1 = count == 1 ? 1 : options.sampling[0] >> 4;
    const int v1 = count == 1 ? 1 : options.sampling[0] & 0x0F;
    const int mcusAcross = (options.width + 8 * h1 - 1) / (8 * h1);
    const int mcusDown = (options.height + 8 * v1 - 1) / (8 * v1);
    std::array<int, 3> predictor {};
    BitWriter writer(out);
    int mcu = 0;
    for (int mcuY = 0; mcuY < mcusDown; ++mcuY) {
        for (int mcuX = 0; mcuX < mcusAcross; ++mcuX, ++mcu) {
            // A marker goes before each MCU that is a nonzero multiple of the interval, so the
            // first marker is RST0. For interval 7, MCU 14 gets 0xD1. Every predictor restarts at
            // 0 after a marker.
            if (options.restartInterval != 0 && mcu != 0 && mcu % options.restartInterval == 0) {
                writer.Flush();
                out.insert(out.end(),
                    {0xFF,
                        static_cast<std::uint8_t>(0xD0 + (mcu / options.restartInterval - 1) % 8)});
                predictor = {};
            }
            const auto levels = options.levelAt(mcuX, mcuY);
            for (int c = 0; c < count; ++c) {
                const int blocks
                    = count == 1 ? 1 : (options.sampling[c] >> 4) * (options.sampling[c] & 0x0F);
                for (int b = 0; b < blocks; ++b) {
                    // A flat block of sample L has DC coefficient 8L, quantised with truncation
                    // toward zero. With quantiser 2, level -51 gives -204.
                    const int dc = levels[static_cast<std::size_t>(c)] * 8 / options.quantiser;
                    const int diff = dc - predictor[static_cast<std::size_t>(c)];
                    predictor[static_cast<std::size_t>(c)] = dc;
                    // The category is the bit count of |diff|: 400 gives 9 and 0 gives 0.
                    int category = 0;
                    while ((std::abs(diff) >> category) != 0)
                        ++category;
                    const Code code
                        = (c == 0 ? lumaDc : chromaDc)[static_cast<std::size_t>(category)];
                    writer.Put(code.bits, code.length);
                    // A negative difference is sent as diff + 2^category - 1. For example, -5 in
                    // category 3 is sent as 010.
                    if (category != 0)
                        writer.Put(static_cast<std::uint32_t>(
                                       diff >= 0 ? diff : diff + (1 << category) - 1),
                            category);
                    const Code end = c == 0 ? lumaEndOfBlock : chromaEndOfBlock;
                    writer.Put(end.bits, end.length);
                }
            }
        }
    }
    // Pads the last partial byte with 1 bits before the end-of-image marker.
    writer.Flush();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace mjpeg_fixtures
