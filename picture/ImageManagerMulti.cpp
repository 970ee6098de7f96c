// The image manager's multi-picture work: the saturating sum, the dye colouring, the HDR
// average and the channel copy, and the dye table's copies.
#include "picture/ImageManager.h"

#include "picture/HdrAverage.h"
#include "picture/PictureCombine.h"
#include "picture/ResultFile.h"

#include <memory>
#include <new>
#include <optional>

namespace {

// The format a file is written in, by its extension; Unknown when it names none.
ImageFormatId WriteFormatOf(const std::string& path)
{
    // An empty extension yields Unknown without consulting the extension lookup, so a name with no
    // extension is never treated as writable.
    const std::string ext = GetFileExtension(path);
    return ext.empty() ? ImageFormat::Unknown : GetFormatIdFromExtension(ext);
}

// Reads a file through the picture object, as the program opens pictures: by the id of its
// extension, the content recognised when that does not fit.
bool LoadPicture(const std::string& path, CxImage& picture)
{
    const std::string ext = GetFileExtension(path);
    // Success needs both a successful Load and a valid result, so a decode that returns true but
    // leaves an empty picture still counts as a failure.
    const ImageFormatId id = ext.empty() ? ImageFormat::Unknown : GetFormatIdFromExtension(ext);
    return picture.Load(path, id) && picture.IsValid();
}

} // namespace

// ---------------------------------------------------------------- sum

