// The .ini reader and writer: the file is parsed into its lines, looked up or changed,
// and written back whole.
#include "platform/ini/ProfileFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

namespace ini {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// What a line is, derived from its text when needed.
enum class Kind
{
    Other,
    Section,
    Entry
};

Kind KindOf(std::string_view text, std::string_view& name, std::string_view& value)
{
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';')
        return Kind::Other;
    if (t.front() == '[') {
        // The name runs to the last ']', so a ']' inside a name (a file name, say) does
        // not cut it short.
        const auto close = t.rfind(']');
        if (close == std::string_view::npos || close == 0)
            return Kind::Other;
        name = Trim(t.substr(1, close - 1));
        return Kind::Section;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return Kind::Other;
    name = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Kind::Entry;
}

struct Document
{
    std::vector<std::string> lines;
    std::string newline = "\n";
    bool endsWithNewline = true;
};

// False when the file exists but cannot be read (or is far too large); a missing file
// gives an empty document.
bool Read(const std::filesystem::path& file, Document& doc)
{
    // A pipe or device under the file's name is unreadable, never waited on.
    std::error_code error;
    const std::optional<std::string> bytes = files::ReadSmallFile(file, kMaxFileBytes, &error);
    if (!bytes)
        return error == std::errc::no_such_file_or_directory;
    const std::string& content = *bytes;
    if (content.find("\r\n") != std::string::npos)
        doc.newline = "\r\n";
    doc.endsWithNewline = content.empty() || content.back() == '\n';
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        doc.lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool Write(const std::filesystem::path& file, const Document& doc)
{
    std::string content;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const std::string& line = doc.lines[i];
        content += line;
        // Reading takes one carriage return off the end of every line, the last one's
        // too; a line that still ends in one gets one written after it, or it would lose a
        // character at every save of a file with plain line breaks.
        const bool endsInReturn = !line.empty() && line.back() == '\r';
        if (i + 1 < doc.lines.size() || doc.endsWithNewline)
            content += endsInReturn ? "\r\n" : doc.newline;
        else if (endsInReturn)
            content += '\r';
    }
    return files::WriteFileAtomically(file, content);
}

// Index of the first line of the section's header, or npos.
std::size_t FindSection(const Document& doc, std::string_view section)
{
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        std::string_view name, value;
        if (KindOf(doc.lines[i], name, value) == Kind::Section && SameName(name, section))
            return i;
    }
    return std::string::npos;
}

// One past the last line belonging to the section whose header is at `header`.
std::size_t SectionEnd(const Document& doc, std::size_t header)
{
    std::size_t i = header + 1;
    for (; i < doc.lines.size(); ++i) {
        std::string_view name, value;
        if (KindOf(doc.lines[i], name, value) == Kind::Section)
            break;
    }
    return i;
}

std::optional<std::string> Lookup(
    std::string_view section, std::string_view key, const std::filesystem::path& file)
{
    Document doc;
    if (!Read(file, doc))
        return std::nullopt;
    const std::size_t header = FindSection(doc, section);
    if (header == std::string::npos)
        return std::nullopt;
    const std::size_t end = SectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view name, value;
        if (KindOf(doc.lines[i], name, value) == Kind::Entry && SameName(name, Trim(key)))
            return std::string(value);
    }
    return std::nullopt;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
    std::string_view defaultValue, const std::filesystem::path& file)
{
    if (auto value = Lookup(Trim(section), key, file))
        return *value;
    return std::string(defaultValue);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
    const std::filesystem::path& file)
{
    const auto value = Lookup(Trim(section), key, file);
    if (!value)
        return defaultValue;
    std::string_view digits = *value;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    long long magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1ll << 32);
    }
    // Out-of-range numbers wrap to 32 bits, as an unsigned profile value would.
    const long long v = negative ? -magnitude : magnitude;
    return int(std::uint32_t(std::uint64_t(v)));
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, const std::filesystem::path& file)
{
    section = Trim(section);
    if (section.empty() || HasLineBreak(section))
        return false;
    if (key) {
        key = Trim(*key);
        if (key->empty() || HasLineBreak(*key) || key->find('=') != std::string_view::npos)
            return false;
    }
    if (value && HasLineBreak(*value))
        return false;

    // A write is a read, a change and a write back of the whole file: two threads changing
    // one file at once would each write back what they read, and one change would be lost.
    static std::mutex writing;
    std::lock_guard lock(writing);
    Document doc;
    if (!Read(file, doc))
        return false;
    const std::size_t header = FindSection(doc, section);
    if (!key) {
        if (header == std::string::npos)
            return true;
        doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(header),
            doc.lines.begin() + std::ptrdiff_t(SectionEnd(doc, header)));
        return Write(file, doc);
    }
    std::string entry(*key);
    entry.append("=").append(value.value_or(std::string_view()));
    if (header == std::string::npos) {
        if (!value)
            return true;
        if (!doc.lines.empty() && !Trim(doc.lines.back()).empty())
            doc.lines.emplace_back();
        std::string header = "[";
        header.append(section).append("]");
        doc.lines.push_back(std::move(header));
        doc.lines.push_back(entry);
        doc.endsWithNewline = true;
        return Write(file, doc);
    }
    const std::size_t end = SectionEnd(doc, header);
    std::size_t lastEntry = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view name, oldValue;
        if (KindOf(doc.lines[i], name, oldValue) != Kind::Entry)
            continue;
        if (SameName(name, *key)) {
            if (value)
                doc.lines[i] = entry;
            else
                doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(i));
            return Write(file, doc);
        }
        lastEntry = i;
    }
    if (!value)
        return true;
    doc.lines.insert(doc.lines.begin() + std::ptrdiff_t(lastEntry + 1), entry);
    return Write(file, doc);
}

} // namespace ini
