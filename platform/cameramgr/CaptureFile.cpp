// Capture files: the no-replace commit and the simulated disk space.
#include "platform/cameramgr/CaptureFile.h"

#include <atomic>
#include <cerrno>

namespace {

// -1 means unlimited. A non-negative value is the number of bytes all capture files of the process
// may still write.
std::atomic<std::int64_t> g_spaceLimit {-1};

// Takes `bytes` from the simulated free space; false when it does not hold them.
bool TakeSpace(std::size_t bytes)
{
    std::int64_t left = g_spaceLimit.load();
    // When the exchange fails, left is reloaded with the current value, so concurrent writers each
    // subtract their own share. If the limit is lifted to -1 meanwhile, the loop ends and the
    // write is allowed. Example: 100 left; writing 60 leaves 40; a 50-byte write is then refused
    // and 40 remain.
    while (left >= 0) {
        if (std::int64_t(bytes) > left)
            return false;
        if (g_spaceLimit.compare_exchange_weak(left, left - std::int64_t(bytes)))
            return true;
    }
    return true;
}

} // namespace

void CaptureFile::SetSpaceLimitForTest(std::int64_t bytes)
{
    g_spaceLimit.store(bytes < 0 ? -1 : bytes);
}

bool CaptureFile::Open(const std::filesystem::path& folder, std::string_view tag)
{
    error_ = 0;
    return file_.BeginIn(folder, tag);
}

bool CaptureFile::Write(std::span<const std::uint8_t> data)
{
    error_ = 0;
    // The space is taken before writing and is not returned if file_.Write then fails.
    if (!TakeSpace(data.size())) {
        error_ = ENOSPC;
        return false;
    }
    return file_.Write(data);
}

bool CaptureFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    error_ = 0;
    return file_.WriteAt(offset, data);
}

std::optional<std::filesystem::path> CaptureFile::Commit(
    const std::function<std::filesystem::path(int)>& candidate)
{
    error_ = 0;
    return file_.CommitNew(candidate);
}

bool IsSafeCaptureName(std::string_view name)
{
    // Any "..", even inside a name such as "a..b", is refused. So is a name of only spaces, by the
    // final check. Leading and trailing spaces around other characters are allowed.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return name.find_first_not_of(' ') != std::string_view::npos;
}
