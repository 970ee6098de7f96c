// Atomic whole-file writes.
#include "platform/measure/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace measure {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.empty() || !path.has_filename())
        return false;
    // mkstemp fills in the six trailing X's with a unique suffix. The temporary file therefore
    // sits in the target's own folder, where the rename below can replace the target in one step.
    std::string pattern = path.string() + ".tmp-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes from `written`. A call that
    // returns 0 or fails, other than by interruption, ends the write as a failure. Empty `bytes`
    // skips the loop.
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file readable by its owner only; a saved measurement file is
    // an ordinary document.
    ok = ok && ::fchmod(fd, 0644) == 0;
    ok = ok && ::fsync(fd) == 0;
    // close runs whatever happened before, so the descriptor is released on every path, and a
    // failing close also fails the write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.data(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the rename has not replaced the target.
    if (!ok)
        ::unlink(name.data());
    return ok;
}

} // namespace measure
