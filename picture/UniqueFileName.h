// Names for result files that take nothing already there: "name_1.ext", "name_2.ext", ...
// beside a name that is taken.
#pragma once

#include <string>

// When a file of that path exists, makes `path` name one that does not: the file name's
// part before its last '.' gets "_1", "_2", ... ("%s_%d%s", files::NumberedName). 0, with
// the path unchanged, only when the path exists and its file name has no '.'; else 1. A
// '.' in a folder name is not an extension. Checking is not reserving: a result written
// later takes its name when it is put in place (files::WriteNewFile), which
// may then be a later one of these.
int MakeUniqueFileName(std::string* path);
