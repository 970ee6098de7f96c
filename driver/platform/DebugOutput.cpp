// The debugger output stand-in and its capture for tests.
#include "driver/platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ostrelin::platform {
namespace {

std::mutex outputMutex;
bool capturing = false;
std::vector<std::string> captured;

} // namespace

void OutputDebugLine(std::string_view line)
{
    std::lock_guard lock(outputMutex);
    if (capturing) {
        captured.emplace_back(line);
        return;
    }
    // Read on every line, so a host may switch it on while it runs.
    const char* wanted = std::getenv(kDebugOutputVariable);
    if (!wanted || wanted[0] == '\0' || std::string_view(wanted) == "0")
        return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

DebugOutputCapture::DebugOutputCapture()
{
    std::lock_guard lock(outputMutex);
    capturing = true;
    captured.clear();
}

DebugOutputCapture::~DebugOutputCapture()
{
    std::lock_guard lock(outputMutex);
    capturing = false;
    captured.clear();
}

std::vector<std::string> DebugOutputCapture::Lines() const
{
    std::lock_guard lock(outputMutex);
    return captured;
}

} // namespace ostrelin::platform
