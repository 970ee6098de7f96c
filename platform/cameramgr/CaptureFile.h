// One file the manager writes: built under a temporary name in the target folder and put
// in place under a name that does not exist yet, so no capture ever replaces a file and a
// failed write leaves nothing behind. Files get the permissions the umask gives new files.
#pragma once

#include "platform/files/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CaptureFile
{
public:
    CaptureFile() = default;
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Creates the temporary file in `folder`, `tag` in its hidden name; false when the
    // folder cannot take files.
    bool Open(const std::filesystem::path& folder, std::string_view tag = "new");
    bool Write(std::span<const std::uint8_t> data);
    // Overwrites bytes already written (headers patched at the end).
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data);
    std::uint64_t Size() const { return file_.Size(); }
    // Gives the file its final name: the first candidate (index 0, 1, ...) that does not
    // exist; `candidate` returns an empty path to give up. Returns the name used.
    std::optional<std::filesystem::path> Commit(
        const std::function<std::filesystem::path(int)>& candidate);
    void Abandon() { file_.Abandon(); }
    // The open temporary file, for a library that writes through a descriptor.
    int Descriptor() const { return file_.Descriptor(); }
    const std::filesystem::path& TemporaryPath() const { return file_.TemporaryPath(); }
    // The error number of the last call that failed.
    int Error() const { return error_ != 0 ? error_ : file_.Error().value(); }

    // Test hook for a full disk: at most `bytes` more are written by all capture files of
    // the process (negative: no limit).
    static void SetSpaceLimitForTest(std::int64_t bytes);

private:
    files::AtomicFile file_; // removes the temporary file unless committed
    int error_ = 0; // a refusal of the simulated disk, else 0
};

// Whether a typed file name may be used as the stem of capture files: not empty after
// trimming, no path separators, no "..", no control characters.
bool IsSafeCaptureName(std::string_view name);
