// The line-and-token layer shared by the measurement library's own text files: words
// separated by single spaces, strings percent-encoded so that they hold no space or
// line break, numbers in the C locale (Qt-free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

// Encodes every byte outside printable ASCII, and '%' and ' ', as %XX; an empty string
// becomes "%" alone so that it still makes a word.
std::string EncodeText(std::string_view text);
// The reverse; none for a malformed escape or a result longer than `maxBytes`.
std::optional<std::string> DecodeText(std::string_view word, std::size_t maxBytes);

// Shortest text that reads back as the same double.
std::string EncodeNumber(double value);
// A finite number within [minimum, maximum]; none for anything else (the whole word
// must be the number).
std::optional<double> DecodeNumber(std::string_view word, double minimum, double maximum);
std::optional<std::int64_t> DecodeInteger(
    std::string_view word, std::int64_t minimum, std::int64_t maximum);

// Reads a buffer line by line; each line is split into words at single spaces.
class RecordReader
{
public:
    RecordReader(std::string_view data, std::size_t maxLineBytes)
        : data_(data)
        , maxLineBytes_(maxLineBytes)
    { }
    // The next line's words; none at the end of the data or for a line that is too
    // long, holds a control byte or has empty words (double or trailing spaces).
    std::optional<std::vector<std::string_view>> Next();
    bool AtEnd() const { return position_ >= data_.size(); }

private:
    std::string_view data_;
    std::size_t maxLineBytes_;
    std::size_t position_ = 0;
};

} // namespace measure
