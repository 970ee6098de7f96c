// The popup menu of the skinned windows: owner-drawn items in fixed 100 x 30 cells
// with configurable colours and optional icons, beside ordinary system-drawn items.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QList>
#include <QMenu>
#include <QPixmap>

#include <memory>
#include <vector>

// Item flags of AppendMenu.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_SEPARATOR = 0x0800;
// Item states of DrawItem.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;

// One owner-drawn item: its text (any length; the cell clips it) and icon indices.
struct CSkinMenuItem
{
    QString text;
    int icon = -1;
    int selectedIcon = -1;
    int disabledIcon = -1;
};

class CSkinMenu : public QMenu
{
public:
    static constexpr int kItemWidth = 100;
    static constexpr int kItemHeight = 30;

    // `icons` is borrowed and may be null.
    explicit CSkinMenu(const QList<QPixmap>* icons = nullptr, QWidget* parent = nullptr);
    ~CSkinMenu() override;

    void SetImageList(const QList<QPixmap>* icons);
    void SetTextColor(COLORREF colour);
    void SetBackColor(COLORREF colour);
    void SetHighlightColor(COLORREF colour);
    void SetHighlightTextColor(COLORREF colour);

    // An item is owner-drawn when the flags say so or an icon is given; otherwise it is
    // the system's plain item. MF_SEPARATOR appends a separator.
    BOOL AppendMenu(UINT flags, UINT command, const QString& text, int icon = -1,
        int selectedIcon = -1, int disabledIcon = -1);

    // Every owner-drawn item has the same cell, whatever its text.
    QSize MeasureItem() const { return {kItemWidth, kItemHeight}; }
    // Paints one owner-drawn item (ODS_SELECTED, ODS_GRAYED); a null item draws only
    // the background.
    void DrawItem(
        QPainter& painter, const QRect& cell, UINT state, const CSkinMenuItem* item) const;

    // Removes every item and its record; the menu is not refilled afterwards.
    BOOL DestroyMenu();

    // The command id an item was appended with (0 for none).
    static UINT CommandOf(const QAction* action);
    QAction* ActionOf(UINT command) const;
    const CSkinMenuItem* ItemOf(const QAction* action) const;
    // Shows the menu at a global position and returns the chosen command, 0 for none.
    UINT TrackPopupMenu(const QPoint& globalPosition);

private:
    const QList<QPixmap>* icons_ = nullptr;
    QSize iconSize_;
    std::vector<std::unique_ptr<CSkinMenuItem>> items_;
    COLORREF textColour_;
    COLORREF backColour_;
    COLORREF highlightColour_;
    COLORREF highlightTextColour_;
};
