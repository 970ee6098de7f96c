// The driver's message list, shared by every thread of the process.
#include "driver/platform/MessageSink.h"

#include "driver/platform/DebugOutput.h"

#include <mutex>
#include <utility>

namespace ostrelin::platform {
namespace {

// A host that never reads still must not make the list grow without end.
constexpr std::size_t kKeptMessages = 64;

std::mutex messagesMutex;
std::vector<std::string> messages;

} // namespace

void ShowMessage(std::string_view text)
{
    OutputDebugLine(text);
    std::lock_guard lock(messagesMutex);
    if (messages.size() == kKeptMessages)
        messages.erase(messages.begin());
    messages.emplace_back(text);
}

std::vector<std::string> TakeMessages()
{
    std::lock_guard lock(messagesMutex);
    return std::exchange(messages, {});
}

} // namespace ostrelin::platform
