// File-name rules of the browsing panels: the folder a path lies in, the "_bak" copy of
// a saved picture, and the name a rename typed in the information panel leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace browse {

// The path up to and including its last '/'; empty when it has none.
std::string FolderOf(std::string_view path);

// A chosen folder as the strip browses it: one trailing '/', and the root stays "/".
std::string FolderWithSeparator(std::string_view folder);

// "a.jpg" -> {"a", ".jpg"}; a name without '.' has no extension.
struct NameParts
{
    std::string base;
    std::string extension; // from the last '.' on, or empty
};
NameParts SplitFileName(std::string_view fileName);

// "/img/a.jpg" -> "/img/a_bak.jpg": the copy the Save button writes beside a picture. None
// when the file name has no '.' (dots in folder names do not count).
std::optional<std::string> BakCopyPath(std::string_view path);

// What the user typed as a new name, with a typed extension of up to three letters cut off
// (the picture keeps its own extension): "b.png" -> "b", "report.final" stays.
std::string TypedBaseName(std::string_view typed);

// A name that stays in the picture's folder: not empty, no '/', no NUL, not "." or "..".
bool IsBareName(std::string_view name);

struct RenamePlan
{
    enum class Kind
    {
        NoteOnly, // the name is unchanged: only the note is stored
        Rename,
        Refused, // the typed name would leave the folder or name no file
    };
    Kind kind = Kind::NoteOnly;
    std::string newPath;
};
// The plan for a picture at `path` named `fileName` when the field holds `typed`. The field
// showed `shownName`: the name as it reads on screen, which differs from `fileName` where
// the file system's bytes are no UTF-8 text (they read as replacement characters). The
// name left as shown keeps the file's own bytes; a name typed anew is taken as typed.
RenamePlan PlanRename(std::string_view path, std::string_view fileName, std::string_view shownName,
    std::string_view typed);

} // namespace browse
