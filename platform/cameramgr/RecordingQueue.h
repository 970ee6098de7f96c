// Whole frames of a recording on their way from the frame thread to the recording's own
// writer thread: a fixed ring of reused buffers, so the frame thread never waits on an
// encoder and nothing is allocated per frame once every buffer has been filled (Qt-free).
//
// One producer (the frame thread: Acquire, Push, Close) and one consumer (the writer
// thread: Take, Release, Finished). A frame is taken only after it was pushed whole, and
// its buffer comes back only when the writer releases it, so the writer always works on a
// whole frame while the producer fills another.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

template <typename Frame>
class RecordingQueue
{
public:
    enum class Rest
    {
        Keep, // the writer still takes every frame queued before the close
        Discard, // the writer takes nothing after the frame in its hands
    };

    explicit RecordingQueue(std::size_t capacity)
        : slots_(capacity > 0 ? capacity : 1)
    { }
    RecordingQueue(const RecordingQueue&) = delete;
    RecordingQueue& operator=(const RecordingQueue&) = delete;

    // Frame thread: a free buffer to fill, or null. A full queue drops the frame and counts
    // it; a closed one takes no more frames and counts nothing.
    Frame* Acquire()
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return nullptr;
        if (used_ == slots_.size()) {
            ++dropped_;
            return nullptr;
        }
        filling_ = true;
        return &slots_[(head_ + used_) % slots_.size()];
    }
    // Frame thread: hands the buffer from Acquire to the writer (ignored once closed).
    void Push()
    {
        {
            std::lock_guard lock(mutex_);
            if (!filling_)
                return;
            filling_ = false;
            if (closed_)
                return;
            ++used_;
        }
        changed_.notify_all();
    }
    // Writer thread: the oldest frame queued, waiting for one; null once the queue is closed
    // and nothing more is to be taken.
    Frame* Take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return (used_ > 0 && !held_) || (closed_ && (used_ == 0 || rest_ == Rest::Discard));
        });
        if (used_ == 0 || rest_ == Rest::Discard)
            return nullptr;
        inHand_ = true;
        return &slots_[head_];
    }
    // Writer thread: done with the frame from Take; its buffer is free again.
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            if (!inHand_)
                return;
            inHand_ = false;
            head_ = (head_ + 1) % slots_.size();
            --used_;
            ++written_;
        }
        changed_.notify_all();
    }
    // Either thread: the recording ends. A discarding close also cuts short one that kept
    // the queued frames (a recording torn down while it drains); frames once discarded stay
    // discarded.
    void Close(Rest rest)
    {
        {
            std::lock_guard lock(mutex_);
            if (closed_ && (rest_ == Rest::Discard || rest == Rest::Keep))
                return;
            closed_ = true;
            rest_ = rest;
            if (rest == Rest::Discard) {
                // The frame in hand, if any, stays until its release.
                discarded_ += used_ - (inHand_ ? 1 : 0);
                used_ = inHand_ ? 1 : 0;
            }
        }
        changed_.notify_all();
    }
    // Writer thread: it has finished with the recording (file closed, notices posted).
    void Finished()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }
    // Until the writer has written every frame pushed so far, or, once the queue is closed,
    // until it has finished: stepping a recording without a clock of its own. Returns at
    // once while the writer is held.
    void WaitIdle()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || held_ || (!closed_ && used_ == 0); });
    }
    // Tests: the writer takes no frame while held (a discarding close still reaches it), so
    // a test can fill the queue as a slow encoder would.
    void Hold(bool held)
    {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        changed_.notify_all();
    }

    bool Closed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // Frames refused because every buffer was still queued.
    std::uint64_t Dropped() const
    {
        std::lock_guard lock(mutex_);
        return dropped_;
    }
    // Frames queued and then thrown away by a discarding close.
    std::uint64_t Discarded() const
    {
        std::lock_guard lock(mutex_);
        return discarded_;
    }
    std::uint64_t Written() const
    {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> slots_;
    std::size_t head_ = 0; // the oldest queued frame (or the one in hand)
    std::size_t used_ = 0; // frames queued, the one in hand included
    bool filling_ = false;
    bool inHand_ = false;
    bool closed_ = false;
    Rest rest_ = Rest::Keep;
    bool finished_ = false;
    bool held_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t discarded_ = 0;
};
