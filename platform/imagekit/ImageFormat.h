// The imaging kit's file-format ids, the program's file-type table and the look-ups on it.
#pragma once

#include <span>
#include <string>
#include <string_view>

// The kit's format numbers, plus two the program assigns itself (AVI and its raw files).
using ImageFormatId = int;

namespace ImageFormat {
inline constexpr ImageFormatId AllSupported = -1; // dialog row only
inline constexpr ImageFormatId Unknown = 0;
inline constexpr ImageFormatId Bmp = 1;
inline constexpr ImageFormatId Gif = 2;
inline constexpr ImageFormatId Jpeg = 3;
inline constexpr ImageFormatId Png = 4;
inline constexpr ImageFormatId Ico = 5; // ICO and CUR
inline constexpr ImageFormatId Tiff = 6;
inline constexpr ImageFormatId Tga = 7;
inline constexpr ImageFormatId Pcx = 8;
inline constexpr ImageFormatId Wbmp = 9;
inline constexpr ImageFormatId Wmf = 10; // WMF and EMF
inline constexpr ImageFormatId Jp2 = 11; // JPEG 2000 file
inline constexpr ImageFormatId Jpc = 12; // JPEG 2000 code stream
inline constexpr ImageFormatId Pgx = 13;
inline constexpr ImageFormatId Pnm = 14; // PNM, PGM, PPM
inline constexpr ImageFormatId Ras = 15;
inline constexpr ImageFormatId Mng = 17; // MNG and JNG
inline constexpr ImageFormatId Ska = 18;
inline constexpr ImageFormatId Raw = 19; // camera raw formats
inline constexpr ImageFormatId Psd = 20;
inline constexpr ImageFormatId Avi = 21; // program's own, never produced by the kit
inline constexpr ImageFormatId CameraRaw = 22; // program's own, never produced by the kit
} // namespace ImageFormat

// One row of the file-type table. Empty rows are neither readable nor writable.
struct ImageFileType
{
    ImageFormatId id = ImageFormat::Unknown;
    int readable = 0; // non-zero: offered in open dialogs
    int writable = 0; // non-zero: offered in save dialogs
    const char* description = "";
    const char* filter = "";
};

// The whole table: 20 rows, 17 used, in dialog order.
std::span<const ImageFileType> ImageFileTypes();

// The text after the last '.' of the whole path (a dot in a folder name counts when the
// file name has none); empty when the path has no dot.
std::string GetFileExtension(std::string_view path);

// The kit's id for an extension: only its first three characters count, compared without
// regard to case, so "jpeg", "tiff" and "wbmp" give 3, 6 and 9; 0 when unknown.
ImageFormatId GetFormatIdFromExtension(std::string_view extension);

// Position of the row with this id among the readable (open) or writable (save) rows,
// from 0; -1 when no such row offers it.
int FindFileTypeIndex(ImageFormatId id, bool open);

// Id of the index-th readable (open) or writable (save) row; -1 past the last.
ImageFormatId FileTypeIdAt(int index, bool open);

// Filter pattern of the row with this id, or an empty string.
std::string GetFileTypeFilter(ImageFormatId id);

// "description\0pattern\0" for each offered row in table order; the std::string's own
// terminating NUL ends the list.
std::string BuildFileTypeFilter(bool open);
