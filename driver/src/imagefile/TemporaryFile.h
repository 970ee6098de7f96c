// A file written under a temporary name beside its final path and renamed into place
// only when every byte reached the disk, so a failed save leaves no partial file.
#pragma once

#include <cstdio>
#include <string>

namespace ostrelin {

class TemporaryFile
{
public:
    explicit TemporaryFile(std::string finalPath);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Open();
    std::FILE* Stream() const { return stream_; }
    // Flushes, closes and renames over the final path; on any failure the temporary
    // file is removed and false returned.
    bool Commit();
    void Discard();

private:
    std::string finalPath_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
};

} // namespace ostrelin
