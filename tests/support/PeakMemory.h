// The most memory the process has had resident since a start point: what a read of a huge
// file costs, measured as resident memory (an address-sanitized build reserves far more
// address space than it uses, so the virtual size tells nothing).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

class PeakMemory
{
public:
    // Starts measuring: the kernel's high-water mark is reset to what is resident now where
    // it allows that; elsewhere the peak so far counts as the start.
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = Field("VmRSS:");
    }
    // The peak since the start, above what was resident at the start.
    std::uint64_t GrowthBytes() const
    {
        const std::uint64_t peak = Field("VmHWM:");
        return peak > start_ ? peak - start_ : 0;
    }

    // A /proc/self/status field given in kB, in bytes.
    static std::uint64_t Field(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            std::uint64_t kilobytes = 0;
            if (key == name && status >> kilobytes)
                return kilobytes * 1024;
            status.ignore(1 << 16, '\n');
        }
        return 0;
    }

private:
    std::uint64_t start_ = 0;
};

} // namespace test_support
