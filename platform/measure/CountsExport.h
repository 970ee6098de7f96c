// The counts export: an Excel-readable .xls written as SpreadsheetML 2003 XML with one
// row per class (name, count, share) and a total row (Qt-free).
#pragma once

#include "platform/measure/CounterSet.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace measure {

std::string CountsSpreadsheetXml(const CounterSet& counters);

// Through a temporary file and a rename; false when it could not be written.
bool ExportCounts(const std::filesystem::path& path, const CounterSet& counters);

// XML character data and attribute text: the five markup characters escaped, and
// the characters XML 1.0 cannot hold (most control characters, invalid UTF-8) left out.
std::string EscapeXml(std::string_view text);

} // namespace measure
