// Real input through the top-level windows.
#include "Input.h"

#include "Waits.h"
#include "WindowsOnScreen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace scenario {

namespace {

// Moves on the way of a drag, so the widget sees it travel.
constexpr int kDragSteps = 4;

QString ClassName(const QWidget* widget)
{
    const char* mangled = typeid(*widget).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : mangled);
}

QString NamePath(const QWidget* widget)
{
    QStringList names;
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QStringLiteral("-") : w->objectName());
    return names.join(u'/');
}

void Fail(const QString& what, const QString& why)
{
    ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": cannot " << what.toStdString()
                  << ": " << why.toStdString();
}

// The modal window in front that blocks the window system's `window`, or null when it is
// free: windows that stand on the modal one (its pop-ups) take input too.
QWidget* BlockingModal(const QWindow* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return nullptr;
    for (const QWindow* w = window; w != nullptr; w = w->transientParent())
        if (w == modal->windowHandle())
            return nullptr;
    return modal;
}

// The modal window in front that blocks the top-level `window`, or null when it is free.
QWidget* BlockingModal(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window || modal->isAncestorOf(window))
        return nullptr;
    return BlockingModal(window->windowHandle());
}

// Another window of the program that stands over `global`, the point of `window`: a tool
// window or pop-up shown over it takes what a user presses there and hides the picture (a
// bare X server puts a tool window at the screen's corner, a window manager where it
// likes). Null when none does; a tooltip counts for nothing, a press only hides it.
const QWidget* CoveringWindow(const QWidget* window, QPoint global)
{
    const QWidget* over = QApplication::topLevelAt(global);
    if (over == nullptr || over == window || over->windowType() == Qt::ToolTip)
        return nullptr;
    return over;
}

// Why a user could not press the widget at `at`; empty when nothing stands in the way.
QString Obstacle(const QWidget* widget, QPoint at)
{
    if (widget->isHidden() || !widget->isVisible()) {
        const QWidget* hidden = widget;
        while (hidden->parentWidget() != nullptr && !hidden->isHidden())
            hidden = hidden->parentWidget();
        return hidden == widget
            ? QStringLiteral("it is hidden")
            : QStringLiteral("it is hidden with %1").arg(Input::Describe(hidden));
    }
    if (!widget->isEnabled())
        return QStringLiteral("it is disabled");
    if (widget->width() <= 0 || widget->height() <= 0)
        return QStringLiteral("it has no size (%1 x %2)")
            .arg(widget->width())
            .arg(widget->height());
    if (!widget->rect().contains(at))
        return QStringLiteral("(%1, %2) lies outside its %3 x %4")
            .arg(at.x())
            .arg(at.y())
            .arg(widget->width())
            .arg(widget->height());
    if (Input::ShownPart(widget).isEmpty())
        return QStringLiteral("none of it shows: its parents cut it off");
    if (!Input::ShownPart(widget).contains(at))
        return QStringLiteral("(%1, %2) of it is cut off by its parents").arg(at.x()).arg(at.y());
    const QWidget* top = widget->window();
    if (!Input::OnScreen(top))
        return QStringLiteral("its window is not on screen");
    if (const QWidget* modal = BlockingModal(top))
        return QStringLiteral("the modal %1 blocks its window").arg(Input::Describe(modal));
    if (const QWidget* over = CoveringWindow(top, widget->mapToGlobal(at)))
        return QStringLiteral("%1 stands over it at (%2, %3)")
            .arg(Input::Describe(over))
            .arg(at.x())
            .arg(at.y());
    if (const QWidget* hit = Input::CoveredBy(widget, at))
        return QStringLiteral("%1 covers it at (%2, %3)")
            .arg(Input::Describe(hit))
            .arg(at.x())
            .arg(at.y());
    return {};
}

