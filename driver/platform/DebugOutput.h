// Stand-in for the debugger output channel: standard error, unless a test captures it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelin::platform {

void OutputDebugLine(std::string_view line);

// Test control: collects every line written while it lives.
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
