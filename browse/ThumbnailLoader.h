// The worker pool that draws thumbnail cells away from the UI thread.
//
// The list asks for the cells it wants, shown page first, and each request replaces every
// one not yet started, so paging or another folder cancels what is no longer wanted. A
// cell already being drawn is not asked for twice. Each finished cell is handed to the
// delivery function on the worker thread that drew it; the list's delivery posts it to
// the UI thread. The destructor drops the queue and joins every worker, so no delivery
// runs once it has returned.
#pragma once

#include "browse/ThumbnailKey.h"
#include "browse/ThumbnailRenderer.h"

#include <QImage>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class ThumbnailLoader
{
public:
    using Delivery = std::function<void(const ThumbnailKey& key, const QImage& cell)>;

    // The pool's size when none is given: a few cores, leaving the rest to the program.
    static int DefaultThreadCount();

    ThumbnailLoader(ThumbnailPlaceholders placeholders, Delivery delivery, int threads = 0,
        int cellWidth = 100, int cellHeight = 80);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // The cells wanted now, most wanted first; replaces the queue.
    void Request(std::vector<ThumbnailKey> keys);
    int ThreadCount() const { return int(workers_.size()); }
    // No cell queued or being drawn.
    bool Idle() const;
    // Blocks until Idle() or the timeout; true when idle. For tests and measurements.
    bool WaitIdle(int timeoutMs) const;

private:
    void Run();

    const ThumbnailPlaceholders placeholders_;
    const Delivery delivery_;
    const int cellWidth_;
    const int cellHeight_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::deque<ThumbnailKey> queue_; // guarded by mutex_
    std::unordered_set<ThumbnailKey, ThumbnailKeyHash> drawing_; // guarded by mutex_
    bool stopping_ = false; // guarded by mutex_
    std::vector<std::thread> workers_;
};
