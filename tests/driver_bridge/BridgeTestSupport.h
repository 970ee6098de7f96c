// Shared helpers of the bridge tests: a private lock folder, report builders and log views.
#pragma once

#include "driver/platform/BridgeTransaction.h"
#include "driver/platform/NamedMutex.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bridge_test {

// Lock files go into a folder of this test process, so parallel suites never meet.
inline void UsePrivateLockFolder()
{
    struct Folder
    {
        Folder()
        {
            std::string pattern
                = (std::filesystem::temp_directory_path() / "ostrelin-bridge-test-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                std::abort();
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    ostrelin::platform::SetNamedMutexFolder(folder.path);
}

// A buffer of `length` bytes starting with `head`, zero after it.
inline std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> head, std::size_t length)
{
    std::vector<std::uint8_t> bytes(head);
    bytes.resize(length, 0);
    return bytes;
}

inline std::uint32_t Load32(const std::vector<std::uint8_t>& buffer, std::size_t offset)
{
    return std::uint32_t {buffer.at(offset)} | std::uint32_t {buffer.at(offset + 1)} << 8
        | std::uint32_t {buffer.at(offset + 2)} << 16 | std::uint32_t {buffer.at(offset + 3)} << 24;
}

// One logged call reduced to what the sequence tests compare.
struct Call
{
    ostrelin::platform::TransferKind kind;
    std::uint32_t id;
    std::vector<std::uint8_t> sent;
    bool operator==(const Call&) const = default;
};

inline void PrintTo(const Call& call, std::ostream* os)
{
    *os << "{kind " << static_cast<int>(call.kind) << ", id 0x" << std::hex << call.id << ",";
    std::size_t last = call.sent.size();
    while (last > 0 && call.sent[last - 1] == 0)
        --last;
    for (std::size_t i = 0; i < last; ++i)
        *os << " " << static_cast<int>(call.sent[i]);
    *os << std::dec << " (" << call.sent.size() << " bytes)}";
}

inline std::vector<Call> Calls(const std::vector<ostrelin::platform::BridgeTransaction>& log)
{
    std::vector<Call> calls;
    for (const auto& t : log)
        calls.push_back({t.kind, t.id, t.sent});
    return calls;
}

} // namespace bridge_test
