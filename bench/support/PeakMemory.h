// The peak resident memory of one piece of work, measured in a fresh process of the
// benchmark program itself, so nothing the benchmark did before is counted.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// The high-water mark of this process's resident memory, in bytes (0 when unknown).
long HighWaterBytes();

// Runs this program again as "<program> --peak-of <variant> <folder>" and returns the
// peak in bytes that run recorded with RecordPeak, or -1 when it failed (exit status not
// 0) or recorded nothing. After exec the child counts nothing of this process's memory.
long PeakOfRun(
    const char* program, const std::string& variant, const std::filesystem::path& folder);

// The peak of `variant` less that of `baseline` (a run of the same program that does
// nothing, or as little, of the work); -1 when either failed.
long PeakBytes(const char* program, const std::string& variant, const std::string& baseline,
    const std::filesystem::path& folder);

// In the run started by PeakOfRun, once the work is done: its high-water mark for the
// parent.
void RecordPeak(const std::filesystem::path& folder, const std::string& variant);

} // namespace bench
