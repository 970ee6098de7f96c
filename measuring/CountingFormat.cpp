// Counting panel texts.
#include "measuring/CountingFormat.h"

#include <cstdio>

namespace measuring {

namespace {

std::string Format(const char* format, double value)
{
    char text[64] = {};
    // snprintf stops at the 64-byte buffer and always ends the text, so a long result is cut, not
    // overrun.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

CountTexts FormatCounts(const std::vector<int>& counts, const std::vector<float>& shares)
{
    CountTexts texts;
    long long sum = 0;
    // Counts beyond five are ignored, and a class with no share reads "0.0%".
    const std::size_t rows = std::min<std::size_t>(counts.size(), kCountClasses);
    texts.rows = int(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        texts.counts[i] = std::to_string(counts[i]);
        // 0.125 reads "12.5%".
        texts.shares[i] = Format("%.1f%%", i < shares.size() ? double(shares[i]) * 100.0 : 0.0);
        sum += counts[i];
    }
    texts.total = std::to_string(sum);
    // Total share is fixed, not summed: e.g. 33.3% three times still shows "100.0%".
    texts.totalShare = sum != 0 ? "100.0%" : "0.0%";
    return texts;
}

int ClassToTick(int currentClass)
{
    return currentClass >= 1 && currentClass <= 4 ? currentClass : 0;
}

} // namespace measuring
