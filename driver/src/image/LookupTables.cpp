// Builders of the 256-entry byte tables used for gamma and levels.
#include "image/LookupTables.h"

#include <algorithm>
#include <cmath>

namespace ostrelin {

void MakeGammaLut(int gamma, std::span<uint8_t> table)
{
    const int n = static_cast<int>(table.size());
    if (n < 2) {
        std::fill(table.begin(), table.end(), uint8_t {0});
        return;
    }
    // A gamma of 0 or below has no curve; the smallest positive one is the steepest.
    const double exponent = 100.0 / std::max(gamma, 1);
    const double top = n - 1;
    const double scale = std::pow(top, exponent) / top;
    for (int i = 0; i < n; ++i) {
        // The bytes are what the formula gives, without rounding up the near-misses
        // (t[255] may come out as 254): hosts compare against tables made this way.
        const double value = std::pow(static_cast<double>(i), exponent) / scale;
        table[i] = static_cast<uint8_t>(static_cast<int>(std::clamp(value, 0.0, top)));
    }
}

void MakeStretchLut(int low, int high, std::span<uint8_t> table)
{
    const int n = static_cast<int>(table.size());
    if (n == 0)
        return;
    low = std::clamp(low, 0, n);
    high = std::clamp(high, 0, n);
    const auto top = static_cast<uint8_t>(n - 1);
    for (int i = 0; i < low; ++i)
        table[i] = 0;
    for (int i = low; i < high; ++i)
        table[i] = static_cast<uint8_t>((n - 1) * (i - low) / (high - low));
    for (int i = high; i < n; ++i)
        table[i] = top;
}

} // namespace ostrelin
