// Posting, sending and per-window dispatch of the window-message layer.
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Posted window messages run as Qt posted events, so flushing the queue on this thread is what
// handles them in these tests.
void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

// Records every message it is given, in order, with the thread that handled it.
class RecordingWindow : public MessageWindow
{
public:
    struct Received
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::thread::id thread;
    };
    // Each listed message gets a handler that records it and returns 7, so a caller can tell a
    // handled message from an unmapped one, which returns 0.
    explicit RecordingWindow(std::initializer_list<UINT> messages)
    {
        for (UINT message : messages)
            OnMessage(message, [this, message](WPARAM w, LPARAM l) {
                received.push_back({message, w, l, std::this_thread::get_id()});
                return LRESULT {7};
            });
    }
    std::vector<Received> received;
};

TEST(MessageWindow, PostIsHandledAfterTheSenderReturnsAndSendBeforeItContinues)
{
    RecordingWindow target {WM_CAPTURE_PROGRESS, WM_DISPLAY_UPDATED};
    std::vector<std::string> order;
    MessageWindow sender;
    sender.OnMessage(WM_USER, [&](WPARAM, LPARAM) {
        // A post from inside a handler is only queued, so the target has seen nothing yet when the
        // next line checks.
        PostMessage(target.GetSafeHwnd(), WM_CAPTURE_PROGRESS, 1, 0);
        order.push_back(target.received.empty() ? "posted, not yet handled" : "handled too early");
        // A send runs the target's handler before it returns, so the message is already recorded
        // and the handler's 7 comes straight back.
        const LRESULT result = SendMessage(target.GetSafeHwnd(), WM_DISPLAY_UPDATED);
        order.push_back(
            target.received.size() == 1 && result == 7 ? "sent and handled" : "send failed");
        return LRESULT {0};
    });

    SendMessage(sender.GetSafeHwnd(), WM_USER);
    DeliverPosted();

    EXPECT_EQ(order, (std::vector<std::string> {"posted, not yet handled", "sent and handled"}));
    ASSERT_EQ(target.received.size(), 2u);
    // The sent message is recorded first, because it was handled inside the sender's handler; the
    // posted one is recorded only when DeliverPosted runs.
    EXPECT_EQ(target.received[0].message, WM_DISPLAY_UPDATED);
    EXPECT_EQ(target.received[1].message, WM_CAPTURE_PROGRESS);
}

TEST(MessageWindow, PostsFromWorkerThreadsArriveOnTheWindowThreadInOrder)
{
    RecordingWindow target {WM_CAPTURE_PROGRESS};
    const HWND handle = target.GetSafeHwnd();
    constexpr int kCount = 500;
    std::thread worker([handle] {
        // The worker only queues messages; all handling happens later, on the test thread that
        // owns the window.
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(PostMessage(handle, WM_CAPTURE_PROGRESS, static_cast<WPARAM>(i), -i));
    });
    worker.join();
    DeliverPosted();

    ASSERT_EQ(target.received.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(target.received[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(target.received[i].lParam, -i);
        // Each handler runs on the window's own thread, never on the thread that posted the
        // message.
        EXPECT_EQ(target.received[i].thread, std::this_thread::get_id());
    }
}

TEST(MessageWindow, MessagesToADestroyedWindowAreDropped)
{
    auto target = std::make_unique<RecordingWindow>(std::initializer_list<UINT> {WM_STITCH_DONE});
    const HWND handle = target->GetSafeHwnd();
    EXPECT_TRUE(PostMessage(handle, WM_STITCH_DONE, 1, 0)); // still queued when it dies
    // The window dies while one of its messages is still queued, so destruction must invalidate
    // the handle.
    target.reset();

    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_STITCH_DONE, 1, 0));
    // A send to a dead handle returns 0 and calls no handler.
    EXPECT_EQ(SendMessage(handle, WM_STITCH_DONE, 1, 0), 0);
    DeliverPosted(); // the queued message must not reach freed memory

    // A newer window never inherits the dead handle.
    RecordingWindow newer {WM_STITCH_DONE};
    // Handles are not reused, so a late message for the old handle cannot land on the new window.
    EXPECT_NE(newer.GetSafeHwnd(), handle);
}

TEST(MessageWindow, SendFromAnotherThreadIsRefused)
{
    RecordingWindow target {WM_DISPLAY_UPDATED};
    LRESULT result = -1;
    // A send from a thread other than the window's returns 0 and leaves the handler unrun.
    std::thread worker([&] { result = SendMessage(target.GetSafeHwnd(), WM_DISPLAY_UPDATED); });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(target.received.empty());
}

// Two window classes that both map 0x500, each with its own meaning.
class FrameLikeWindow : public MessageWindow
{
public:
    FrameLikeWindow()
    {
        OnMessage(WM_CAMERA_RESTART, [this](WPARAM, LPARAM) {
            ++restarts;
            return LRESULT {0};
        });
    }
    int restarts = 0;
};

class ButtonLikeWindow : public MessageWindow
{
public:
    ButtonLikeWindow()
    {
        OnMessage(WM_SKINBUTTON_UNCHECK, [this](WPARAM, LPARAM) {
            checked = false;
            return LRESULT {0};
        });
    }
    bool checked = true;
};

TEST(MessageWindow, OneValueReachesEachWindowsOwnHandler)
{
    // Both ids have the value 0x500, so dispatch must follow the handlers of the target window,
    // not a shared table of meanings.
    static_assert(WM_CAMERA_RESTART == WM_SKINBUTTON_UNCHECK);
    FrameLikeWindow frame;
    ButtonLikeWindow button;

    PostMessage(frame.GetSafeHwnd(), 0x500);
    DeliverPosted();
    EXPECT_EQ(frame.restarts, 1);
    EXPECT_TRUE(button.checked);

    PostMessage(button.GetSafeHwnd(), 0x500);
    DeliverPosted();
    EXPECT_EQ(frame.restarts, 1);
    EXPECT_FALSE(button.checked);
}

TEST(MessageWindow, UnmappedMessagesReturnZero)
{
    RecordingWindow target {WM_USER};
    // WM_USER + 1 has no handler and gives 0, while the mapped WM_USER gives the recorder's 7.
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_USER + 1), 0);
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_USER), 7);
}

} // namespace
