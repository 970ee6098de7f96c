// Where the driver's user-facing messages go: a driver library shows no message boxes, it
// leaves its texts for the host to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelin::platform {

// Keeps the text for the host and writes it to the debug output.
void ShowMessage(std::string_view text);

// Every message shown since the last call, oldest first.
std::vector<std::string> TakeMessages();

} // namespace ostrelin::platform
