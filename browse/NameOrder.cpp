// The browsing order of file names.
#include "browse/NameOrder.h"

#include <cstring>

namespace browse {

namespace {

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int Sign(long long value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// The end of the run of digits starting at `from`.
std::size_t DigitsEnd(std::string_view name, std::size_t from)
{
    while (from < name.size() && IsDigit(static_cast<unsigned char>(name[from])))
        ++from;
    return from;
}

// The first digit of a run that is not a leading zero (the last one when all are zeros).
std::size_t SignificantStart(std::string_view name, std::size_t from, std::size_t end)
{
    while (from + 1 < end && name[from] == '0')
        ++from;
    return from;
}

} // namespace

int CompareNames(std::string_view a, std::string_view b)
{
    // The first difference the order reads past (letter case, leading zeros), used only
    // when nothing else tells the names apart.
    int tie = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb)) {
            const std::size_t endA = DigitsEnd(a, i);
            const std::size_t endB = DigitsEnd(b, j);
            const std::size_t startA = SignificantStart(a, i, endA);
            const std::size_t startB = SignificantStart(b, j, endB);
            // Numbers of any length: the longer one is larger, equal lengths compare digit
            // by digit.
            const std::size_t lengthA = endA - startA;
            const std::size_t lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            if (const int digits = std::memcmp(a.data() + startA, b.data() + startB, lengthA))
                return Sign(digits);
            if (tie == 0)
                tie = Sign(static_cast<long long>(startA - i) - static_cast<long long>(startB - j));
            i = endA;
            j = endB;
            continue;
        }
        if (Fold(ca) != Fold(cb))
            return Fold(ca) < Fold(cb) ? -1 : 1;
        if (tie == 0)
            tie = Sign(int(ca) - int(cb));
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return tie;
}

} // namespace browse
