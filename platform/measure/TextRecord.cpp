// Words, strings and numbers of the measurement library's text files.
#include "platform/measure/TextRecord.h"

#include <charconv>
#include <cmath>

namespace measure {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Returns -1 for a non-hex character; lowercase digits are accepted as well.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EncodeText(std::string_view text)
{
    if (text.empty())
        return "%";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Escapes space, control bytes, DEL, each byte from 0x80 up and '%'; a space becomes %20.
        if (c <= 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> DecodeText(std::string_view word, std::size_t maxBytes)
{
    // Only the lone word "%" is the empty string.
    if (word == "%")
        return std::string();
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Checked before each added byte, so a result of exactly maxBytes still passes.
        if (out.size() >= maxBytes)
            return std::nullopt;
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Both hex digits must lie inside the word: a trailing "%4" fails.
        if (i + 2 >= word.size())
            return std::nullopt;
        const int hi = HexValue(word[i + 1]);
        const int lo = HexValue(word[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string EncodeNumber(double value)
{
    char buffer[64];
    // to_chars without a format writes the shortest round-trip form, independent of locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> DecodeNumber(std::string_view word, double minimum, double maximum)
{
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // The ptr check rejects trailing text such as "1.5x"; from_chars also refuses leading spaces
    // and '+'.
    if (word.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)
        || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> DecodeInteger(
    std::string_view word, std::int64_t minimum, std::int64_t maximum)
{
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    // Base 10 only: "3.0" stops at the point and fails the end check.
    const auto result = std::from_chars(word.data(), end, value);
    if (word.empty() || result.ec != std::errc() || result.ptr != end || value < minimum
        || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::string_view>> RecordReader::Next()
{
    if (AtEnd())
        return std::nullopt;
    std::size_t end = data_.find('\n', position_);
    if (end == std::string_view::npos)
        end = data_.size();
    std::string_view line = data_.substr(position_, end - position_);
    // Advanced before the checks, so a rejected line is still consumed; data ending in '\n' yields
    // no empty last line.
    position_ = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > maxLineBytes_)
        return std::nullopt;
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // Tab and every other byte below 0x20 reject the line; bytes from 0x80 up pass.
        if (i < line.size() && static_cast<unsigned char>(line[i]) < 0x20)
            return std::nullopt;
        // Going to i == size closes the last word; an empty line or "a  b" meets i == start and
        // fails.
        if (i == line.size() || line[i] == ' ') {
            if (i == start)
                return std::nullopt;
            words.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

} // namespace measure
