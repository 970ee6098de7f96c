// The cancel looked at before each unit of a stitch's work.
#include "platform/stitch/StitchWork.h"

namespace stitch {
namespace {

std::atomic<WorkObserver> g_observer {nullptr};

} // namespace

bool StopBefore(const std::atomic<bool>* cancel, WorkUnit unit)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        return true;
    if (const WorkObserver observer = g_observer.load(std::memory_order_acquire))
        observer(unit);
    return false;
}

void ObserveWorkForTest(WorkObserver observer)
{
    g_observer.store(observer, std::memory_order_release);
}

} // namespace stitch