// The widget's window and the point in it, once a user could press there.
bool Reach(QWidget* widget, std::optional<QPoint>& at, const QString& action, QWindow*& window,
    QPoint& inWindow)
{
    if (widget == nullptr) {
        Fail(action, QStringLiteral("there is no such widget"));
        return false;
    }
    if (!at)
        at = Input::ShownPart(widget).center();
    // A window just shown comes on screen a moment later on a window system (offscreen at
    // once): a user waits until it is there before pressing in it.
    const QPointer<QWidget> top = widget->window();
    if (widget->isVisible() && !Input::OnScreen(top)
        && !WaitUntil([top] { return top == nullptr || Input::OnScreen(top); },
            QStringLiteral("%1's window to come on screen").arg(Input::Describe(widget))))
        return false;
    const QString obstacle = Obstacle(widget, *at);
    if (!obstacle.isEmpty()) {
        Fail(QStringLiteral("%1 %2").arg(action, Input::Describe(widget)), obstacle);
        return false;
    }
    window = widget->window()->windowHandle();
    inWindow = widget->mapTo(widget->window(), *at);
    return true;
}

// The window and point for a move or release, which only need the window on screen.
bool Locate(QWidget* widget, QPoint at, const QString& action, QWindow*& window, QPoint& inWindow)
{
    if (widget == nullptr || widget->window()->windowHandle() == nullptr) {
        Fail(action, QStringLiteral("there is no such widget on screen"));
        return false;
    }
    window = widget->window()->windowHandle();
    inWindow = widget->mapTo(widget->window(), at);
    return true;
}

// Whether the keyboard is with a window on screen that no modal window blocks.
bool KeyboardInFront()
{
    const QWindow* focus = QGuiApplication::focusWindow();
    return WindowsOnScreen::Exposed(focus) && BlockingModal(focus) == nullptr;
}

// The window a user's keys go to: the popup in front while one is up (it holds the keyboard
// from its showing on), otherwise the window the window system gave the keyboard. Waits until
// that is a window on screen that no modal window blocks: an X server tells where the
// keyboard went a moment after it went there (a list just closed, a window just shown or
// closed), and keys sent meanwhile would go to a window no longer in front, or to none.
QWindow* KeyboardWindow(const QString& action)
{
    // A window manager gives a modal window the keyboard back when a window over it went (a
    // list, a completer): a bare X server leaves it nowhere, the offscreen platform with the
    // window that went.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr
        && QApplication::activePopupWidget() == nullptr && !KeyboardInFront()
        && !Input::GiveKeyboardTo(modal))
        return nullptr;
    QWindow* window = nullptr;
    const auto inFront = [&window] {
        window = nullptr;
        if (QWidget* popup = QApplication::activePopupWidget())
            window = Input::OnScreen(popup) ? popup->windowHandle() : nullptr;
        else if (KeyboardInFront())
            window = QGuiApplication::focusWindow();
        return window != nullptr;
    };
    const auto seen = [] {
        const QWindow* focus = QGuiApplication::focusWindow();
        return QStringLiteral("the keyboard is with %1 (%2); popup in front: %3; modal: %4")
            .arg(focus != nullptr ? focus->objectName() : QStringLiteral("no window"),
                WindowsOnScreen::Exposed(focus) ? QStringLiteral("on screen")
                                                : QStringLiteral("not on screen"),
                Input::Describe(QApplication::activePopupWidget()),
                Input::Describe(QApplication::activeModalWidget()));
    };
    if (!WaitUntil(
            inFront, QStringLiteral("a window in front to take the keys to %1").arg(action), seen))
        return nullptr;
    return window;
}

} // namespace