int CImageManager::SumImages(const std::vector<CImageManager*>& managers, const std::string& path,
    bool* trueColourGif, std::string* written)
{
    // Cleared first so that every early return below leaves the notice flag false.
    if (trueColourGif)
        *trueColourGif = false;
    // Each picture is taken under its own manager's lock, one lock at a time.
    std::vector<CImageManager*> holding;
    // Null managers and those without a picture are dropped, keeping their order; the first one
    // left supplies the base picture and the size every other picture must match.
    for (CImageManager* m : managers)
        if (m && m->HasImage())
            holding.push_back(m);
    if (holding.empty())
        return 0;
    CxImage sum;
    // The first picture is copied under its own lock, which is released before any other manager
    // is locked, so no two locks are ever held together.
    if (!holding.front()->CopyDisplayTo(&sum) || !sum.IsValid())
        return 0;
    // A single picture is written as it is, without being converted to colour.
    if (holding.size() > 1) {
        try {
            CxImage colour;
            // AddSaturating only accepts a 24-bit sum, so an 8-bit palette picture is first
            // expanded to colour.
            if (!picture::ToColourPicture(sum, colour))
                return 0;
            sum.Transfer(colour);
            for (std::size_t i = 1; i < holding.size(); ++i) {
                auto access = holding[i]->LockDisplay();
                // A picture that has gone since the HasImage check is skipped, not treated as an
                // error.
                if (!access.image)
                    continue;
                // A size mismatch returns -1, unlike the other failures, and discards the partial
                // sum without writing anything.
                if (access.image->GetWidth() != sum.GetWidth()
                    || access.image->GetHeight() != sum.GetHeight())
                    return -1;
                // Each byte is clamped at 255, for example 200 plus 100 gives 255.
                if (!picture::AddSaturating(sum, *access.image))
                    return 0;
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    const ImageFormatId id = WriteFormatOf(path);
    // With no known format, no save is attempted and the result is 0.
    const std::optional<std::string> given
        = id == ImageFormat::Unknown ? std::nullopt : picture::SaveAsNewFile(sum, id, path);
    if (!given)
        return 0;
    if (written)
        *written = *given;
    // The notice is only worked out after a successful save, from the format and the finished sum.
    if (trueColourGif)
        *trueColourGif = NeedsTrueColourGifNotice(id, sum);
    return 1;
}

// ---------------------------------------------------------------- colouring

BOOL CImageManager::ColorizeWithDye(
    const FluoCombineParams* params, CImageManager* target, BOOL strongestChannel)
{
    // Only the first colour in the list is used by the colouring below.
    if (!params || params->colours.empty() || !target)
        return 0;
    auto access = target->LockDisplay();
    if (!access.image || !access.image->IsValid())
        return 0;
    // The result is built in a separate picture, so on any failure the target's display is left
    // untouched.
    auto coloured = std::make_unique<CxImage>();
    try {
        if (!picture::ColourisePicture(*access.image, params->colours.front(),
                params->optimize != 0, strongestChannel != 0, *coloured))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    target->SetDisplay(std::move(coloured));
    return 1;
}

// ---------------------------------------------------------------- HDR

int CImageManager::AverageExposuresHdr(
    const ImageFileSet* set, std::string* written, const std::atomic<bool>* cancel)
{
    // At least three files are needed; only the first three are read and any others are ignored.
    if (!set || set->files.size() < 3)
        return 0;
    // Checked first, so an unwritable name costs no decoding.
    const ImageFormatId id = WriteFormatOf(set->output);
    if (id == ImageFormat::Unknown || !CxImage::CanWrite(id))
        return 0;
    // Cancellation is checked before each load, inside the averaging and once after it, so a
    // cancel at any stage writes nothing and returns 0.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    try {
        CxImage exposures[3];
        for (int i = 0; i < 3; ++i)
            if (cancelled() || !LoadPicture(set->files[std::size_t(i)], exposures[i]))
                return 0;
        // The first exposure becomes the result in place; the others are only read.
        if (!picture::AverageExposures(exposures[0], exposures[1], exposures[2], cancelled)
            || cancelled())
            return 0;
        const std::optional<std::string> given
            = picture::SaveAsNewFile(exposures[0], id, set->output, set->numbered);
        if (!given)
            return 0;
        if (written)
            *written = *given;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// ---------------------------------------------------------------- channel copy

BOOL CImageManager::CopyDisplayTo(CxImage* destination)
{
    if (!destination)
        return 0;
    auto access = LockDisplay();
    // With no picture the destination is emptied but 1 is still returned, so callers must check
    // IsValid on it.
    if (access.image)
        destination->Copy(*access.image, true, true, true);
    else
        destination->Destroy();
    return 1;
}

// Channels 0, 1 and 2 select the first, second or third output of SplitRGB; any other value copies
// the whole picture.
int CImageManager::CopyChannelFrom(CImageManager* source, std::uint8_t channel)
{
    if (!source || !source->HasImage())
        return 0;
    CxImage copied;
    // The source's copy is taken under the source's lock alone, before this manager's mutex is
    // taken below.
    if (!source->CopyDisplayTo(&copied) || !copied.IsValid())
        return 0;
    auto picture = std::make_unique<CxImage>();
    int result = 1;
    switch (channel) {
    case 0:
        result = copied.SplitRGB(picture.get(), nullptr, nullptr) ? 1 : 0;
        break;
    case 1:
        result = copied.SplitRGB(nullptr, picture.get(), nullptr) ? 1 : 0;
        break;
    case 2:
        result = copied.SplitRGB(nullptr, nullptr, picture.get()) ? 1 : 0;
        break;
    default:
        picture->Transfer(copied);
        break;
    }
    {
        std::lock_guard lock(pictureMutex_);
        // When the split fails, the display is set to null, so this manager is left with no
        // picture.
        SetDisplay(result ? std::move(picture) : nullptr);
    }
    // The zoom, date, time and caption are reset even when the split failed.
    zoom_ = 1.0f;
    showDate_ = 0;
    showTime_ = 0;
    caption_.clear();
    return result;
}

// ---------------------------------------------------------------- dye table

void CImageManager::BuildDyeTable()
{
    ::BuildDyeTable();
}

void CImageManager::GetDyeTable(DyeTableMap& out)
{
    // Copying the table onto itself is skipped.
    if (&out != &DyeTable())
        out = DyeTable();
}

void CImageManager::GetDyeNameList(std::vector<std::string>& out)
{
    // The same self-copy guard as for the dye table.
    if (&out != &DyeNameList())
        out = DyeNameList();
}
