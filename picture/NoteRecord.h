// Picture notes: one small settings file per picture in the data folder's "PicRecord"
// folder, named after the picture's file name and the file's creation time.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace picture {

// "%Y%m%d%H%M%S" of `time` in local time.
std::string NoteTimeStamp(std::time_t time);
// fileName + time stamp + ".ini", e.g. "cells.tif20130507140309.ini". Where that would be
// longer than NAME_MAX bytes (a picture name of more than 237 bytes), the start of the
// name, "~" and 16 hex digits of a hash of the whole name take the name's place, so every
// picture name has a note file that can be made.
std::string NoteFileName(std::string_view fileName, std::time_t created);

// A settings value holds one line: line breaks and backslashes are written as \n, \r and
// \\, and a note the file's rules would trim or unquote is put in quotes.
std::string EscapeNote(std::string_view note);
std::string UnescapeNote(std::string_view stored);

// The file's birth time where the file system records one, else its last modification.
bool FileCreationTime(const std::string& path, std::time_t& created);

// `folder` is the data folder ending in '/'. Writing creates "PicRecord" (one level) when
// missing; reading gives an empty note for a missing file, section or key. Only the last
// part of `fileName` counts; an empty one, "." or ".." is refused (nothing is written,
// read or deleted).
bool WriteNote(const std::string& dataFolder, std::string_view fileName, std::time_t created,
    std::string_view note);
std::string ReadNote(const std::string& dataFolder, std::string_view fileName, std::time_t created);
bool DeleteNote(const std::string& dataFolder, std::string_view fileName, std::time_t created);

} // namespace picture
