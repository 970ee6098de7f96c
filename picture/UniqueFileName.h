// Names for result files that take nothing already there: "name_1.ext", "name_2.ext", ...
// beside a name that is taken.
#pragma once

#include <string>

// When a file of that path exists, makes `path` name one that does not: the file name's
// part before its last '.' gets "_1", "_2", ... ("%s_%d%s"). 0, with the path unchanged,
// only when the path exists and its file name has no '.'; else 1. A '.' in a folder
// name is not an extension. Checking is not reserving: a result written later should be
// named with CreateUniqueFile.
int MakeUniqueFileName(std::string* path);

// The same choice of name, with the file created empty in the same step (O_CREAT |
// O_EXCL), so that no other writer can take the name between the check and the write.
// 1 with `path` naming the new file; 0, with the path unchanged, when the folder takes
// no new file or the name has no '.' and is taken.
int CreateUniqueFile(std::string* path);
