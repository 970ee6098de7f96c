// Least-recently-used thumbnail cells.
#include "browse/ThumbnailCache.h"

// A capacity of 0 becomes 1, so Put never evicts the entry it has just added.
ThumbnailCache::ThumbnailCache(std::size_t capacity)
    : capacity_(capacity > 0 ? capacity : 1)
{ }

QImage ThumbnailCache::Find(const ThumbnailKey& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return {};
    // A hit moves its key to the front of the order. splice relinks the node without copying, so
    // every stored iterator stays valid.
    order_.splice(order_.begin(), order_, found->second.place);
    return found->second.cell;
}

void ThumbnailCache::Put(const ThumbnailKey& key, const QImage& cell)
{
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
        found->second.cell = cell;
        order_.splice(order_.begin(), order_, found->second.place);
        return;
    }
    order_.push_front(key);
    entries_.emplace(key, Entry {cell, order_.begin()});
    // Evicts from the back, the least recently used, until the count is within capacity. The new
    // key sits at the front, so it is never the one evicted.
    while (entries_.size() > capacity_) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
}

void ThumbnailCache::Clear()
{
    entries_.clear();
    order_.clear();
}
