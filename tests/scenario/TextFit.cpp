// Texts that do not fit where they are drawn.
#include "TextFit.h"

#include "Input.h"
#include "Waits.h"

#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace scenario {

namespace {

constexpr QChar kEllipsis(0x2026);

QString Why(const QWidget* widget, const QString& what)
{
    return QStringLiteral("%1: %2").arg(Input::Describe(widget), what);
}

QString RectText(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// A text as its control draws it, in the control's coordinates.
struct DrawnText
{
    QString whole; // the control's text
    QString shown; // what of it is drawn
    QFont font;
    QRect place; // where its lines are laid out
    Qt::Alignment alignment;
    // Where its lines show: the control, or the inside of a field's box.
    QRect visible;
    bool wrapped = false;
    // A field the user types into scrolls a text longer than itself.
    bool scrolls = false;
    // How much room the text takes; a wrapped text breaks at the place's width.
    QSize Size() const
    {
        const QFontMetrics metrics(font);
        if (wrapped)
            return metrics
                .boundingRect(
                    QRect(0, 0, place.width(), 1 << 20), int(alignment) | Qt::TextWordWrap, shown)
                .size();
        return metrics.size(0, shown);
    }
    // Where its lines are drawn: the room it takes, aligned in its place.
    QRect Laid() const
    {
        const QSize size = Size();
        return QStyle::alignedRect(Qt::LeftToRight, alignment,
            QSize(std::min(size.width(), place.width()), size.height()), place);
    }
};

// A push button's caption is drawn without the marks of its keyboard shortcut.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::optional<DrawnText> LabelText(const QLabel& label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull() || label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
        return std::nullopt;
    const int margin = label.margin();
    QRect place = label.contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
    // A framed label keeps half an x's width from the frame on the sides it is aligned to.
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    const Qt::Alignment alignment = label.alignment();
    if (indent > 0) {
        if (alignment & Qt::AlignLeft)
            place.setLeft(place.left() + indent);
        if (alignment & Qt::AlignRight)
            place.setRight(place.right() - indent);
        if (alignment & Qt::AlignTop)
            place.setTop(place.top() + indent);
        if (alignment & Qt::AlignBottom)
            place.setBottom(place.bottom() - indent);
    }
    return DrawnText {
        label.text(), label.text(), label.font(), place, alignment, label.rect(), label.wordWrap()};
}

std::optional<DrawnText> GroupTitle(const QGroupBox& group)
{
    if (group.title().isEmpty())
        return std::nullopt;
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.lineWidth = 1;
    option.textAlignment = group.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group.isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect title = group.style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    const QString shown = WithoutMnemonic(group.title());
    return DrawnText {
        shown, shown, group.font(), title, Qt::AlignLeft | Qt::AlignVCenter, group.rect()};
}

std::optional<DrawnText> PushButtonText(const QPushButton& button)
{
    const QString shown = WithoutMnemonic(button.text());
    if (shown.trimmed().isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.isFlat())
        option.features |= QStyleOptionButton::Flat;
    QRect place = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    if (!button.icon().isNull())
        place.setLeft(place.left() + button.iconSize().width() + 4);
    return DrawnText {shown, shown, button.font(), place, Qt::AlignCenter, button.rect()};
}

// The text `widget` draws, as it draws it; none for a control without one.
std::optional<DrawnText> TextOf(const QWidget* widget)
{
    if (const auto* button = dynamic_cast<const CSkinButton*>(widget)) {
        if (button->text().trimmed().isEmpty())
            return std::nullopt;
        return DrawnText {button->text(), button->ShownCaption(), button->font(),
            button->CaptionRect(), Qt::AlignCenter, button->rect()};
    }
    if (const auto* combo = dynamic_cast<const CSkinComboBox*>(widget)) {
        if (combo->currentText().isEmpty() || combo->isEditable())
            return std::nullopt;
        // The selected text is drawn in the panel's font, at the top of its place.
        return DrawnText {combo->currentText(), combo->ShownText(),
            combo->parentWidget() ? combo->parentWidget()->font() : combo->font(),
            combo->TextRect(), Qt::AlignLeft | Qt::AlignTop, combo->rect()};
    }
    if (const auto* edit = dynamic_cast<const CSkinEdit*>(widget)) {
        if (edit->text().isEmpty())
            return std::nullopt;
        return DrawnText {edit->text(), edit->ShownText(), edit->font(), edit->TextArea(),
            (edit->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, edit->BoxInterior()};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
            return std::nullopt;
        // The line edit keeps two pixels on each side of its text, and its frame.
        QRect place
            = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
        if (edit->hasFrame()) {
            const int frame
                = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            place.adjust(frame, frame, -frame, -frame);
        }
        DrawnText text {edit->text(), edit->text(), edit->font(), place,
            (edit->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, edit->rect()};
        text.scrolls = true;
        return text;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return LabelText(*label);
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return GroupTitle(*group);
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return PushButtonText(*button);
    return std::nullopt;
}

// Whether `widget`'s text may be cut, and what of it must still show.
const MayBeCut* CutAllowed(const QWidget* widget, const std::vector<MayBeCut>& cuts)
{
    for (const MayBeCut& cut : cuts)
        // An editable list's text is its field's.
        if (cut.control == widget
            || (cut.control != nullptr && cut.control == widget->parentWidget()
                && qobject_cast<const QLineEdit*>(widget) != nullptr))
            return &cut;
    return nullptr;
}

QStringList TextFaults(const QWidget* widget, const DrawnText& text, const MayBeCut* cut)
{
    QStringList faults;
    const QSize size = text.Size();
    const bool cutByScrolling = text.scrolls && size.width() > text.place.width();
    if (size.width() > text.place.width() && !(cutByScrolling && cut != nullptr))
        faults << QStringLiteral("\"%1\" is %2 pixels wide in a place of %3")
                      .arg(text.shown)
                      .arg(size.width())
                      .arg(text.place.width());
    // A field's tooltip may be its list's, whose field it is.
    const QWidget* tipped
        = widget->toolTip().isEmpty() && widget->parentWidget() ? widget->parentWidget() : widget;
    if (cutByScrolling && cut != nullptr && tipped->toolTip() != text.whole)
        faults << QStringLiteral("\"%1\" scrolls in its field with the tooltip \"%2\"")
                      .arg(text.whole, tipped->toolTip());
    if (size.height() > text.place.height())
        faults << QStringLiteral(
            "\"%1\" is %2 pixels high in a place of %3: its letters are cut at the top or foot")
                      .arg(text.shown)
                      .arg(size.height())
                      .arg(text.place.height());
    else if (const QRect laid = text.Laid(); !text.visible.contains(laid))
        faults << QStringLiteral("\"%1\" is drawn at %2, but only %3 shows")
                      .arg(text.shown, RectText(laid), RectText(text.visible));
    if (text.shown == text.whole)
        return faults;
    if (cut == nullptr) {
        faults << QStringLiteral("the caption \"%1\" is cut to \"%2\" in a place of %3 pixels")
                      .arg(text.whole, text.shown)
                      .arg(text.place.width());
        return faults;
    }
    if (!text.shown.contains(kEllipsis) || widget->toolTip() != text.whole)
        faults << QStringLiteral("\"%1\" is shown as \"%2\" with the tooltip \"%3\"")
                      .arg(text.whole, text.shown, widget->toolTip());
    if (const QRegularExpressionMatch part = cut->keeps.match(text.whole);
        !cut->keeps.pattern().isEmpty() && part.hasMatch() && !text.shown.contains(part.captured()))
        faults << QStringLiteral(
            "\"%1\" is cut to \"%2\", which hides \"%3\" that tells it from the other entries")
                      .arg(text.whole, text.shown, part.captured());
    return faults;
}

// Whether a user sees the whole of `widget`: no parent cuts it and nothing stacked above it
// covers its corners or its middle (of a label, the corners of its text).
QString CutOff(const QWidget* widget, const std::optional<DrawnText>& text)
{
    const QRect whole = widget->rect();
    const QRect shown = Input::ShownPart(widget);
    if (shown != whole)
        return QStringLiteral("only %1 of its %2 x %3 show inside its parents")
            .arg(RectText(shown))
            .arg(whole.width())
            .arg(whole.height());
    // Hit-testing passes by widgets that let the mouse through and follows a mask; a group
    // box is a frame that its neighbours lie on by design.
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) || !widget->mask().isEmpty()
        || qobject_cast<const QGroupBox*>(widget) != nullptr)
        return {};
    // What must show of a label is its text, not the spare room of its rectangle.
    QRect drawn = whole;
    if (qobject_cast<const QLabel*>(widget) != nullptr && text && !text->wrapped)
        drawn = text->Laid().adjusted(1, 1, -1, -1) & whole;
    const QPoint points[] = {
        drawn.topLeft(), drawn.topRight(), drawn.bottomLeft(), drawn.bottomRight(), drawn.center()};
    for (const QPoint point : points) {
        if (const QWidget* hit = Input::CoveredBy(widget, point))
            return QStringLiteral("%1 covers it at (%2, %3)")
                .arg(Input::Describe(hit))
                .arg(point.x())
                .arg(point.y());
    }
    return {};
}

// Where a text's lines are drawn in its window.
struct Placed
{
    const QWidget* widget;
    QString text;
    QRect inWindow;
};

// Texts whose lines are drawn over each other's.
QStringList Overlaps(const std::vector<Placed>& placed)
{
    QStringList faults;
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            if (placed[a].inWindow.intersects(placed[b].inWindow))
                faults << Why(placed[a].widget,
                    QStringLiteral("\"%1\" at %2 is drawn over \"%3\" of %4 at %5")
                        .arg(placed[a].text, RectText(placed[a].inWindow), placed[b].text,
                            Input::Describe(placed[b].widget), RectText(placed[b].inWindow)));
    return faults;
}

// An entry of a drop-down list as its delegate draws it `width` pixels wide.
QImage DrawnEntry(const QAbstractItemView& list, const QModelIndex& index, int width, int height)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.rect = QRect(0, 0, width, height);
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    list.itemDelegate()->paint(&painter, option, index);
    return image;
}

// Whether an entry drawn `width` pixels wide shows what it shows with all the room it
// wants: what it draws up to its last drawn column is the same, and that column lies inside
// the width.
bool EntryShowsWhole(const QAbstractItemView& list, const QModelIndex& index, int width, int height)
{
    constexpr int kRoomy = 2000;
    const QImage roomy = DrawnEntry(list, index, kRoomy, height);
    const QImage shown = DrawnEntry(list, index, width, height);
    // The entry's far right is its bare background; its drawing ends where that begins.
    const auto sameColumn = [](const QImage& a, int x, const QImage& b, int bx) {
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(bx, y))
                return false;
        return true;
    };
    int end = kRoomy - 1;
    while (end > 0 && sameColumn(roomy, end - 1, roomy, kRoomy - 1))
        --end;
    if (end >= width)
        return false;
    for (int x = 0; x < end; ++x)
        if (!sameColumn(shown, x, roomy, x))
            return false;
    return true;
}

