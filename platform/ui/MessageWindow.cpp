// The registry of live windows and the posted-message queue over Qt events.
#include "platform/ui/MessageWindow.h"

#include "platform/ui/Messages.h"
#include "platform/ui/TickClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// A single event type is registered with Qt for every posted message, so MessagePort can tell
// these events apart from Qt's own.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent
{
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(kMessageEvent)
        , message(message)
        , wParam(wParam)
        , lParam(lParam)
    { }
    // The message and its two parameters are copied when posted and handed to Dispatch unchanged.
    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;
};

// The Qt object that carries a window's posted messages and timers. Deleting it
// discards whatever was still queued for the window.
class MessagePort final : public QObject
{
public:
    explicit MessagePort(MessageWindow& owner)
        : owner_(owner)
    { }

    // Message events go straight to the owner's Dispatch on the port's thread, which is the thread
    // that constructed the window; every other event keeps QObject's handling.
    bool event(QEvent* event) override
    {
        if (event->type() != kMessageEvent)
            return QObject::event(event);
        const auto* message = static_cast<const MessageEvent*>(event);
        owner_.Dispatch(message->message, message->wParam, message->lParam);
        return true;
    }

private:
    MessageWindow& owner_;
};

} // namespace

struct MessageWindow::Impl
{
    std::unordered_map<UINT, Handler> handlers;
    // Keyed by timer id: the first SetTimer of an id creates the QTimer, later calls reuse it, and
    // the timer is deleted together with the port.
    std::unordered_map<UINT_PTR, QTimer*> timers; // owned by the port
    // The constructing thread; SendMessage dispatches only when called from this thread.
    std::thread::id thread = std::this_thread::get_id();
    std::unique_ptr<MessagePort> port;
};

// Maps handles to live windows under one mutex, so any thread can post to, test or look up a
// handle while windows are created and destroyed on their own threads.
class WindowRegistry
{
public:
    static WindowRegistry& Instance()
    {
        static WindowRegistry registry;
        return registry;
    }

    HWND Add(MessageWindow* window)
    {
        std::lock_guard lock(mutex_);
        // Handles count up from 1 and are never reused, so 0 never names a live window; for
        // example, the third window made gets 3 even if the first two are already gone.
        const HWND handle = next_++;
        live_.emplace(handle, window);
        return handle;
    }

    void Remove(HWND handle)
    {
        std::lock_guard lock(mutex_);
        // After this call, posts to the handle return false; events already queued wait on the
        // port until the port is deleted with the window's Impl.
        live_.erase(handle);
    }

    bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The lookup and the post happen under one lock, so the window's port cannot be
        // deleted in between by its own thread.
        std::lock_guard lock(mutex_);
        const auto found = live_.find(handle);
        if (found == live_.end())
            return false;
        QCoreApplication::postEvent(
            found->second->impl_->port.get(), new MessageEvent(message, wParam, lParam));
        return true;
    }

    MessageWindow* FindOnThisThread(HWND handle)
    {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(handle);
        // A window found on another thread is treated as absent, so a SendMessage from the wrong
        // thread returns 0 instead of running the handler there.
        if (found == live_.end() || found->second->impl_->thread != std::this_thread::get_id())
            return nullptr;
        return found->second;
    }

    bool Contains(HWND handle)
    {
        std::lock_guard lock(mutex_);
        return live_.contains(handle);
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, MessageWindow*> live_;
    HWND next_ = 1;
};

MessageWindow::MessageWindow()
    : impl_(std::make_unique<Impl>())
{
    // The port exists before the handle is registered, so any Post that finds the handle has a
    // port to queue to.
    impl_->port = std::make_unique<MessagePort>(*this);
    handle_ = WindowRegistry::Instance().Add(this);
}

MessageWindow::~MessageWindow()
{
    WindowRegistry::Instance().Remove(handle_);
    // Under a ManualClock, the window's scheduled ticks are dropped with it, so the clock never
    // fires for a dead handle.
    if (ManualClock* clock = ManualClock::Current())
        clock->CancelAll(handle_);
}

void MessageWindow::OnMessage(UINT message, Handler handler)
{
    impl_->handlers[message] = std::move(handler);
}

LRESULT MessageWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

LRESULT MessageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = impl_->handlers.find(message);
    // An unmapped message returns 0, the same value SendMessage gives for a dead handle.
    if (found == impl_->handlers.end())
        return 0;
    // A copy, because the handler may rebind its own message.
    const Handler handler = found->second;
    return handler(wParam, lParam);
}

UINT_PTR MessageWindow::SetTimer(UINT_PTR id, UINT periodMs)
{
    // With a ManualClock installed, the timer is scheduled on the clock under this handle and id,
    // and no QTimer is made.
    if (ManualClock* clock = ManualClock::Current()) {
        clock->Schedule(handle_, id, periodMs);
        return id;
    }
    // operator[] inserts a null slot for a new id, which the next lines fill; for an existing id,
    // the running timer is restarted with the new period.
    QTimer*& timer = impl_->timers[id];
    if (!timer) {
        timer = new QTimer(impl_->port.get());
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(
            timer, &QTimer::timeout, impl_->port.get(), [this, id] { Dispatch(WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(periodMs));
    return id;
}

bool MessageWindow::KillTimer(UINT_PTR id)
{
    bool killed = false;
    // Both the clock and the QTimer are checked, so a timer is stopped wherever it runs; the
    // result is true if either one was active.
    if (ManualClock* clock = ManualClock::Current())
        killed = clock->Cancel(handle_, id);
    const auto found = impl_->timers.find(id);
    if (found != impl_->timers.end() && found->second->isActive()) {
        found->second->stop();
        killed = true;
    }
    return killed;
}

bool MessageWindow::HasTimer(UINT_PTR id) const
{
    if (ManualClock* clock = ManualClock::Current(); clock && clock->IsScheduled(handle_, id))
        return true;
    const auto found = impl_->timers.find(id);
    return found != impl_->timers.end() && found->second->isActive();
}

HWND HandleOf(const QObject* object)
{
    // A cross-cast that succeeds only for objects whose class derives from both QObject and
    // MessageWindow; a null object also yields 0.
    const auto* window = dynamic_cast<const MessageWindow*>(object);
    return window ? window->GetSafeHwnd() : 0;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowRegistry::Instance().Post(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageWindow* target = WindowRegistry::Instance().FindOnThisThread(window);
    return target ? target->Dispatch(message, wParam, lParam) : 0;
}

bool IsWindow(HWND window)
{
    return WindowRegistry::Instance().Contains(window);
}
