// Thumbnail workers.
#include "browse/ThumbnailLoader.h"

#include <algorithm>
#include <chrono>

int ThumbnailLoader::DefaultThreadCount()
{
    const int cores = int(std::thread::hardware_concurrency());
    // Eight cores give clamp(7, 1, 4) = 4 workers. One core gives 1. hardware_concurrency() may
    // return 0, which gives -1, clamped to 1.
    return std::clamp(cores - 1, 1, 4);
}

ThumbnailLoader::ThumbnailLoader(ThumbnailPlaceholders placeholders, Delivery delivery, int threads,
    int cellWidth, int cellHeight)
    : placeholders_(std::move(placeholders))
    , delivery_(std::move(delivery))
    , cellWidth_(cellWidth)
    , cellHeight_(cellHeight)
{
    const int count = threads > 0 ? threads : DefaultThreadCount();
    workers_.reserve(std::size_t(count));
    // Threads start here and capture this. The mutex, queue and condition variables are declared
    // before workers_, so they are already built.
    for (int i = 0; i < count; ++i)
        workers_.emplace_back([this] { Run(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Under the lock, waiting workers see stopping_ and return. A worker inside
        // RenderThumbnail still delivers its cell before join returns.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void ThumbnailLoader::Request(std::vector<ThumbnailKey> keys)
{
    {
        std::lock_guard lock(mutex_);
        // Unstarted keys from the last request are dropped. A key being drawn or already queued
        // from this request is skipped, so no cell is drawn twice at once.
        queue_.clear();
        for (ThumbnailKey& key : keys) {
            if (drawing_.count(key) || std::find(queue_.begin(), queue_.end(), key) != queue_.end())
                continue;
            queue_.push_back(std::move(key));
        }
    }
    wake_.notify_all();
}

bool ThumbnailLoader::Idle() const
{
    std::lock_guard lock(mutex_);
    return queue_.empty() && drawing_.empty();
}

bool ThumbnailLoader::WaitIdle(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [this] { return queue_.empty() && drawing_.empty(); });
}

void ThumbnailLoader::Run()
{
    for (;;) {
        ThumbnailKey key;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups. stopping_ is checked before popping, so on
            // shutdown any queued keys are never drawn.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            key = std::move(queue_.front());
            queue_.pop_front();
            // The key enters drawing_ under the same lock that popped it. Idle() therefore never
            // sees it in neither set.
            drawing_.insert(key);
        }
        const QImage cell = RenderThumbnail(key.path, cellWidth_, cellHeight_, placeholders_);
        // The delivery runs without mutex_ held, on this worker's thread.
        delivery_(key, cell);
        {
            std::lock_guard lock(mutex_);
            drawing_.erase(key);
            if (queue_.empty() && drawing_.empty())
                idle_.notify_all();
        }
    }
}
