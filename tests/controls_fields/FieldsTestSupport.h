// Shared pieces of the field and frame control tests: a parent that records the
// messages it receives, synthetic mouse events and screenshots.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

inline void PrintTo(const Received& r, std::ostream* os)
{
    *os << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << ", " << r.lParam
        << "}";
}

class RecordingParent : public QWidget, public MessageWindow
{
public:
    RecordingParent() { resize(320, 200); }

    std::vector<Received> messages;

    std::vector<Received> Only(UINT message) const
    {
        std::vector<Received> found;
        for (const Received& m : messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, wParam, lParam});
        return MessageWindow::WindowProc(message, wParam, lParam);
    }
};

// Delivers what was posted.
inline void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline void SendMouse(
    QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(
        type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, at, b, b);
}
inline void Drag(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}

// Writes the widget's picture to the tests' temporary folder and returns it.
inline QImage Screenshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder
        = QString::fromStdString(::testing::TempDir()) + QStringLiteral("controls_fields");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Makes the widget's window the active one, so focus can move inside it.
inline void Activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    Pump();
}