QWidget* Input::Find(const QString& path)
{
    const QStringList names = path.split(u'/');
    QList<QWidget*> level;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == names.front() && !level.contains(top))
            level.push_back(top);
        // A tool window is a top-level window and its owner's child at once.
        for (QWidget* inner : top->findChildren<QWidget*>(names.front()))
            if (!level.contains(inner))
                level.push_back(inner);
    }
    for (qsizetype i = 1; i < names.size() && !level.isEmpty(); ++i) {
        QList<QWidget*> next;
        for (QWidget* outer : level)
            for (QWidget* inner : outer->findChildren<QWidget*>(names[i]))
                if (!next.contains(inner))
                    next.push_back(inner);
        if (next.isEmpty()) {
            QStringList outers;
            for (const QWidget* outer : level)
                outers << Describe(outer);
            Fail(QStringLiteral("find \"%1\"").arg(path),
                QStringLiteral("nothing named \"%1\" in %2").arg(names[i], outers.join(", ")));
            return nullptr;
        }
        level = next;
    }
    if (level.size() == 1)
        return level.front();
    if (level.isEmpty()) {
        Fail(QStringLiteral("find \"%1\"").arg(path),
            QStringLiteral("no widget is named \"%1\"").arg(names.front()));
        return nullptr;
    }
    QStringList candidates;
    for (const QWidget* widget : level)
        candidates << Describe(widget);
    Fail(QStringLiteral("find \"%1\"").arg(path),
        QStringLiteral("%1 widgets match: %2").arg(level.size()).arg(candidates.join("; ")));
    return nullptr;
}

void Input::FailWrongType(const QString& path, const QWidget* widget)
{
    Fail(QStringLiteral("find \"%1\"").arg(path),
        QStringLiteral("it is %1, not of the type asked for").arg(Describe(widget)));
}

QString Input::Describe(const QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("(none)");
    return QStringLiteral("%1 \"%2\"").arg(ClassName(widget), NamePath(widget));
}

QRect Input::ShownPart(const QWidget* widget)
{
    QRect shown = widget->rect();
    QPoint offset(0, 0);
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget* parent = w->parentWidget();
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

bool Input::OnScreen(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible()
        && WindowsOnScreen::Exposed(widget->window()->windowHandle());
}

const QWidget* Input::CoveredBy(const QWidget* widget, QPoint at)
{
    const QWidget* top = widget->window();
    const QWidget* hit = top->childAt(widget->mapTo(top, at));
    if (hit == nullptr)
        hit = top;
    return hit == widget || widget->isAncestorOf(hit) ? nullptr : hit;
}

bool Input::Click(QWidget* widget, std::optional<QPoint> at, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Reach(widget, at, QStringLiteral("click"), window, point))
        return false;
    QTest::mouseClick(window, button, modifiers, point);
    return true;
}

bool Input::DoubleClick(QWidget* widget, std::optional<QPoint> at)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Reach(widget, at, QStringLiteral("double-click"), window, point))
        return false;
    QTest::mouseDClick(window, Qt::LeftButton, {}, point);
    return true;
}

bool Input::Press(QWidget* widget, std::optional<QPoint> at, Qt::MouseButton button)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Reach(widget, at, QStringLiteral("press"), window, point))
        return false;
    QTest::mousePress(window, button, {}, point);
    return true;
}

bool Input::MoveTo(QWidget* widget, QPoint at)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Locate(widget, at, QStringLiteral("move the mouse"), window, point))
        return false;
    QTest::mouseMove(window, point);
    return true;
}

bool Input::Release(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Locate(widget, at, QStringLiteral("release the mouse"), window, point))
        return false;
    QTest::mouseRelease(window, button, {}, point);
    return true;
}

bool Input::Drag(QWidget* widget, QPoint from, QPoint to)
{
    if (!Press(widget, from))
        return false;
    for (int step = 1; step <= kDragSteps; ++step)
        if (!MoveTo(widget, from + (to - from) * step / kDragSteps))
            return false;
    return Release(widget, to);
}

