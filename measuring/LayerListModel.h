// The layer panel's list: one row per library layer with its name, its "Cur" check and its
// "Visible" check, and the rules the checks follow (Qt-free).
#pragma once

#include <string>
#include <vector>

namespace measuring {

struct LayerRow
{
    std::string name;
    bool current = false;
    bool visible = false;
};

class LayerListModel
{
public:
    static constexpr int kCurColumn = 1;
    static constexpr int kVisibleColumn = 2;

    int Count() const { return int(rows_.size()); }
    const LayerRow& Row(int row) const { return rows_[std::size_t(row)]; }
    const std::vector<LayerRow>& Rows() const { return rows_; }

    void Clear() { rows_.clear(); }
    // A new row at `index` (clamped to the end), both checks clear.
    void InsertRow(int index, const std::string& name);
    void SetName(int row, const std::string& name);
    // A check of a new row: mode 1 ticks it whatever `ticked` says; mode 2 ticks a Visible
    // check when `ticked` and leaves a Cur check clear; any other mode leaves it clear.
    void SetCellCheck(int row, int column, int mode, bool ticked);
    // Only `row` is current, and the current layer is always visible.
    void SetCurrentRow(int row);
    bool IsRowVisible(int row) const;
    // The current layer cannot be hidden.
    void ToggleRowVisible(int row);
    // The rows below move up with their names and checks.
    void DeleteRow(int row);

private:
    bool Valid(int row) const { return row >= 0 && row < Count(); }
    std::vector<LayerRow> rows_;
};

} // namespace measuring