QStringList EntriesOf(QComboBox& combo)
{
    QStringList faults;
    QAbstractItemView* list = combo.view();
    // The arrow opens the list of an editable combo too.
    if (!Input::Click(&combo, QPoint(combo.width() - 6, combo.height() / 2))
        || !WaitUntil([list] { return Input::OnScreen(list); },
            QStringLiteral("the list of %1 to open").arg(Input::Describe(&combo))))
        return {Why(&combo, QStringLiteral("its list does not open"))};
    // A list longer than the screen scrolls; one wider than it would cut its entries.
    const QRect popup = list->window()->frameGeometry();
    if (const QScreen* screen = list->window()->screen(); screen != nullptr
        && (popup.left() < screen->geometry().left() || popup.right() > screen->geometry().right()))
        faults << Why(&combo,
            QStringLiteral("its list %1 stands off the screen %2")
                .arg(RectText(popup), RectText(screen->geometry())));
    for (int row = 0; row < combo.count(); ++row) {
        const QModelIndex index
            = list->model()->index(row, combo.modelColumn(), combo.rootModelIndex());
        const QRect entry = list->visualRect(index);
        const int width = std::min(entry.right(), list->viewport()->width() - 1) - entry.left() + 1;
        if (!EntryShowsWhole(*list, index, width, entry.height()))
            faults << Why(&combo,
                QStringLiteral("its list's entry \"%1\" does not show whole in %2 pixels")
                    .arg(combo.itemText(row))
                    .arg(width));
    }
    if (!Input::Key(Qt::Key_Escape)
        || !WaitUntil([list] { return !list->isVisible(); },
            QStringLiteral("the list of %1 to close").arg(Input::Describe(&combo))))
        faults << Why(&combo, QStringLiteral("its list does not close with Escape"));
    return faults;
}

