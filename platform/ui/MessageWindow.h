// A window that receives messages: a handle in the registry of live windows, a
// per-window message map and per-window timers.
//
// Posted messages are queued as Qt events to the thread that constructed the window
// and handled there in the order they were posted. Sent messages are direct calls and
// must come from that same thread. Workers therefore only ever post.
#pragma once

#include "platform/ui/WinTypes.h"

#include <functional>
#include <memory>

class QObject;

class MessageWindow
{
public:
    using Handler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;

    MessageWindow();
    virtual ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // The window's handle; stays unique for the life of the process, so a handle kept
    // after the window died never reaches a newer window.
    HWND GetSafeHwnd() const { return handle_; }

    // The control id a child window reports to its parent in wParam.
    int GetDlgCtrlID() const { return controlId_; }
    void SetDlgCtrlID(int id) { controlId_ = id; }

    // Message map: binds a value to a handler of this window (replacing an earlier one).
    void OnMessage(UINT message, Handler handler);

    // Handles one message now, on the window's thread; 0 when the value is not mapped.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    // Starts timer `id` with a period in milliseconds; setting a running id restarts
    // its period. Each tick dispatches WM_TIMER with wParam = id. Returns id.
    UINT_PTR SetTimer(UINT_PTR id, UINT periodMs);
    bool KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const;

protected:
    // The hook subclasses override to see every message before the map (as a window
    // procedure would); the default consults the message map.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class WindowRegistry;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    HWND handle_ = 0;
    int controlId_ = 0;
};

// The handle of `object` when it is a MessageWindow, else 0.
HWND HandleOf(const QObject* object);

// Queues a message for the window's thread; callable from any thread. Returns false
// (and drops the message) when the handle names no live window.
bool PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Calls the window's handler now and returns its result; only from the window's own
// thread. A dead handle, or a call from another thread, returns 0 and does nothing.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Whether the handle names a live window.
bool IsWindow(HWND window);
