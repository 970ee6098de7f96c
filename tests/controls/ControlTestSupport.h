// Shared pieces of the control tests: a parent window that records what it receives,
// synthetic mouse and key events, and screenshots.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

struct RecordedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
    friend void PrintTo(const RecordedMessage& m, std::ostream* out)
    {
        *out << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam
             << "}";
    }
};

// A parent widget with a handle that records every message in arrival order and can
// note extra facts at the moment a message arrives.
class RecordingParent : public QWidget, public MessageWindow
{
public:
    RecordingParent() { resize(300, 200); }

    std::vector<RecordedMessage> messages;
    std::function<void(const RecordedMessage&)> onMessage;

    std::vector<RecordedMessage> Only(UINT message) const
    {
        std::vector<RecordedMessage> found;
        for (const auto& m : messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const RecordedMessage recorded {message, wParam, lParam};
        messages.push_back(recorded);
        if (onMessage)
            onMessage(recorded);
        return MessageWindow::WindowProc(message, wParam, lParam);
    }
};

// Delivers every posted message that is waiting.
inline void DrainPosted()
{
    QCoreApplication::sendPostedEvents();
}

inline void SendMouse(
    QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease
        ? Qt::MouseButtons()
        : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
        type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseButtonPress, p);
}
inline void Move(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseMove, p);
}
inline void Release(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseButtonRelease, p);
}
inline void DoubleClick(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseButtonDblClick, p);
}

inline void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Grabs the widget and writes it to <test temp dir>/control_screens/<name>.png.
inline QImage Screenshot(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage();
    const QString folder
        = QString::fromStdString(::testing::TempDir()) + QStringLiteral("control_screens");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// A picture that shows something: more than one colour.
inline bool HasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
