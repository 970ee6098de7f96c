// The cancel looked at before each unit of a stitch's work.
#include "platform/stitch/StitchWork.h"

namespace stitch {
namespace {

std::atomic<WorkObserver> g_observer {nullptr};

void Tell(WorkUnit unit, WorkEvent event)
{
    if (const WorkObserver observer = g_observer.load(std::memory_order_acquire))
        observer(unit, event);
}

} // namespace

bool StopBefore(const std::atomic<bool>* cancel, WorkUnit unit)
{
    const bool stop = cancel && cancel->load(std::memory_order_relaxed);
    Tell(unit, stop ? WorkEvent::Refused : WorkEvent::Allowed);
    return stop;
}

void WorkBegins(WorkUnit unit)
{
    Tell(unit, WorkEvent::Begun);
}

void ObserveWorkForTest(WorkObserver observer)
{
    g_observer.store(observer, std::memory_order_release);
}

} // namespace stitch
