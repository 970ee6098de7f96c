// SpreadsheetML export of the class counts.
#include "platform/measure/CountsExport.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cstdio>

namespace measure {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // A single byte below 0x80 is length 1; EscapeXml filters the control characters among these
    // bytes itself.
    if (c < 0x80)
        return 1;
    // The lead byte gives the sequence length and its payload bits. A continuation byte or a byte
    // from 0xF8 up cannot lead a sequence, so it gives 0.
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text gives 0.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // An overlong form is a code point written in more bytes than it needs. For example, C0 80
    // decodes to 0 in two bytes and is rejected.
    const bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800)
        || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // U+FFFE and U+FFFF are not XML 1.0 characters; code points above U+10FFFF lie outside
    // Unicode.
    const bool notCharacter = code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
    if (overlong || surrogate || notCharacter)
        return 0;
    return length;
}

std::string StringCell(std::string_view text, const char* style = nullptr)
{
    std::string cell = "<Cell";
    // A style name must match an ss:ID in the workbook's Styles section ("Head" or "Share").
    if (style)
        cell += std::string(" ss:StyleID=\"") + style + "\"";
    return cell + "><Data ss:Type=\"String\">" + EscapeXml(text) + "</Data></Cell>";
}

// Characters of UTF-8 text (continuation bytes not counted).
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// A column wide enough for its longest text: about 6 points a character and a margin.
std::string ColumnFor(std::size_t characters)
{
    char buffer[64];
    // A column of 10 characters gets 10*6+12 = 72 points. Columns narrower than 6 characters are
    // widened to 6, giving 48 points.
    std::snprintf(buffer, sizeof buffer, "   <Column ss:Width=\"%zu\"/>\n",
        std::max<std::size_t>(characters, 6) * 6 + 12);
    return buffer;
}

std::string NumberCell(double value, const char* style = nullptr)
{
    char buffer[64];
    // %.6g prints whole numbers up to 999999 exactly, which covers every count since marks are
    // capped at kMaxMarks (100000). A share of 0.75 prints as 0.75 and the Share style shows it as
    // 75.0%.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    std::string cell = "<Cell";
    if (style)
        cell += std::string(" ss:StyleID=\"") + style + "\"";
    return cell + "><Data ss:Type=\"Number\">" + buffer + "</Data></Cell>";
}

} // namespace

std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // An invalid byte is dropped on its own, and decoding resumes at the next byte, so valid
        // text after it is kept.
        if (length == 0) {
            ++i;
            continue;
        }
        // A valid multi-byte character never holds markup characters, so it is copied unchanged.
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        const char c = text[i++];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // Tab, line feed and carriage return are the only control characters XML 1.0 allows.
        case '\t':
        case '\n':
        case '\r':
            out += c;
            break;
        default:
            // All other bytes below 0x20 are dropped.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
            break;
        }
    }
    return out;
}

std::string CountsSpreadsheetXml(const CounterSet& counters)
{
    const auto counts = counters.Counts();
    const auto shares = counters.Shares();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<?mso-application progid=\"Excel.Sheet\"?>\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      " <Styles>\n"
                      "  <Style ss:ID=\"Head\"><Font ss:Bold=\"1\"/></Style>\n"
                      "  <Style ss:ID=\"Share\"><NumberFormat ss:Format=\"0.0%\"/></Style>\n"
                      " </Styles>\n"
                      " <Worksheet ss:Name=\"Counts\">\n"
                      "  <Table>\n";
    // Spreadsheet programs differ on whether a row's style reaches its cells, so each
    // header cell carries the bold style itself.
    std::size_t longest = CharacterCount("Total");
    for (const std::string& name : counters.Names())
        longest = std::max(longest, CharacterCount(name));
    // The first column fits the longest class name or "Total". Count and Share keep the minimum
    // width.
    xml += ColumnFor(longest) + ColumnFor(5) + ColumnFor(5);
    xml += "   <Row>" + StringCell("Class", "Head") + StringCell("Count", "Head")
        + StringCell("Share", "Head") + "</Row>\n";
    int total = 0;
    for (int i = 0; i < kCounterClasses; ++i) {
        const auto k = static_cast<std::size_t>(i);
        total += counts[k];
        xml += "   <Row>" + StringCell(counters.Names()[k]) + NumberCell(counts[k])
            + NumberCell(shares[k], "Share") + "</Row>\n";
    }
    // The total's share is 1 (100%) whenever any mark exists, and 0 when there are none.
    xml += "   <Row>" + StringCell("Total") + NumberCell(total)
        + NumberCell(total > 0 ? 1.0 : 0.0, "Share") + "</Row>\n";
    xml += "  </Table>\n"
           " </Worksheet>\n"
           "</Workbook>\n";
    return xml;
}

bool ExportCounts(const std::filesystem::path& path, const CounterSet& counters)
{
    // The whole document is built in memory first, so the file is written in one step.
    return files::WriteFileAtomically(path, CountsSpreadsheetXml(counters));
}

} // namespace measure
