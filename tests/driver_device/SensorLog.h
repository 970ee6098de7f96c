// What every device test needs that the platform library alone provides: private
// folders for lock and configuration files, file bytes, and the sensor writes read off
// the simulated bridge's HID log.
#pragma once

#include "driver/platform/BridgeTransaction.h"
#include "driver/platform/NamedMutex.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace device_test {

// A folder of its own that is removed again.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ostrelin-device-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::filesystem::path path;
};

// Lock files go into a folder of this test process, so parallel suites never meet.
inline void UsePrivateLockFolder()
{
    static const TemporaryFolder folder;
    ostrelin::platform::SetNamedMutexFolder(folder.path);
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One sensor register write as it crossed the wire.
struct SensorWrite
{
    int reg;
    int value;
    bool operator==(const SensorWrite&) const = default;
};

inline void PrintTo(const SensorWrite& w, std::ostream* os)
{
    *os << "{" << w.reg << " := " << w.value << "}";
}

// The sensor writes in a HID-route log: the data report of an I2C write to the sensor
// carries {0x93, 0xBA, count 2, sub-address length 1, register, value}.
inline std::vector<SensorWrite> SensorWrites(
    const std::vector<ostrelin::platform::BridgeTransaction>& log)
{
    std::vector<SensorWrite> writes;
    for (const auto& t : log) {
        if (t.route != ostrelin::platform::BridgeRoute::Hid
            || t.kind != ostrelin::platform::TransferKind::SetFeature || t.id != 0x93
            || t.sent.size() < 6)
            continue;
        if (t.sent[1] == 0xBA && t.sent[2] == 2 && t.sent[3] == 1)
            writes.push_back({t.sent[4], t.sent[5]});
    }
    return writes;
}

} // namespace device_test
