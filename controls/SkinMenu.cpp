// The owner-drawn popup menu.
#include "controls/SkinMenu.h"

#include "controls/SkinBitmap.h"
#include "platform/ui/SystemFonts.h"

#include <QPainter>
#include <QWidgetAction>

namespace {

constexpr COLORREF kMenuBack = SkinBitmap::Rgb(240, 240, 240);
constexpr COLORREF kMenuText = SkinBitmap::Rgb(0, 0, 0);
constexpr COLORREF kHighlight = SkinBitmap::Rgb(0, 120, 215);
constexpr COLORREF kHighlightText = SkinBitmap::Rgb(255, 255, 255);

QFont ItemFont()
{
    return SystemFonts::MenuFont(QStringLiteral("Arial"));
}

// The cell of one owner-drawn item. The menu itself keeps handling the mouse and the
// keys (hover, choice), so the cell is transparent for the mouse and only paints.
class SkinMenuCell final : public QWidget
{
public:
    // The cell holds references to the menu, its action and its item, so it must be gone before
    // any of them is freed.
    SkinMenuCell(CSkinMenu& menu, QAction& action, const CSkinMenuItem& item)
        : menu_(menu)
        , action_(action)
        , item_(item)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(menu.MeasureItem());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        UINT state = 0;
        // The state is worked out again on each paint from the menu's active action, which is why
        // the hovered connection repaints every cell.
        if (menu_.activeAction() == &action_)
            state |= ODS_SELECTED;
        if (!action_.isEnabled())
            state |= ODS_GRAYED;
        menu_.DrawItem(painter, rect(), state, &item_);
    }

private:
    CSkinMenu& menu_;
    QAction& action_;
    const CSkinMenuItem& item_;
};

} // namespace

// Only the pointer to the icon list is kept, so the list must stay alive as long as the menu draws
// with it.
CSkinMenu::CSkinMenu(const QList<QPixmap>* icons, QWidget* parent)
    : QMenu(parent)
    , textColour_(kMenuText)
    , backColour_(kMenuBack)
    , highlightColour_(kHighlight)
    , highlightTextColour_(kHighlightText)
{
    SetImageList(icons);
    // The cells show the active item; repaint them when it moves.
    connect(this, &QMenu::hovered, this, [this] {
        // Only owner-drawn cells are repainted here; plain actions are painted by QMenu itself.
        for (QAction* action : actions()) {
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
                if (QWidget* cell = widgetAction->defaultWidget())
                    cell->update();
        }
    });
}

CSkinMenu::~CSkinMenu()
{
    // The actions and their cells are cleared here, before items_ is destroyed, so no cell is left
    // referring to a freed item.
    DestroyMenu();
}

void CSkinMenu::SetImageList(const QList<QPixmap>* icons)
{
    icons_ = icons;
    // Every icon is drawn at the first pixmap's size; with no list or an empty one the size is 0x0
    // and the text starts 2 pixels into the cell.
    iconSize_ = icons && !icons->isEmpty() ? icons->front().size() : QSize(0, 0);
}

void CSkinMenu::SetTextColor(COLORREF colour)
{
    textColour_ = colour;
}

void CSkinMenu::SetBackColor(COLORREF colour)
{
    backColour_ = colour;
    // The menu's own margins around the cells take the same colour.
    QPalette palette = this->palette();
    // Only the background colour touches the palette; the other colour setters show from the next
    // paint of a cell.
    palette.setColor(QPalette::Window, SkinBitmap::ToColor(colour));
    palette.setColor(QPalette::Base, SkinBitmap::ToColor(colour));
    setPalette(palette);
}

void CSkinMenu::SetHighlightColor(COLORREF colour)
{
    highlightColour_ = colour;
}

void CSkinMenu::SetHighlightTextColor(COLORREF colour)
{
    highlightTextColour_ = colour;
}

