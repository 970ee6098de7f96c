// Real input for scenarios: widgets found by object name, and mouse, wheel and keys
// delivered through the top-level window the way the window system delivers them, so Qt
// itself hit-tests the topmost child under the point, grabs the mouse on a press, blocks
// windows behind a modal one and moves the focus on a click.
//
// Every action checks first that a user could do it: a widget to click must be shown,
// enabled, of some size, and the topmost widget at that point of its window, under no other
// window of the program and outside any window a modal one blocks. Otherwise the test fails
// saying why (and which widget covers the point) and the action returns false, so a
// scenario writes ASSERT_TRUE(Input::...).
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

#include <optional>
#include <type_traits>

class QComboBox;
class QTabBar;
class QWidget;

namespace scenario {

class Input
{
public:
    // An object-name path: names from the outside in, joined by '/', each looked for among
    // the descendants of the one before it (the first among every top-level window), e.g.
    // Path(CFrameRateDlg::IDD, CFrameRateDlg::IDC_PLAY) is "379/1025". Numbers are the
    // panels' control ids, which the program uses as its widgets' object names.
    template <class... Names>
    static QString Path(const Names&... names)
    {
        QString path;
        ((path += (path.isEmpty() ? QString() : QStringLiteral("/")) + NameText(names)), ...);
        return path;
    }

    // The one widget at `path`; null, with the test failed and the candidates listed, when
    // there is none or more than one, or it is not a T. Find a widget once, before a wait
    // rather than in its condition, so a missing one fails once.
    static QWidget* Find(const QString& path);
    template <class T>
    static T* Find(const QString& path)
    {
        QWidget* widget = Find(path);
        T* typed = dynamic_cast<T*>(widget);
        if (widget != nullptr && typed == nullptr)
            FailWrongType(path, widget);
        return typed;
    }
    // Says what a widget is: its class, object name and object-name path.
    static QString Describe(const QWidget* widget);
    // `widget` is shown, and the window system has put its window on screen since the window
    // was last shown (a window shown again reads as exposed from its last showing until the
    // server has mapped it again).
    static bool OnScreen(const QWidget* widget);
    // The part of `widget` its parents let show, in its own coordinates.
    static QRect ShownPart(const QWidget* widget);
    // What of `widget`'s own window stands over it at `at` (its own coordinates): another
    // widget stacked above it, or the window itself where nothing is; null when it shows.
    static const QWidget* CoveredBy(const QWidget* widget, QPoint at);

    // ---- the mouse (points in the widget's own coordinates; the middle of the part of it
    // that shows when none is given) ----
    [[nodiscard]] static bool Click(QWidget* widget, std::optional<QPoint> at = {},
        Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    [[nodiscard]] static bool DoubleClick(QWidget* widget, std::optional<QPoint> at = {});
    [[nodiscard]] static bool Press(
        QWidget* widget, std::optional<QPoint> at = {}, Qt::MouseButton button = Qt::LeftButton);
    // A move with whatever buttons are held (a drag while one is pressed, a hover otherwise).
    // The point may lie outside the widget: a held button keeps the mouse where it was
    // pressed.
    [[nodiscard]] static bool MoveTo(QWidget* widget, QPoint at);
    [[nodiscard]] static bool Release(
        QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // Press at `from`, a few moves on the way and the release at `to`.
    [[nodiscard]] static bool Drag(QWidget* widget, QPoint from, QPoint to);
    // Wheel notches (positive away from the user) over the point.
    [[nodiscard]] static bool Wheel(QWidget* widget, int notches, std::optional<QPoint> at = {});

    // ---- composite gestures ----
    // A click on the tab at `index` where it is drawn.
    [[nodiscard]] static bool ClickTab(QTabBar* tabs, int index);
    // Opens the combo box's list with a click and clicks the entry showing `entry`.
    [[nodiscard]] static bool Choose(QComboBox* combo, const QString& entry);

    // ---- keys, to the popup in front, or to whatever has the keyboard focus in the window
    // that has the keyboard; a key waits until that window is on screen and no modal window
    // blocks it ----
    // The focus moves as a user moves it: a click on a widget that takes it, or Tab.
    // Gives `window` the keyboard as a window manager does when the window is clicked, and
    // waits until the window system has it there: a bare X server gives it to no window
    // shown later, tells a change a moment after the request, and neither it nor the
    // offscreen platform gives it to any window once a message box has closed. Type into a
    // window just shown only after this, or the keys go to the window behind it.
    [[nodiscard]] static bool GiveKeyboardTo(QWidget* window);
    [[nodiscard]] static bool Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Types the text one key at a time (plain ASCII).
    [[nodiscard]] static bool Type(const QString& text);
    // Presses Tab (Shift+Tab when `backwards`), as a user walks the focus to a control the
    // mouse does not focus, until `widget` has the keyboard focus; fails when a whole round
    // of the focus chain (at most `presses`) never reaches it.
    [[nodiscard]] static bool FocusWithTab(
        QWidget* widget, int presses = 500, bool backwards = false);

private:
    static QString NameText(int id) { return QString::number(id); }
    static QString NameText(const QString& name) { return name; }
    static QString NameText(const char* name) { return QString::fromUtf8(name); }
    static void FailWrongType(const QString& path, const QWidget* widget);
};

} // namespace scenario
