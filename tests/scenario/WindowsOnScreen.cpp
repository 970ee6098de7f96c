// The watch over the windows the window system has put on screen.
#include "WindowsOnScreen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace scenario {

WindowsOnScreen* WindowsOnScreen::watch_ = nullptr;

WindowsOnScreen::WindowsOnScreen()
    : QObject(QCoreApplication::instance())
{ }

void WindowsOnScreen::Watch()
{
    if (watch_ != nullptr || QCoreApplication::instance() == nullptr)
        return;
    // Owned by the application, and gone with it.
    watch_ = new WindowsOnScreen();
    QObject::connect(watch_, &QObject::destroyed, [] { watch_ = nullptr; });
    QCoreApplication::instance()->installEventFilter(watch_);
}

bool WindowsOnScreen::Exposed(const QWindow* window)
{
    return window != nullptr && window->isVisible() && window->isExposed()
        && (watch_ == nullptr || !watch_->waiting_.contains(window));
}

bool WindowsOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A window is told it shows before the window system is asked to map it, so the first
    // exposure after this comes from that map.
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWindowType())
            waiting_.insert(watched);
        break;
    case QEvent::Hide:
        waiting_.erase(watched);
        break;
    case QEvent::Expose:
        if (watched->isWindowType() && static_cast<const QWindow*>(watched)->isExposed())
            waiting_.erase(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace scenario
