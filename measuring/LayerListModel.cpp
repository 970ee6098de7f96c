// The layer list's rules.
#include "measuring/LayerListModel.h"

#include <algorithm>

namespace measuring {

void LayerListModel::InsertRow(int index, const std::string& name)
{
    const int at = std::clamp(index, 0, Count());
    rows_.insert(rows_.begin() + at, LayerRow {name, false, false});
}

void LayerListModel::SetName(int row, const std::string& name)
{
    if (Valid(row))
        rows_[std::size_t(row)].name = name;
}

void LayerListModel::SetCellCheck(int row, int column, int mode, bool ticked)
{
    if (!Valid(row))
        return;
    bool state = false;
    if (mode == 1)
        state = true;
    else if (mode == 2)
        state = column == kVisibleColumn && ticked;
    LayerRow& r = rows_[std::size_t(row)];
    (column == kCurColumn ? r.current : r.visible) = state;
}

void LayerListModel::SetCurrentRow(int row)
{
    for (int i = 0; i < Count(); ++i)
        rows_[std::size_t(i)].current = false;
    if (!Valid(row))
        return;
    rows_[std::size_t(row)].current = true;
    rows_[std::size_t(row)].visible = true;
}

bool LayerListModel::IsRowVisible(int row) const
{
    return Valid(row) && rows_[std::size_t(row)].visible;
}

void LayerListModel::ToggleRowVisible(int row)
{
    if (!Valid(row) || rows_[std::size_t(row)].current)
        return;
    rows_[std::size_t(row)].visible = !rows_[std::size_t(row)].visible;
}

void LayerListModel::DeleteRow(int row)
{
    if (Valid(row))
        rows_.erase(rows_.begin() + row);
}

} // namespace measuring
