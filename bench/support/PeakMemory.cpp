// The peak resident memory of one piece of work, from a fresh process's own report.
#include "bench/support/PeakMemory.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {
namespace {

// The report a child run writes and the parent reads: "peak-<variant>" in the folder, one file per
// variant, so runs of different variants can share a folder.
std::filesystem::path ReportOf(const std::filesystem::path& folder, const std::string& variant)
{
    return folder / ("peak-" + variant);
}

} // namespace

long HighWaterBytes()
{
    std::ifstream status("/proc/self/status");
    // The line reads like "VmHWM:   5120 kB"; stol skips the spaces and stops at " kB", so 5120 kB
    // gives 5242880 bytes. If the file or the line is missing, the result is 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) * 1024L;
    return 0;
}

long PeakOfRun(const char* program, const std::string& variant, const std::filesystem::path& folder)
{
    const std::string folderText = folder.string();
    const pid_t child = ::fork();
    // The child execs this same executable again through /proc/self/exe. _exit(127) runs only when
    // exec fails, and it skips the exit handlers copied from the parent.
    if (child == 0) {
        ::execl("/proc/self/exe", program, "--peak-of", variant.c_str(), folderText.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A failed fork, a wait for another pid, death by signal or a nonzero exit all give -1, and
    // then no report is read.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream report(ReportOf(folder, variant));
    // This stays -1 when the report could not be opened or is empty.
    long bytes = -1;
    report >> bytes;
    return bytes;
}

long PeakBytes(const char* program, const std::string& variant, const std::string& baseline,
    const std::filesystem::path& folder)
{
    // The baseline and the variant run in separate fresh processes one after the other. For
    // example, an idle peak of 40 MB and a busy peak of 140 MB give 100 MB.
    const long idle = PeakOfRun(program, baseline, folder);
    const long busy = PeakOfRun(program, variant, folder);
    return idle < 0 || busy < 0 ? -1 : busy - idle;
}

void RecordPeak(const std::filesystem::path& folder, const std::string& variant)
{
    std::ofstream(ReportOf(folder, variant)) << HighWaterBytes();
}

} // namespace bench
