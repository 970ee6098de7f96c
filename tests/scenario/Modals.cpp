// Answers to modal windows.
#include "Modals.h"
#include "Waits.h"

#include "Input.h"
#include "TextFit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace scenario {

namespace {

// How often the timer looks for a modal window; it keeps firing inside nested loops.
constexpr int kPollMs = 10;
// A window still up this long after its answer did not take the answer: as long as any wait
// of the harness, since a loaded machine can take seconds to close one that did.
constexpr qint64 kCloseAfterAnswerMs = kDeadline.count();

void Fail(const QString& why)
{
    ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": " << why.toStdString();
}

QString TextOf(const QWidget& modal)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(&modal))
        return box->text();
    return {};
}

QString Shown(const QWidget& modal)
{
    const QString text = TextOf(modal);
    return QStringLiteral("%1 titled \"%2\"%3")
        .arg(Input::Describe(&modal), modal.windowTitle(),
            text.isEmpty() ? QString() : QStringLiteral(" saying \"%1\"").arg(text));
}

} // namespace

Modals::Modals()
{
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
}

Modals::~Modals() = default;

void Modals::Expect(const QString& what, Answer answer)
{
    armed_.push_back({what, std::move(answer)});
}

void Modals::ExpectMenuItem(const QString& text)
{
    const QString what = QStringLiteral("the menu item \"%1\"").arg(text);
    armed_.push_back({what,
        [text](QWidget& popup) {
            auto* menu = qobject_cast<QMenu*>(&popup);
            const QList<QAction*> actions = menu ? menu->actions() : QList<QAction*> {};
            const auto item = std::find_if(actions.begin(), actions.end(),
                [&text](const QAction* action) { return action->text() == text; });
            if (item == actions.end()) {
                Fail(QStringLiteral("expected a menu with the item \"%1\", but %2 appeared")
                         .arg(text, Shown(popup)));
                return false;
            }
            return Input::Click(menu, menu->actionGeometry(*item).center());
        },
        true});
}

void Modals::ExpectMessageBox(
    const QString& text, QMessageBox::StandardButton button, const QString& title)
{
    Expect(
        QStringLiteral("the message box \"%1\"").arg(text), [text, button, title](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr || box->text() != text) {
                Fail(QStringLiteral("expected the message box \"%1\", but %2 appeared")
                         .arg(text, Shown(modal)));
                return false;
            }
            // A wrong caption fails the test, but the answer is still given so the scenario
            // goes on as the user would.
            if (!title.isEmpty() && box->windowTitle() != title)
                Fail(QStringLiteral("the message box \"%1\" is titled \"%2\", not \"%3\"")
                         .arg(text, box->windowTitle(), title));
            QAbstractButton* press = box->button(button);
            if (press == nullptr) {
                Fail(QStringLiteral("the message box \"%1\" has no button %2")
                         .arg(text)
                         .arg(button));
                return false;
            }
            return Input::Click(press);
        });
}

void Modals::ExpectFileDialog(const QString& path)
{
    Expect(QStringLiteral("a file dialog to take \"%1\"").arg(path), [path](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        QLineEdit* name
            = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name == nullptr) {
            Fail(QStringLiteral("expected a file dialog for \"%1\", but %2 appeared")
                     .arg(path, Shown(modal)));
            return false;
        }
        return Input::GiveKeyboardTo(dialog) && Input::Click(name)
            && Input::Key(Qt::Key_A, Qt::ControlModifier) && Input::Type(path)
            && Input::Key(Qt::Key_Return);
    });
}

void Modals::ExpectFileDialogCancelled(QString* filter)
{
    Expect(QStringLiteral("a file dialog to cancel"), [filter](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        auto* buttons
            = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
        QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        if (cancel == nullptr) {
            Fail(QStringLiteral("expected a file dialog to cancel, but %1 appeared")
                     .arg(Shown(modal)));
            return false;
        }
        if (filter != nullptr)
            *filter = dialog->selectedNameFilter();
        return Input::Click(cancel);
    });
}

