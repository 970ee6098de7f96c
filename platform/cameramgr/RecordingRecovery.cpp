// Recovery of interrupted recordings.
#include "platform/cameramgr/RecordingRecovery.h"

#include "platform/cameramgr/RecordingFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/UniqueFd.h"
#include "platform/video/AviRepair.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kExtension = ".avi";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder `dir` still is the file `file` (no link followed).
bool StillNames(int dir, const std::string& name, const struct stat& file)
{
    struct stat named
    { };
    return ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, file);
}

// The names of the recording leftovers in the folder `dir`, sorted, with their intended
// names.
std::vector<std::pair<std::string, std::string>> LeftoversIn(int dir)
{
    std::vector<std::pair<std::string, std::string>> leftovers;
    const int listed = ::dup(dir);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return leftovers;
    }
    while (const dirent* entry = ::readdir(entries))
        if (std::optional<std::string> intended = IntendedRecordingName(entry->d_name))
            leftovers.emplace_back(entry->d_name, *intended);
    ::closedir(entries);
    std::sort(leftovers.begin(), leftovers.end());
    return leftovers;
}

// Gives the open leftover `file` (named `from` in `dir`) the first free name of `intended`,
// `intended` with "_1", "_2", ... and takes the hidden name away; an existing file is never
// replaced. The name it got, or the error number.
std::pair<std::string, int> PlaceAtFreeName(
    int dir, const std::string& from, const struct stat& file, const std::string& intended)
{
    const std::size_t dot = intended.size() - kExtension.size();
    const std::string stem = intended.substr(0, dot);
    const std::string extension = intended.substr(dot);
    for (int i = 0; i < 10000; ++i) {
        const std::string name = i == 0 ? intended : stem + "_" + std::to_string(i) + extension;
        if (::linkat(dir, from.c_str(), dir, name.c_str(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            return {{}, errno};
        }
        // Linked by name: only what was checked and finished may get the name.
        if (!StillNames(dir, name, file)) {
            ::unlinkat(dir, name.c_str(), 0);
            return {{}, EBUSY};
        }
        if (StillNames(dir, from, file))
            ::unlinkat(dir, from.c_str(), 0);
        return {name, 0};
    }
    return {{}, EEXIST};
}

// Recovers the leftover `name` of the folder `dir` into `report`, if it is the user's own
// and no writer holds it.
void RecoverOne(int dir, const std::filesystem::path& folder, const std::string& name,
    const std::string& intended, RecordingRecoveryReport& report)
{
    const std::filesystem::path path = folder / name;
    const uid_t me = ::geteuid();
    const files::UniqueFd file(
        ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    { };
    if (file.get() < 0) {
        const int error = errno;
        // A file of the user's that cannot be opened now waits; anything else is not ours.
        if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == me)
            report.waiting.push_back({path, error});
        return;
    }
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != me)
        return;
    // A recording still being written holds its file locked for as long as it runs; a file
    // system without locks gives no answer, and the leftover is taken as before.
    if (files::IsBeingWritten(info)
        || (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)) {
        report.writing.push_back(path);
        return;
    }
    const video::AviRepairResult repaired = video::RepairAvi(file.get());
    if (!repaired.ok) {
        // Only a leftover read whole and found empty may go; one that could not be
        // finished now (a full disk, no access) waits for a later start.
        if (!repaired.nothingToKeep) {
            report.waiting.push_back({path, repaired.error});
        } else if (!StillNames(dir, name, info)) {
            // Gone or replaced since it was read: nothing of the leftover's to remove.
        } else if (::unlinkat(dir, name.c_str(), 0) != 0) {
            report.waiting.push_back({path, errno});
        } else {
            report.removed.push_back(path);
        }
        return;
    }
    const auto [placed, error] = PlaceAtFreeName(dir, name, info, intended);
    if (placed.empty())
        report.waiting.push_back({path, error});
    else
        report.recovered.push_back({folder / placed, repaired.frames});
}

} // namespace

std::optional<std::string> IntendedRecordingName(std::string_view fileName)
{
    const std::optional<std::string_view> intended = files::TemporaryStem(fileName);
    if (!intended || intended->size() <= kExtension.size() || !intended->ends_with(kExtension)
        || intended->find('/') != std::string_view::npos || intended->starts_with("."))
        return std::nullopt;
    return std::string(*intended);
}

RecordingRecoveryReport RecoverInterruptedRecordings(const std::filesystem::path& folder)
{
    RecordingRecoveryReport report;
    const files::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return report;
    for (const auto& [name, intended] : LeftoversIn(dir.get()))
        RecoverOne(dir.get(), folder, name, intended, report);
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
        std::ranges::move(part.writing, std::back_inserter(report.writing));
    };
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        std::error_code error;
        return std::filesystem::equivalent(a, b, error);
    };
    // Something of the user's is left to look at there at a later start.
    const auto left = [](const RecordingRecoveryReport& part) {
        return !part.waiting.empty() || !part.writing.empty();
    };
    bool captureLeft = false;
    if (!captureFolder.empty()) {
        add(RecoverInterruptedRecordings(captureFolder));
        captureLeft = left(report);
    }
    noted.Keep([&](const std::filesystem::path& folder) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return false;
        if (!captureFolder.empty() && same(folder, captureFolder))
            return captureLeft; // recovered above
        RecordingRecoveryReport part = RecoverInterruptedRecordings(folder);
        const bool keep = left(part);
        add(std::move(part));
        return keep;
    });
    return report;
}
