// Message boxes shown with QMessageBox, or handed to the installed sink.
#include "platform/ui/MessageBox.h"

#include "resources/StringTable.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The sink is a function-local static, so it exists on first use; an empty std::function means no
// sink is installed and boxes go to the screen.
ScopedMessageBoxSink::Sink& CurrentSink()
{
    static ScopedMessageBoxSink::Sink sink;
    return sink;
}

int ShowOnScreen(const QString& text, const QString& caption, UINT type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon and the buttons sit in separate nibbles of `type`. For example, MB_YESNO |
    // MB_ICONQUESTION is 0x24, which gives icon 0x20 (Question) and buttons 0x04 (Yes and No). An
    // unknown icon value shows no icon, and an unknown button value falls back to Ok alone.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Ok maps to IDOK, and so does any result that is neither Yes, No nor Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int Show(const QString& text, const QString& caption, UINT type)
{
    // When a sink is installed it answers in place of the screen, and it never receives the
    // caption.
    if (const auto& sink = CurrentSink())
        return sink(text, type);
    return ShowOnScreen(text, caption, type);
}

} // namespace

int AfxMessageBox(const QString& text, UINT type)
{
    return Show(text, QApplication::applicationName(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    return AfxMessageBox(QString::fromUtf8(LoadResString(stringId)), type);
}

int CaptionedMessageBox(UINT stringId, UINT captionId, UINT type)
{
    return Show(QString::fromUtf8(LoadResString(stringId)),
        QString::fromUtf8(LoadResString(captionId)), type);
}

// The new sink is swapped in and the replaced one is kept, so nested scopes restore their sinks in
// reverse order as each is destroyed.
ScopedMessageBoxSink::ScopedMessageBoxSink(Sink sink)
    : previous_(std::exchange(CurrentSink(), std::move(sink)))
{ }

ScopedMessageBoxSink::~ScopedMessageBoxSink()
{
    CurrentSink() = std::move(previous_);
}
