// A file of many gigabytes that costs no disk: a small real start (a picture's header) and
// a hole to its size. Removed when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include <unistd.h>

namespace test_support {

class SparseFile
{
public:
    SparseFile(std::filesystem::path path, std::span<const std::uint8_t> start, std::uint64_t size)
        : path_(std::move(path))
    {
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(start.data()), std::streamsize(start.size()));
        }
        made_ = ::truncate(path_.c_str(), off_t(size)) == 0;
    }
    ~SparseFile()
    {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;

    bool Made() const { return made_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    bool made_ = false;
};

} // namespace test_support
