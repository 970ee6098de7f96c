// Validation of whole-number fields.
#include "controls/NumberEditValidator.h"

#include <algorithm>
#include <climits>

void NumberEditValidator::SetRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    if (minimum <= maximum)
        lastValid_ = minimum;
}

std::int64_t NumberEditValidator::ParseNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()
        && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'
            || text[at] == '\f' || text[at] == '\v'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Saturate instead of overflowing: any number this large is out of range anyway.
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), std::int64_t {INT_MAX} + 1);
    }
    value = negative ? -value : value;
    // Only a positive INT_MAX + 1 can leave the range here: "99999999999" saturates to 2147483648
    // and clamps to 2147483647, while "-2147483648" negates the cap to exactly INT_MIN.
    return std::clamp<std::int64_t>(value, INT_MIN, INT_MAX);
}

NumberEditValidator::Verdict NumberEditValidator::Validate(std::string_view text)
{
    if (text.size() > 1) {
        // Everything before the first digit 1 to 9 is dropped: "007" becomes "7", and a text with
        // no such digit, such as "00", becomes "0"; the caret then goes to the start.
        const std::size_t firstSignificant = text.find_first_of("123456789");
        const std::string_view stripped
            = firstSignificant == std::string_view::npos ? "0" : text.substr(firstSignificant);
        if (stripped != text)
            return {Action::Rewrite, std::string(stripped), Caret::Start};
    }
    if (text.empty()) {
        // An emptied field forgets its value, so a later out-of-range number rewrites the field to
        // empty.
        lastValid_ = -1;
        return {};
    }
    const std::int64_t value = ParseNumber(text);
    if (value >= minimum_ && value <= maximum_) {
        lastValid_ = static_cast<int>(value);
        return {Action::Accept, {}, Caret::End};
    }
    std::string restored = lastValid_ < 0 ? std::string() : std::to_string(lastValid_);
    // Returning None when the restored text is already shown ends the write-back loop: with range
    // 0 to 100 and last valid 42, typing "420" rewrites to "42", which then validates as Accept.
    if (restored == text)
        return {};
    return {Action::Rewrite, std::move(restored), Caret::End};
}
