// Which windows the window system has put on screen since they were last shown. A window's
// exposure lags the window system, and on an X server a window hidden and shown again keeps
// the exposure of its last showing until the server's unmap and map come back: it reads as
// on screen before the server has mapped it again (a list opened a second time, a menu
// popped up again), and input sent to it then goes where the server still has it. The watch
// notes each showing of a window and the first exposure after it.
//
// UI thread only. Program starts the watch before the program makes its first window.
#pragma once

#include <QObject>

#include <unordered_set>

class QWindow;

namespace scenario {

class WindowsOnScreen : public QObject
{
public:
    // Watches every window of the application from now on (once; later calls do nothing).
    static void Watch();
    // `window` is shown and exposed, and was exposed after its latest showing.
    static bool Exposed(const QWindow* window);

private:
    WindowsOnScreen();
    bool eventFilter(QObject* watched, QEvent* event) override;

    static WindowsOnScreen* watch_;
    // Shown, and not exposed since.
    std::unordered_set<const QObject*> waiting_;
};

} // namespace scenario