bool Input::Wheel(QWidget* widget, int notches, std::optional<QPoint> at)
{
    QWindow* window = nullptr;
    QPoint point;
    if (!Reach(widget, at, QStringLiteral("turn the wheel over"), window, point))
        return false;
    // The window does the hit-testing and the modal check of a wheel event from the window
    // system; marked as coming from there, the event also climbs to the parents of a child
    // that leaves it, as a real one does.
    QWheelEvent event(QPointF(point), window->mapToGlobal(QPointF(point)), QPoint(),
        QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
        QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
    QCoreApplication::processEvents();
    return true;
}

bool Input::ClickTab(QTabBar* tabs, int index)
{
    if (tabs == nullptr || index < 0 || index >= tabs->count()) {
        Fail(QStringLiteral("click tab %1").arg(index), QStringLiteral("there is no such tab"));
        return false;
    }
    return Click(tabs, tabs->tabRect(index).center());
}

bool Input::Choose(QComboBox* combo, const QString& entry)
{
    const QString action = QStringLiteral("choose \"%1\" in %2").arg(entry, Describe(combo));
    if (combo == nullptr) {
        Fail(action, QStringLiteral("there is no such combo box"));
        return false;
    }
    const int index = combo->findText(entry);
    if (index < 0) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        Fail(action, QStringLiteral("its entries are: %1").arg(entries.join(", ")));
        return false;
    }
    if (!Click(combo))
        return false;
    QAbstractItemView* list = combo->view();
    if (!WaitUntil([&] { return OnScreen(list); },
            QStringLiteral("the list of %1 to open").arg(Describe(combo))))
        return false;
    const QModelIndex item
        = list->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    list->scrollTo(item);
    if (!Click(list->viewport(), list->visualRect(item).center()))
        return false;
    return WaitUntil([&] { return !list->isVisible() && combo->currentIndex() == index; },
        QStringLiteral("%1 to close its list with \"%2\" chosen").arg(Describe(combo), entry),
        [&] { return QStringLiteral("\"%1\" chosen").arg(combo->currentText()); });
}

bool Input::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = KeyboardWindow(QStringLiteral("press a key"));
    if (window == nullptr)
        return false;
    // The text a keyboard gives with the key: Ctrl with a letter is a control character,
    // as a field that refuses letters sees it.
    QString text;
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(char16_t(key - Qt::Key_A + 1));
    else if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        if (const char ascii = QTest::keyToAscii(key); ascii != 0)
            text = QChar::fromLatin1(ascii);
    QTest::sendKeyEvent(QTest::Click, window, key, text, modifiers);
    return true;
}

bool Input::GiveKeyboardTo(QWidget* window)
{
    if (window == nullptr)
        return false;
    // Keys go to the window the window system gives the focus, which on an X server is told a
    // moment after the request.
    const auto hasKeyboard = [window] {
        return window->isActiveWindow() && OnScreen(window)
            && QGuiApplication::focusWindow() == window->windowHandle();
    };
    if (hasKeyboard())
        return true;
    window->activateWindow();
    return WaitUntil(
        hasKeyboard, QStringLiteral("%1 to take the keyboard").arg(Describe(window)), [] {
            return QStringLiteral("the keyboard is with %1")
                .arg(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName()
                                                    : QStringLiteral("no window"));
        });
}

bool Input::FocusWithTab(QWidget* widget, int presses, bool backwards)
{
    const QString key = backwards ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab");
    const QString action
        = QStringLiteral("move the focus to %1 with %2").arg(Describe(widget), key);
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) {
        Fail(action, QStringLiteral("it is not shown or not enabled"));
        return false;
    }
    for (int press = 0; press < presses && QApplication::focusWidget() != widget; ++press)
        if (!(backwards ? Key(Qt::Key_Backtab, Qt::ShiftModifier) : Key(Qt::Key_Tab)))
            return false;
    if (QApplication::focusWidget() == widget)
        return true;
    Fail(action,
        QStringLiteral("%1 never reached it; the focus is on %2")
            .arg(key, Describe(QApplication::focusWidget())));
    return false;
}

bool Input::Type(const QString& text)
{
    QWindow* window = KeyboardWindow(QStringLiteral("type \"%1\"").arg(text));
    if (window == nullptr)
        return false;
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() > 0x7E) {
            Fail(QStringLiteral("type \"%1\"").arg(text),
                QStringLiteral("only plain ASCII characters can be typed"));
            return false;
        }
        QTest::keyClick(window, char(character.toLatin1()));
    }
    return true;
}

} // namespace scenario
