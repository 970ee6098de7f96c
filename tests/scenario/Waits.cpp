// The harness's rounds and waits.
#include "Waits.h"

#include "CameraClockHold.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>

namespace scenario {

namespace {

// How far the simulated clock moves in a round that has no frame due sooner.
constexpr unsigned kIdleClockMs = 1000;
// A round waits for the next event at most this long, so a round with nothing to handle
// still comes back to its caller.
constexpr int kRoundWakeMs = 10;
// Rounds a file's size must stay unchanged before it counts as written.
constexpr int kSteadyRounds = 3;

// A function-local static, so Step and CurrentStep share one name that lives for the whole run; it
// stays empty until the first Step.
QString& StepName()
{
    static QString step;
    return step;
}

} // namespace

void Step(const QString& what)
{
    StepName() = what;
    // Flushed at once, so the step line shows in the log ahead of any failure or crash that
    // follows it.
    std::printf("[   STEP   ] %s\n", what.toUtf8().constData());
    std::fflush(stdout);
}

QString CurrentStep()
{
    // An empty name is the only sign that no step has begun yet.
    return StepName().isEmpty() ? QStringLiteral("(before the first step)") : StepName();
}

void Round()
{
    // Events posted so far are delivered and pending ones handled before the camera moves, so the
    // program has reacted to the previous frame.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // When PumpFrames reports 0 for a frame due within kIdleClockMs, VlxSimPump moves the clock on
    // by that much instead, so a wait on a slow frame rate still advances; with a CameraClockHold
    // alive neither runs.
    if (!CameraClockHold::Held() && VlxSimManager().PumpFrames(1, kIdleClockMs) == 0)
        VlxSimPump(kIdleClockMs);
    // The empty single-shot timer puts an event at most kRoundWakeMs ahead, so the
    // WaitForMoreEvents below cannot block when nothing else arrives.
    QTimer::singleShot(kRoundWakeMs, [] {});
    // Sent again because the camera step may have posted events of its own.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool WaitUntil(const std::function<bool()>& done, const QString& what,
    const std::function<QString()>& seen, std::chrono::milliseconds deadline)
{
    QElapsedTimer timer;
    timer.start();
    // `done` is checked before the first round, so a result that already holds costs no round at
    // all.
    while (!done()) {
        // The deadline is checked only after `done` fails, so a result seen on the last check
        // still counts.
        if (timer.elapsed() > deadline.count()) {
            ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": waited "
                          << deadline.count() << " ms for " << what.toStdString()
                          << (seen ? "\n  last seen: " + seen().toStdString() : std::string());
            return false;
        }
        Round();
    }
    return true;
}

bool WaitForFile(const std::filesystem::path& file, std::uintmax_t minimumBytes,
    std::chrono::milliseconds deadline)
{
    // `steadyRounds` counts consecutive checks reading the same size: sizes 500, 500, 500, 500
    // give 0, 1, 2, 3, so with `minimumBytes` up to 500 the wait ends at the fourth check, and any
    // growth resets the count.
    std::uintmax_t lastSize = 0;
    int steadyRounds = 0;
    const auto size = [&] {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(file, error);
        // A file that is missing or unreadable reads as 0 bytes, so it never meets the default
        // minimum of 1.
        return error ? 0 : bytes;
    };
    return WaitUntil(
        [&] {
            const std::uintmax_t bytes = size();
            steadyRounds = bytes == lastSize ? steadyRounds + 1 : 0;
            lastSize = bytes;
            return bytes >= minimumBytes && steadyRounds >= kSteadyRounds;
        },
        QStringLiteral("the file %1 (at least %2 bytes, no longer growing)")
            .arg(QString::fromStdString(file.string()))
            .arg(minimumBytes),
        [&] {
            return std::filesystem::exists(file) ? QStringLiteral("%1 bytes").arg(size())
                                                 : QStringLiteral("no such file");
        },
        deadline);
}

// A null widget or any other widget type yields an empty text, since qobject_cast of null gives
// null.
QString ShownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget))
        return box->toPlainText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return {};
}

double ShownPercent(const QWidget* widget)
{
    const QString shown = widget != nullptr ? ShownText(widget) : QString();
    // "41.9%" loses its trailing '%' and becomes 41.9 / 100 = 0.419; text without a number, or a
    // null widget, converts to 0.
    return QStringView(shown).chopped(shown.endsWith(u'%') ? 1 : 0).toDouble() / 100.0;
}

bool WaitForText(const QWidget* widget, const QString& text, std::chrono::milliseconds deadline)
{
    // `widget` must not be null: its object name is read to build the message.
    return WaitUntil([&] { return ShownText(widget) == text; },
        QStringLiteral("\"%1\" to show in %2").arg(text, widget->objectName()),
        [&] { return QStringLiteral("\"%1\"").arg(ShownText(widget)); }, deadline);
}

QImage ScreenPixels(const QWidget* widget)
{
    const QWidget* top = widget->window();
    // The widget's corner in its top-level window's coordinates, since grabWindow takes an offset
    // within that window.
    const QPoint corner = widget->mapTo(top, QPoint(0, 0));
    const QPixmap shown = top->screen()->grabWindow(
        top->winId(), corner.x(), corner.y(), widget->width(), widget->height());
    // Converted to RGB32 so that grabs, and images passed to WaitForChange and MeanBrightness,
    // compare and read in one format.
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

bool WaitForChange(const QWidget* widget, const QImage& before, const QString& what,
    std::chrono::milliseconds deadline)
{
    // A fresh grab each round; QImage inequality also holds when the size differs, so a resized
    // widget counts as changed.
    return WaitUntil([&] { return ScreenPixels(widget) != before; }, what,
        [&] {
            return QStringLiteral("the same %1 x %2 pixels")
                .arg(before.width())
                .arg(before.height());
        },
        deadline);
}

double MeanBrightness(const QImage& image)
{
    // A null image gives 0 rather than dividing by a zero pixel count.
    if (image.isNull())
        return 0.0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            sum += qGray(row[x]);
    }
    return sum / (double(pixels.width()) * pixels.height());
}

} // namespace scenario
