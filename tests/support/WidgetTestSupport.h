// Shared pieces of the widget tests: a parent window that records what it receives,
// synthetic mouse and key events, screenshots and window activation.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
    RecordingParent() { resize(320, 200); }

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

// Delivers every posted message that is waiting, then whatever else is pending.
inline void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline void SendMouse(
    QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(
        type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, at, b, b);
}
// A move with the left button held by default, as in a drag; pass Qt::NoButton to hover.
inline void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
inline void DoubleClick(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonDblClick, at, b, b);
}

inline void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Grabs the widget, writes it to <test temp dir>/<folder>/<name>.png and returns it.
// Opaque RGB32, so pixels compare equal to plain qRgb colours.
inline QImage Screenshot(QWidget* widget, const QString& folder, const QString& name)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QString::fromStdString(::testing::TempDir()) + folder;
    QDir().mkpath(path);
    image.save(path + u'/' + name + QStringLiteral(".png"));
    return image;
}

// Gives `panel` the flat colour of the skin's panels behind the controls on it.
inline void FillAsPanel(QWidget& panel)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(195, 205, 227));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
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

// The first pixel, row by row, at which two pictures of one size differ.
inline std::optional<QPoint> FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::nullopt;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

// Makes the widget's window the active one, so focus can move inside it.
inline void Activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    Pump();
}