QList<const QWidget*> ShownIn(const QWidget* root)
{
    QList<const QWidget*> widgets {root};
    for (const QWidget* child : root->findChildren<const QWidget*>())
        if (child->isVisible() && !child->isWindow() && child->window() == root->window())
            widgets.push_back(child);
    return widgets;
}

} // namespace

QStringList TextsThatDoNotFit(const QWidget* root, const std::vector<MayBeCut>& cuts)
{
    if (!root->isVisible())
        return {Why(root, QStringLiteral("it is not shown"))};
    QStringList faults;
    std::vector<Placed> placed;
    const QWidget* window = root->window();
    for (const QWidget* widget : ShownIn(root)) {
        const std::optional<DrawnText> text = TextOf(widget);
        if (text) {
            for (const QString& fault : TextFaults(widget, *text, CutAllowed(widget, cuts)))
                faults << Why(widget, fault);
            const QRect laid = text->Laid() & text->visible & Input::ShownPart(widget);
            placed.push_back(
                {widget, text->shown, QRect(widget->mapTo(window, laid.topLeft()), laid.size())});
        }
        if (widget == root)
            continue;
        if (const QString cut = CutOff(widget, text); !cut.isEmpty())
            faults << Why(widget, cut);
    }
    return faults + Overlaps(placed);
}

QStringList ListEntriesThatDoNotShow(const QWidget* root)
{
    QStringList faults;
    for (const QWidget* widget : ShownIn(root))
        if (auto* combo = const_cast<QComboBox*>(qobject_cast<const QComboBox*>(widget));
            combo != nullptr && combo->isEnabled() && combo->count() > 0)
            faults += EntriesOf(*combo);
    return faults;
}

} // namespace scenario