BOOL CSkinMenu::AppendMenu(
    UINT flags, UINT command, const QString& text, int icon, int selectedIcon, int disabledIcon)
{
    // A separator ignores the command and the text.
    if (flags & MF_SEPARATOR) {
        addSeparator();
        return 1;
    }
    const bool enabled = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
    // A text-only item without an icon becomes an ordinary action drawn by QMenu, so none of the
    // colours set here apply to it.
    if (!(flags & MF_OWNERDRAW) && icon == -1) {
        QAction* action = addAction(text);
        action->setData(command);
        action->setEnabled(enabled);
        return 1;
    }
    // items_ owns the item through a unique_ptr, so its address stays fixed as the vector grows,
    // which the cell and the property both rely on.
    auto item = std::make_unique<CSkinMenuItem>();
    item->text = text;
    item->icon = icon;
    item->selectedIcon = selectedIcon;
    item->disabledIcon = disabledIcon;
    auto* action = new QWidgetAction(this);
    action->setText(text);
    action->setData(command);
    action->setEnabled(enabled);
    action->setDefaultWidget(new SkinMenuCell(*this, *action, *item));
    // ItemOf reads this property back to find the item from its action.
    action->setProperty("skinMenuItem", QVariant::fromValue<void*>(item.get()));
    addAction(action);
    items_.push_back(std::move(item));
    return 1;
}

void CSkinMenu::DrawItem(
    QPainter& painter, const QRect& cell, UINT state, const CSkinMenuItem* item) const
{
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool grayed = (state & ODS_GRAYED) != 0;
    painter.save();
    painter.setClipRect(cell);

    const QPixmap* iconImage = nullptr;
    if (item && icons_ && item->icon != -1) {
        int index = item->icon;
        if (grayed && item->disabledIcon != -1)
            index = item->disabledIcon;
        else if (selected && !grayed && item->selectedIcon != -1)
            index = item->selectedIcon;
        // With icon 3, disabled icon 7 and a list of 5, a grayed item picks 7, finds it out of
        // range and falls back to 3.
        if (index < 0 || index >= icons_->size())
            index = item->icon; // the chosen icon is not in the list
        if (index >= 0 && index < icons_->size())
            iconImage = &(*icons_)[index];
    }

    // A selected item gets the highlight background even when it is grayed.
    painter.fillRect(cell, SkinBitmap::ToColor(selected ? highlightColour_ : backColour_));
    if (iconImage) {
        // The icon is centred vertically, so a 24-pixel cell with 16-pixel icons draws it 4 pixels
        // down.
        painter.drawPixmap(QRect(cell.left(), cell.top() + (cell.height() - iconSize_.height()) / 2,
                               iconSize_.width(), iconSize_.height()),
            *iconImage);
    }

    if (item && !item->text.isEmpty()) {
        QString text = item->text;
        // Tabs become four spaces, so text after a tab is not lined up in a column.
        text.replace(QLatin1Char('\t'), QStringLiteral("    "));
        const QRect textRect = cell.adjusted(iconSize_.width() + 2, 0, 0, 0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        painter.setFont(ItemFont());
        // Grayed text is drawn twice: once in the highlight colour offset by one pixel, then in
        // gray on top, which gives an embossed look.
        if (grayed) {
            painter.setPen(SkinBitmap::ToColor(SkinBitmap::kButtonHighlight));
            painter.drawText(textRect.translated(1, 1), flags, text);
            painter.setPen(SkinBitmap::ToColor(SkinBitmap::kGrayText));
        } else {
            painter.setPen(SkinBitmap::ToColor(selected ? highlightTextColour_ : textColour_));
        }
        painter.drawText(textRect, flags, text);
    }
    painter.restore();
}

BOOL CSkinMenu::DestroyMenu()
{
    clear(); // deletes the actions this menu owns, and their cells
    items_.clear();
    return 1;
}

UINT CSkinMenu::CommandOf(const QAction* action)
{
    // An action with no command data yields 0, the same value TrackPopupMenu returns when the menu
    // is dismissed.
    return action ? action->data().toUInt() : 0;
}

QAction* CSkinMenu::ActionOf(UINT command) const
{
    // Separators are skipped so that looking up command 0 cannot match one; with duplicate
    // commands the first action wins.
    for (QAction* action : actions()) {
        if (!action->isSeparator() && CommandOf(action) == command)
            return action;
    }
    return nullptr;
}

const CSkinMenuItem* CSkinMenu::ItemOf(const QAction* action) const
{
    return action
        ? static_cast<const CSkinMenuItem*>(action->property("skinMenuItem").value<void*>())
        : nullptr;
}

UINT CSkinMenu::TrackPopupMenu(const QPoint& globalPosition)
{
    // exec returns null when nothing is chosen, which CommandOf turns into 0.
    return CommandOf(exec(globalPosition));
}
