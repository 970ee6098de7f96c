// The adjustment worker's loop.
#include "app/AdjustWorker.h"

#include "picture/ImageManager.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <chrono>

AdjustWorker::AdjustWorker(CImageManager& engine, HWND view, Render render)
    : engine_(engine)
    , view_(view)
    , render_(std::move(render))
{
    if (!render_)
        render_ = [this] { return engine_.ApplyPendingAdjustments(); };
}

AdjustWorker::~AdjustWorker()
{
    Stop();
}

void AdjustWorker::Start()
{
    if (thread_.joinable())
        return;
    run_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void AdjustWorker::Stop()
{
    {
        std::lock_guard lock(wakeMutex_);
        run_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool AdjustWorker::AnyPending() const
{
    return engine_.IsSaturationPending() || engine_.IsBrightnessPending()
        || engine_.IsContrastPending() || engine_.IsGammaPending() || engine_.IsLevelsPending()
        || engine_.IsSharpenPending();
}

bool AdjustWorker::Step()
{
    if (!AnyPending())
        return false;
    // A render that lost its source to a new picture (or found none) swapped nothing in;
    // the request stays pending and a later step renders it, after the usual rest so a
    // request without a picture never spins.
    if (render_() != 1)
        return false;
    PostMessage(view_, WM_DISPLAY_UPDATED);
    return true;
}

void AdjustWorker::Loop()
{
    while (run_.load()) {
        if (Step())
            continue;
        std::unique_lock lock(wakeMutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return !run_.load(); });
    }
}
