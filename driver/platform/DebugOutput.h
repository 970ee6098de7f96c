// Stand-in for the debugger output channel: silent unless the host asks for it, or a test
// captures it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelin::platform {

// The environment variable that sends the debug output to standard error: set to anything
// but empty or "0". A library must not write into its host's standard error on its own.
inline constexpr const char* kDebugOutputVariable = "OSTRELIN_DEBUG";

void OutputDebugLine(std::string_view line);

// Test control: collects every line written while it lives, whatever the variable says.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::vector<std::string> Lines() const;
};

} // namespace ostrelin::platform
