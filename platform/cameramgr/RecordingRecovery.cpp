// Recovery of interrupted recordings.
#include "platform/cameramgr/RecordingRecovery.h"

#include "platform/cameramgr/RecordingFolders.h"
#include "platform/video/AviRepair.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <unistd.h>

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kExtension = ".avi";
constexpr std::size_t kRandomDigits = 16;

bool IsHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Links `from` at the first free name of `intended`, `intended` with "_1", "_2", ... and
// removes `from`; an existing file is never replaced.
std::optional<std::filesystem::path> PlaceAtFreeName(
    const std::filesystem::path& from, const std::filesystem::path& intended)
{
    const std::string stem = intended.stem().string();
    for (int i = 0; i < 10000; ++i) {
        const std::filesystem::path name = i == 0 ? intended
                                                  : intended.parent_path()
                / (stem + "_" + std::to_string(i) + intended.extension().string());
        if (::link(from.c_str(), name.c_str()) == 0) {
            ::unlink(from.c_str());
            return name;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> IntendedRecordingName(std::string_view fileName)
{
    // "." + intended name + "." + 16 hex digits + ".tmp"
    const std::size_t fixed = 1 + 1 + kRandomDigits + kSuffix.size();
    if (fileName.size() <= fixed + kExtension.size() || fileName.front() != '.'
        || !fileName.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view random
        = fileName.substr(fileName.size() - kSuffix.size() - kRandomDigits, kRandomDigits);
    const std::string_view intended = fileName.substr(1, fileName.size() - fixed);
    if (!IsHex(random) || fileName[fileName.size() - fixed + 1] != '.'
        || !intended.ends_with(kExtension) || intended.find('/') != std::string_view::npos
        || intended.starts_with("."))
        return std::nullopt;
    return std::string(intended);
}

RecordingRecoveryReport RecoverInterruptedRecordings(const std::filesystem::path& folder)
{
    RecordingRecoveryReport report;
    std::error_code error;
    std::vector<std::pair<std::filesystem::path, std::string>> leftovers;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const std::string fileName = it->path().filename().string();
        if (std::optional<std::string> intended = IntendedRecordingName(fileName))
            leftovers.emplace_back(it->path(), *intended);
    }
    std::sort(leftovers.begin(), leftovers.end());
    for (const auto& [path, intended] : leftovers) {
        const video::AviRepairResult repaired = video::RepairAvi(path);
        if (!repaired.ok) {
            // Only a leftover read whole and found empty may go; one that could not be
            // finished now (a full disk, no access) waits for a later start.
            if (repaired.nothingToKeep && std::filesystem::remove(path, error))
                report.removed.push_back(path);
            else
                report.waiting.push_back(path);
            continue;
        }
        if (std::optional<std::filesystem::path> placed = PlaceAtFreeName(path, folder / intended))
            report.recovered.push_back({*placed, repaired.frames});
        else
            report.waiting.push_back(path);
    }
    return report;
}

RecordingRecoveryReport RecoverInterruptedRecordings(
    const std::filesystem::path& captureFolder, RecordingFolders& noted)
{
    RecordingRecoveryReport report;
    const auto add = [&report](RecordingRecoveryReport part) {
        std::ranges::move(part.recovered, std::back_inserter(report.recovered));
        std::ranges::move(part.removed, std::back_inserter(report.removed));
        std::ranges::move(part.waiting, std::back_inserter(report.waiting));
    };
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        std::error_code error;
        return std::filesystem::equivalent(a, b, error);
    };
    bool captureWaiting = false;
    if (!captureFolder.empty()) {
        add(RecoverInterruptedRecordings(captureFolder));
        captureWaiting = !report.waiting.empty();
    }
    noted.Keep([&](const std::filesystem::path& folder) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return false;
        if (!captureFolder.empty() && same(folder, captureFolder))
            return captureWaiting; // recovered above
        RecordingRecoveryReport part = RecoverInterruptedRecordings(folder);
        const bool waiting = !part.waiting.empty();
        add(std::move(part));
        return waiting;
    });
    return report;
}
