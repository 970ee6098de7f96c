// Answers to the modal windows of a scenario: message boxes, file dialogs and popup menus.
//
// A modal window runs a nested event loop, so the scenario's own code is not running while
// it is up (the click that opened it has not returned yet). The scenario therefore arms an
// answer before the action that opens the window; a timer, which keeps firing inside the
// nested loop, finds the window as soon as it is the active modal one, records its texts
// and acts on it with real input (Input). A modal window nobody armed an answer for fails
// the test with its text and is closed, as is one whose answer does not fit it, so the
// suite never hangs on a question; an armed answer that no window took fails in
// WaitAnswered. A message box whose texts do not show whole fails the test too.
//
// Made by Program before the program starts (the start-up itself may ask); UI thread.
#pragma once

#include "Waits.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

namespace scenario {

class Modals : public QObject
{
public:
    // Acts on the modal window with real input; false (after failing the test) when the
    // window is not the one it was meant for.
    using Answer = std::function<bool(QWidget& modal)>;

    struct Seen
    {
        QString kind; // the window's class
        QString title;
        QString text; // a message box's text; empty for other windows
        bool answered = false;
    };

    Modals();
    ~Modals() override;
    Modals(const Modals&) = delete;
    Modals& operator=(const Modals&) = delete;

    // The next modal window is answered by `answer`; `what` names it in failures.
    void Expect(const QString& what, Answer answer);
    // The next modal window is a message box showing exactly `text` (under the caption
    // `title`, when one is given); `button` is clicked.
    void ExpectMessageBox(
        const QString& text, QMessageBox::StandardButton button, const QString& title = {});
    // The next modal window is a file dialog: `path` is typed as the file name and Enter
    // accepts it.
    void ExpectFileDialog(const QString& path);
    // The next window is a popup menu, and its item showing `text` is clicked.
    void ExpectMenuItem(const QString& text);
    // The next modal window is a file dialog (the one in front again after a question it
    // asked, for one), and its Cancel button is clicked; `filter` (when given) receives the
    // file type it showed.
    void ExpectFileDialogCancelled(QString* filter = nullptr);
    // The next modal window is a file dialog for several files: `folder` is typed and
    // Enter goes there, then the names are typed quoted ("a.png" "b.png") and Enter
    // accepts them.
    void ExpectFileDialogFiles(const QString& folder, const QStringList& names);

    // Waits until every armed answer was taken; fails naming those still waiting.
    [[nodiscard]] bool WaitAnswered(std::chrono::milliseconds deadline = kDeadline);
    // Fails for every armed answer still waiting and forgets them (a scenario's end).
    void DropUnanswered();
    // Every modal window that appeared, in order.
    const std::vector<Seen>& SeenWindows() const { return seen_; }
    QStringList SeenTexts() const;

private:
    struct Armed
    {
        QString what;
        Answer answer;
        // A popup menu is not modal; it is looked for only while its answer is the next.
        bool popup = false;
    };

    void Poll();
    void Handle(QWidget& modal);
    // Forgets the window handled last once it hides, so that shown again (a menu is made
    // once and popped up at each press) it is a new question, however soon that comes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closes a window nobody answered: Escape first, and if it is still up at the next
    // tick, its own reject or close.
    void Close(QWidget& modal);

    QTimer timer_;
    std::deque<Armed> armed_;
    std::vector<Seen> seen_;
    QPointer<QWidget> current_; // the modal window handled last
    QPointer<QWidget> closing_; // a window being closed because nobody answered it
    QElapsedTimer answeredAt_;
    bool busy_ = false;
};

} // namespace scenario
