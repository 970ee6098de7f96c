// The drawn thumbnail cells of recently shown files, so paging back and forth and a list
// shifted by a new capture draw from memory; the least recently used cell goes first.
// UI thread only.
#pragma once

#include "browse/ThumbnailKey.h"

#include <QImage>

#include <list>
#include <unordered_map>

class ThumbnailCache
{
public:
    // About 25 MB of 100 x 80 cells.
    static constexpr std::size_t kDefaultCapacity = 800;

    explicit ThumbnailCache(std::size_t capacity = kDefaultCapacity);

    // The cell of exactly this key (path, size and time); null when there is none.
    QImage Find(const ThumbnailKey& key);
    void Put(const ThumbnailKey& key, const QImage& cell);
    std::size_t Size() const { return entries_.size(); }
    void Clear();

private:
    using Order = std::list<ThumbnailKey>;
    struct Entry
    {
        QImage cell;
        Order::iterator place;
    };
    std::size_t capacity_;
    Order order_; // most recently used first
    std::unordered_map<ThumbnailKey, Entry, ThumbnailKeyHash> entries_;
};
