// The picture view's adjustment worker: keeps the engine's display picture in step with
// the adjustments the panels request, and tells the view when a new picture is in.
//
// Threads: Start and Stop run on the UI thread; the loop runs on the worker's own thread.
// The worker never waits for the UI thread: the engine swaps the re-rendered picture in
// under its own lock, then the worker only posts WM_DISPLAY_UPDATED to the view. Stop
// wakes a worker that is between polls at once and joins it; a render under way is
// finished first, and its notice to a view that is gone meanwhile is dropped.
#pragma once

#include "platform/ui/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CImageManager;

class AdjustWorker
{
public:
    // How long the worker rests when nothing is pending.
    static constexpr int kPollMs = 10;

    // Re-renders the display picture; 1 when a new picture was swapped in. The default is
    // the engine's own; tests put a slow render in its place.
    using Render = std::function<int()>;

    AdjustWorker(CImageManager& engine, HWND view, Render render = {});
    ~AdjustWorker();
    AdjustWorker(const AdjustWorker&) = delete;
    AdjustWorker& operator=(const AdjustWorker&) = delete;

    void Start();
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    // Whether Stop has been asked for (a long render may look).
    bool StopRequested() const { return !run_.load(); }

    // One poll: when an adjustment is pending, renders it and posts the notice. Returns
    // whether a new picture went in. The thread calls it in a loop; tests call it directly.
    bool Step();

private:
    bool AnyPending() const;
    void Loop();

    CImageManager& engine_;
    const HWND view_;
    Render render_;
    std::atomic<bool> run_ {true};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};
