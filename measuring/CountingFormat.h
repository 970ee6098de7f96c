// What the counting panel's grid shows for the library's counts and shares, and which
// class button the library's current class ticks (Qt-free).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace measuring {

inline constexpr int kCountClasses = 5;

struct CountTexts
{
    int rows = 0; // class rows filled (the library reports five)
    std::array<std::string, kCountClasses> counts;
    std::array<std::string, kCountClasses> shares;
    std::string total;
    std::string totalShare;
};

// A share of 0.25 reads "25.0%"; the total row reads "100.0%" whenever anything was
// counted, whatever the rounding of the class shares, and "0.0%" otherwise.
CountTexts FormatCounts(const std::vector<int>& counts, const std::vector<float>& shares);

// Class 1..4 ticks its own button; anything else ticks class 0's.
int ClassToTick(int currentClass);

} // namespace measuring
