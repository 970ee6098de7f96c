// Reduction of a picture to 8-bit indexed colour for formats that cannot hold more.
#include "platform/imagekit/codecs/Codecs.h"

#include <gif_lib.h>

#include <cstring>
#include <unordered_map>

namespace imagekit {

bool ToIndexed(const CxImage& source, CxImage& indexed, bool& reduced, std::string& error)
{
    reduced = false;
    if (source.GetBpp() == 8) {
        // An 8-bit source is copied as it is, and reduced stays false.
        indexed.Copy(source, true, false, true);
        return true;
    }
    const int width = source.GetWidth(), height = source.GetHeight();
    if (!indexed.Create(width, height, 8)) {
        error = indexed.GetLastError();
        return false;
    }
    // Few colours: an exact palette.
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    std::vector<CxRgbQuad> colors;
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const std::uint8_t* in = source.GetRow(y);
        std::uint8_t* out = indexed.GetRow(y);
        for (int x = 0; x < width; ++x) {
            // Reads three bytes per pixel as the key; byte 0 lands in the lowest 8 bits.
            const std::uint32_t key = in[3 * x] | (in[3 * x + 1] << 8) | (in[3 * x + 2] << 16);
            auto found = exact.find(key);
            if (found == exact.end()) {
                // Palette entries are given out in order of first appearance. A 257th distinct
                // colour stops the exact pass and falls through to median cut.
                if (colors.size() == 256) {
                    fits = false;
                    break;
                }
                found = exact.emplace(key, std::uint8_t(colors.size())).first;
                colors.push_back({in[3 * x], in[3 * x + 1], in[3 * x + 2], 0});
            }
            out[x] = found->second;
        }
    }
    if (!fits) {
        // Median cut over the three planes.
        std::vector<GifByteType> red(std::size_t(width) * height), green(red.size()),
            blue(red.size());
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = source.GetRow(y);
            for (int x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * width + x;
                blue[i] = in[3 * x];
                green[i] = in[3 * x + 1];
                red[i] = in[3 * x + 2];
            }
        }
        std::vector<GifByteType> out(red.size());
        GifColorType map[256];
        // On input this is the largest palette allowed; on return it holds the number of colours
        // produced.
        int size = 256;
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &size, red.data(), green.data(),
                blue.data(), out.data(), map)
            != GIF_OK) {
            error = "The colours could not be reduced to 256.";
            return false;
        }
        colors.clear();
        for (int i = 0; i < size; ++i)
            colors.push_back({map[i].Blue, map[i].Green, map[i].Red, 0});
        for (int y = 0; y < height; ++y)
            std::memcpy(indexed.GetRow(y), out.data() + std::size_t(y) * width, std::size_t(width));
        // Set only when colours were actually merged, so the caller can warn.
        reduced = true;
    }
    indexed.SetPalette(colors);
    // Alpha is copied as width × height bytes beside the indices.
    if (source.AlphaIsValid()) {
        indexed.AlphaCreate();
        std::memcpy(
            indexed.AlphaGetPointer(), source.AlphaGetPointer(), std::size_t(width) * height);
    }
    return true;
}

bool IndexedForSave(const CxImage& source, const char* formatName, CxImage& indexed,
    std::string& error, std::string& warning)
{
    // Pictures wider or taller than 65535 are refused before any work is done.
    if (source.GetWidth() > 0xFFFF || source.GetHeight() > 0xFFFF) {
        error = std::string("The picture is too large for a ") + formatName + " file.";
        return false;
    }
    bool reduced = false;
    if (!ToIndexed(source, indexed, reduced, error))
        return false;
    if (reduced)
        warning = std::string("The picture was reduced to 256 colours for ") + formatName + ".";
    return true;
}

} // namespace imagekit
