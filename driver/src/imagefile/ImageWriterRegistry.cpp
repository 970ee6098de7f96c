// The process-wide list of image writers and the save by file-name extension.
#include "imagefile/ImageWriterRegistry.h"

#include "imagefile/BmpWriter.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/JpegWriter.h"
#include "imagefile/PngWriter.h"
#include "imagefile/RawWriter.h"
#include "imagefile/TiffWriter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace ostrelin {

namespace {

// A function-local static, so the list is built on first use; every reader and writer of it takes
// WritersMutex first.
std::vector<std::unique_ptr<CImageWriter>>& Writers()
{
    static std::vector<std::unique_ptr<CImageWriter>> writers;
    return writers;
}

// Only ASCII letters and digits count; any other byte, such as '.', ';', ')' or a non-ASCII byte,
// ends a word.
bool IsWordCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths are compared first, so "jp" never matches "jpg"; "JPG" and "jpg" match letter by letter
// after lowering.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Returns the run of letters and digits from start, at most limit characters long. It is empty
// when the character at start is not one, or when start equals text.size().
std::string_view WordAt(std::string_view text, std::size_t start, std::size_t limit)
{
    std::size_t end = start;
    while (end < text.size() && end - start < limit && IsWordCharacter(text[end]))
        ++end;
    return text.substr(start, end - start);
}

// Only dots after the first '(' are read, so the description before it is ignored. Example: "JPEG
// files (*.jpeg;*.jpg;*.jpe)" yields the words jpeg, jpg and jpe, and "(*.raw)" yields only raw.
bool FilterListsExtension(std::string_view filter, std::string_view extension)
{
    const std::size_t open = filter.find('(');
    if (open == std::string_view::npos)
        return false;
    for (std::size_t dot = filter.find('.', open); dot != std::string_view::npos;
         dot = filter.find('.', dot + 1)) {
        if (EqualIgnoringCase(WordAt(filter, dot + 1, filter.size()), extension))
            return true;
    }
    return false;
}

// The writers keep the path of the file they write, and a save on one camera may run while
// a shut-down on another thread unregisters them: one save or change of the list at a time.
std::mutex& WritersMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller holds WritersMutex. Example: "shot.Tiff" takes "Tiff" after the last dot and matches
// "tif" no, "tiff" yes in the TIFF filter. "frame.jpg.bak" takes "bak", which no writer lists, so
// the result is null.
CImageWriter* FindWriterLocked(std::string_view path)
{
    if (path.size() <= 1)
        return nullptr;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    // A run of letters and digits longer than 128 is cut to 128 and compared as cut.
    const std::string_view extension = WordAt(path, dot + 1, 128);
    if (extension.empty())
        return nullptr;
    for (const auto& writer : Writers()) {
        if (FilterListsExtension(writer->GetFilter(), extension))
            return writer.get();
    }
    return nullptr;
}

} // namespace

void RegisterImageWriters()
{
    std::lock_guard lock(WritersMutex());
    auto& writers = Writers();
    // Clearing first makes a second registration replace the writers instead of adding duplicates;
    // writers handed out before are destroyed here.
    writers.clear();
    // The order decides ties: the search returns the first writer whose filter lists the
    // extension.
    writers.push_back(std::make_unique<CRawWriter>());
    writers.push_back(std::make_unique<CBmpWriter>());
    writers.push_back(std::make_unique<CJpegWriter>());
    writers.push_back(std::make_unique<CTiffWriter>());
    writers.push_back(std::make_unique<CPngWriter>());
}

void UnregisterImageWriters()
{
    std::lock_guard lock(WritersMutex());
    Writers().clear();
}

CImageWriter* FindImageWriter(std::string_view path)
{
    // The lock covers only the search; the caller uses the returned writer outside it.
    std::lock_guard lock(WritersMutex());
    return FindWriterLocked(path);
}

bool SaveImageByExtension(const std::string& path, const HdImageHeader& image)
{
    // This check runs before the lock, so an image with a bad channel count fails without waiting
    // for other saves.
    if (image.channelCount != 1 && image.channelCount != 3 && image.channelCount != 4)
        return false;
    std::lock_guard lock(WritersMutex());
    CImageWriter* writer = FindWriterLocked(path);
    if (!writer)
        return false;
    // Setting the path and writing stay under one lock because each writer object is shared. A
    // save on another thread setting its path in between would send this image to that path.
    writer->SetPath(path);
    return writer->Write(image);
}

} // namespace ostrelin
