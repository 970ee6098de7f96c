// Answers to modal layers.
#include "ModalLayer.h"

#include "Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace scenario {

namespace {

// How often the timer looks for the layer; it keeps firing inside the layer's loop.
constexpr int kPollMs = 10;
// A layer still up this long after its answer did not take the answer: as long as any wait
// of the harness, since a loaded machine can take seconds to close one that did.
constexpr qint64 kCloseAfterAnswerMs = kDeadline.count();
// Escapes sent to a layer left up before the harness gives up on closing it.
constexpr int kClosingEscapes = 3;

void Fail(const QString& why)
{
    ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": " << why.toStdString();
}

// The shown widget of that name, as a user would see it on screen; null when none shows.
QWidget* ShownLayer(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != name || !widget->isVisible())
            continue;
        const QWindow* window = widget->window()->windowHandle();
        if (window != nullptr && window->isExposed())
            return widget;
    }
    return nullptr;
}

void Escape(QWidget& layer)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&layer, &press);
    QCoreApplication::sendEvent(&layer, &release);
}

} // namespace

bool AnswerLayer(const QString& name, const std::function<bool()>& open,
    const std::function<bool(QWidget& layer)>& answer)
{
    bool seen = false;
    bool answered = false;
    bool busy = false;
    bool leftUp = false;
    int escapes = 0;
    QPointer<QWidget> layer;
    QElapsedTimer sinceAnswer;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy)
            return;
        if (!seen) {
            QWidget* shown = ShownLayer(name);
            if (shown == nullptr)
                return;
            seen = true;
            layer = shown;
            busy = true;
            answered = answer(*shown);
            busy = false;
            sinceAnswer.start();
            return;
        }
        if (!layer || !layer->isVisible())
            return;
        if (!leftUp && sinceAnswer.elapsed() > kCloseAfterAnswerMs) {
            leftUp = true;
            Fail(QStringLiteral("the layer \"%1\" stayed up after its answer; it is closed")
                     .arg(name));
        }
        if (leftUp && escapes < kClosingEscapes) {
            ++escapes;
            Escape(*layer);
        }
    });
    poll.start();
    const bool opened = open();
    poll.stop();
    if (!opened)
        return false;
    if (!seen) {
        Fail(QStringLiteral("the layer \"%1\" never showed").arg(name));
        return false;
    }
    if (layer && layer->isVisible()) {
        Fail(QStringLiteral("the layer \"%1\" is still up").arg(name));
        return false;
    }
    return answered && !leftUp;
}

} // namespace scenario
