// What identifies a thumbnail: the file's exact path with its size and modification time,
// so a file overwritten in place (a new save of the same name) gets a new picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ThumbnailKey
{
    std::string path;
    std::int64_t size = -1; // -1: no regular file at the path
    std::int64_t modifiedNs = 0;

    // The key of the file as it is on disk now.
    static ThumbnailKey ForFile(const std::string& path);
    friend bool operator==(const ThumbnailKey&, const ThumbnailKey&) = default;
};

struct ThumbnailKeyHash
{
    std::size_t operator()(const ThumbnailKey& key) const
    {
        const std::size_t h = std::hash<std::string> {}(key.path);
        return h ^ (std::hash<std::int64_t> {}(key.size * 1000003 + key.modifiedNs) << 1);
    }
};
