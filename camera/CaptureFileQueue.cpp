// The capture file queue and its list worker.
#include "camera/CaptureFileQueue.h"

#include <utility>

namespace camera {

CaptureFileQueue::CaptureFileQueue(Listed listed)
    : listed_(std::move(listed))
{ }

CaptureFileQueue::~CaptureFileQueue()
{
    Stop();
}

void CaptureFileQueue::Start(int total)
{
    Stop();
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        handed_.clear();
    }
    stop_ = false;
    running_ = true;
    total_ = total;
    worker_ = std::thread([this, total] { Run(total); });
}

void CaptureFileQueue::RequestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // No longer listing from now on, so a file of the next run is never handed to a
        // worker that is only finishing.
        running_ = false;
    }
    wake_.notify_all();
}

void CaptureFileQueue::Stop()
{
    RequestStop();
    if (worker_.joinable())
        worker_.join();
}

void CaptureFileQueue::Append(std::string name)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(name));
    }
    wake_.notify_all();
}

std::vector<std::string> CaptureFileQueue::TakeListed()
{
    std::lock_guard lock(mutex_);
    return std::exchange(handed_, {});
}

std::size_t CaptureFileQueue::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void CaptureFileQueue::Run(int total)
{
    int count = 0;
    while (running_ && count != total && !stop_) {
        {
            std::unique_lock lock(mutex_);
            // Woken by a new name or the stop flag, instead of polling an empty queue.
            wake_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
            if (stop_)
                break;
            handed_.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        ++count;
        listed_(count);
    }
    stop_ = true;
    running_ = false;
}

} // namespace camera
