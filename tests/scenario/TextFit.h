// Whether the texts of a window show whole where they are drawn, as a user reads them: no
// caption, label, field or list text wider or taller than its place (letters cut at a side,
// at the top or at the foot), none shown cut unless it is the user's data, none drawn over
// another, none cut off by a parent or covered by a sibling; and a list's drop-down entries
// whole.
#pragma once

#include <QRegularExpression>
#include <QStringList>

#include <vector>

class QWidget;

namespace scenario {

// A control whose text may show cut where it does not fit, with an ellipsis and the whole
// text in its tooltip: one holding the user's data (a folder, a file, group or camera
// name), cut anywhere; or a list whose entries are told apart by a part of each (`keeps`
// matches it in an entry), which must still show.
struct MayBeCut
{
    const QWidget* control = nullptr;
    QRegularExpression keeps; // no pattern: the user's data
};

// What does not fit in `root` and in its visible descendants within its window, one line
// per fault naming the control. Only the controls in `cuts` may show their text cut.
QStringList TextsThatDoNotFit(const QWidget* root, const std::vector<MayBeCut>& cuts = {});

// Opens, with real input, the list of each combo box in `root` a user can open, notes the
// entries that do not show whole in it (or the list standing off the screen), and closes it
// with Escape, choosing nothing. One line per fault.
QStringList ListEntriesThatDoNotShow(const QWidget* root);

} // namespace scenario