void Modals::ExpectFileDialogFiles(const QString& folder, const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    const QString line = quoted.join(QLatin1Char(' '));
    Expect(QStringLiteral("a file dialog to take %1 in \"%2\"").arg(line, folder),
        [folder, line](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            QLineEdit* name
                = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name == nullptr) {
                Fail(QStringLiteral("expected a file dialog for %1, but %2 appeared")
                         .arg(line, Shown(modal)));
                return false;
            }
            const auto typeLine = [name](const QString& text) {
                return Input::Click(name) && Input::Key(Qt::Key_A, Qt::ControlModifier)
                    && Input::Type(text) && Input::Key(Qt::Key_Return);
            };
            // Enter on a folder's path goes into it and leaves the dialog open (the keyboard
            // then with the field's completion list, if it shows).
            return Input::GiveKeyboardTo(dialog) && typeLine(folder)
                && WaitUntil(
                    [dialog, folder] {
                        return dialog->directory().absolutePath() == QDir(folder).absolutePath();
                    },
                    QStringLiteral("the file dialog to show \"%1\"").arg(folder))
                && typeLine(line);
        });
}

bool Modals::WaitAnswered(std::chrono::milliseconds deadline)
{
    return WaitUntil([this] { return armed_.empty(); },
        QStringLiteral("the armed modal windows to appear"),
        [this] {
            QStringList waiting;
            for (const Armed& armed : armed_)
                waiting << armed.what;
            return QStringLiteral("still waiting for %1; seen: [%2]")
                .arg(waiting.join(", "), SeenTexts().join("; "));
        },
        deadline);
}

void Modals::DropUnanswered()
{
    for (const Armed& armed : armed_)
        Fail(QStringLiteral("%1 never appeared").arg(armed.what));
    armed_.clear();
}

QStringList Modals::SeenTexts() const
{
    QStringList texts;
    for (const Seen& seen : seen_)
        texts << (seen.text.isEmpty() ? seen.title : seen.text);
    return texts;
}

void Modals::Poll()
{
    if (busy_)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && !armed_.empty() && armed_.front().popup)
        modal = QApplication::activePopupWidget();
    if (modal == nullptr) {
        // A window shown again later is a new question.
        current_ = nullptr;
        closing_ = nullptr;
        return;
    }
    if (modal == closing_) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        closing_ = nullptr;
        return;
    }
    if (modal == current_) {
        if (answeredAt_.elapsed() > kCloseAfterAnswerMs) {
            Fail(QStringLiteral("%1 stayed up after its answer").arg(Shown(*modal)));
            Close(*modal);
        }
        return;
    }
    // Answered only once it is laid out and on screen, as a user sees it.
    if (!Input::OnScreen(modal))
        return;
    if (current_ != nullptr)
        current_->removeEventFilter(this);
    current_ = modal;
    modal->installEventFilter(this);
    answeredAt_.start();
    busy_ = true;
    Handle(*modal);
    busy_ = false;
}

bool Modals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == current_) {
        watched->removeEventFilter(this);
        current_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void Modals::Handle(QWidget& modal)
{
    Seen seen {Input::Describe(&modal), modal.windowTitle(), TextOf(modal), false};
    // Qt allows widgets on the UI thread only; one made by a worker is a fault of its own,
    // whatever it says.
    if (modal.thread() != QCoreApplication::instance()->thread())
        Fail(QStringLiteral("%1 was made off the UI thread").arg(Shown(modal)));
    if (qobject_cast<const QMessageBox*>(&modal) != nullptr)
        for (const QString& fault : TextsThatDoNotFit(&modal))
            Fail(QStringLiteral("%1: %2").arg(Shown(modal), fault));
    if (armed_.empty()) {
        seen_.push_back(seen);
        Fail(QStringLiteral("%1 appeared unexpectedly; it is closed").arg(Shown(modal)));
        Close(modal);
        return;
    }
    const Armed next = std::move(armed_.front());
    armed_.pop_front();
    // A user's window manager gives a dialog the keyboard as it maps it; a bare X server
    // gives it to no window shown later, and tells a change a moment after it happened, so
    // an answer's keys would go to the window behind. A popup menu takes the keys itself.
    if (!next.popup && !Input::GiveKeyboardTo(&modal)) {
        seen_.push_back(seen);
        Close(modal);
        return;
    }
    seen.answered = next.answer(modal);
    seen_.push_back(seen);
    if (!seen.answered)
        Close(modal);
}

void Modals::Close(QWidget& modal)
{
    closing_ = &modal;
    if (QWindow* window = modal.windowHandle())
        QTest::keyClick(window, Qt::Key_Escape);
}

} // namespace scenario
