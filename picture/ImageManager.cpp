// The image manager: instances, picture slots, loading, saving by extension, the file
// information, commits and reverts, geometry, and the live re-render.
#include "picture/ImageManager.h"

#include "picture/CropTracker.h"
#include "picture/DeepTiffWriter.h"
#include "picture/ImageFileDialog.h"
#include "picture/MeasureHolder.h"
#include "picture/NoteRecord.h"
#include "platform/ui/MessageBox.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <thread>

#include <sys/stat.h>

namespace {

std::string LowerExtension(const char* path)
{
    std::string ext = GetFileExtension(path ? path : "");
    // Goes through unsigned char so that std::tolower never receives a negative value for bytes
    // above 127.
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The format a save writes, chosen by the file's extension; Unknown writes nothing.
ImageFormatId SaveFormatOf(const char* path)
{
    const std::string ext = LowerExtension(path);
    // An empty extension gives Unknown without asking the extension table.
    return ext.empty() ? ImageFormat::Unknown : GetFormatIdFromExtension(ext);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FormatLocalTime(std::time_t time, const char* format)
{
    std::tm local {};
    localtime_r(&time, &local);
    char text[64] = {};
    // If strftime fails, the zero-filled buffer yields an empty string.
    std::strftime(text, sizeof text, format, &local);
    return text;
}

int DefaultRenderThreads()
{
    // hardware_concurrency may report 0 when the count is unknown; at least one render thread is
    // kept.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

// Example: 500 gives "500 Byte", 1536 gives "1.5 KB", and 3145728 gives "3.0 MB"; the thresholds
// are 1024 and 1048576 bytes.
std::string FormatFileSize(std::uint32_t bytes)
{
    char text[64] = {};
    if (bytes >= 1048576u)
        std::snprintf(text, sizeof text, "%0.1f MB", double(bytes) / 1048576.0);
    else if (bytes >= 1024u)
        std::snprintf(text, sizeof text, "%0.1f KB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%u Byte", unsigned(bytes));
    return text;
}

// ---------------------------------------------------------------- instances

CImageManager* CImageManager::GetInstance()
{
    // A function-local static is built once on first call. It is destroyed at program exit, when
    // its destructor also writes the ruler settings.
    static CImageManager shared;
    return &shared;
}

CImageManager* CImageManager::NewInstance()
{
    try {
        // Only bad_alloc becomes null; any other exception from the constructor passes on to the
        // caller.
        return std::make_unique<CImageManager>().release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CImageManager::DeleteInstance(CImageManager* manager)
{
    // Taking ownership deletes the engine at the end of the scope; a null pointer deletes nothing.
    std::unique_ptr<CImageManager> owned(manager);
}

CImageManager::CImageManager()
    : renderThreads_(DefaultRenderThreads())
{
    // The tick spacings exist before the first draw: a spacing of 0 would never end.
    UpdateRulerTicks();
    ReadRulerAttributes();
    BuildDyeTable();
}

CImageManager::~CImageManager()
{
    // Only an engine holding a measurement holder releases the shared measurement singleton, and
    // it does so before that holder is destroyed.
    if (measure_) {
        CVlMeasure::ReleaseSingleton();
        measure_.reset();
    }
    cropTracker_.reset();
    // Every engine writes the ruler settings when destroyed, so the last one destroyed decides
    // what the file holds.
    WriteRulerAttributes();
}

// ---------------------------------------------------------------- queries

void CImageManager::GetImageSize(int* width, int* height) const
{
    std::lock_guard lock(pictureMutex_);
    if (!display_)
        return;
    if (width)
        *width = display_->GetWidth();
    if (height)
        *height = display_->GetHeight();
}

void CImageManager::GetImageInfo(ImageInfo* out) const
{
    // info_ is not under the picture lock. Without a picture, *out is left untouched.
    if (out && HasImage())
        *out = info_;
}

void CImageManager::SetPathName(const std::string& path)
{
    if (path.empty())
        return;
    info_.path = path;
    info_.fileName = FileNameOf(path);
}

CImageManager::DisplayAccess CImageManager::LockDisplay()
{
    // The unique_lock moves into the result, so the picture lock stays held until the caller's
    // DisplayAccess is destroyed, even when image is null.
    DisplayAccess access {std::unique_lock(pictureMutex_)};
    access.image = display_.get();
    return access;
}

void CImageManager::PublishSource(std::unique_ptr<CxImage> picture)
{
    // A render holding the old shared snapshot keeps it alive. The generation grows with every
    // replacement, so a render begun on an older source can tell it is stale.
    source_ = std::shared_ptr<const CxImage>(std::move(picture));
    ++sourceGeneration_;
}

void CImageManager::SetDisplay(std::unique_ptr<CxImage> picture)
{
    display_ = std::move(picture);
    // hasImage_ mirrors the display so that HasImage can be read without the lock.
    hasImage_ = display_ != nullptr;
}

// ---------------------------------------------------------------- loading

int CImageManager::LoadImage(const char* path, BOOL readInfo)
{
    const std::string ext = LowerExtension(path);
    {
        std::lock_guard lock(pictureMutex_);
        // The display is dropped before anything can fail, so a failed load leaves the manager
        // without a picture. The source and committed pictures stay as they were.
        SetDisplay(nullptr);
    }
    if (ext.empty())
        return 0;
    auto picture = std::make_unique<CxImage>();
    // The kit recognises the content itself when the extension's id does not fit.
    if (!picture->Load(path, GetFormatIdFromExtension(ext)) || !picture->IsValid())
        return 0;
    auto source = std::make_unique<CxImage>(*picture);
    {
        std::lock_guard lock(pictureMutex_);
        // Committed, source and display are replaced, and the adjustments reset, under one lock
        // hold. A render of an older request therefore cannot be swapped in after the load.
        committed_.Copy(*picture);
        PublishSource(std::move(source));
        SetDisplay(std::move(picture));
        if (readInfo)
            ResetAdjustmentsLocked();
    }
    // The hook runs only after the lock is released.
    Interleave(InterleavePoint::SourceReplaced);
    zoom_ = 1.0f;
    showDate_ = 0;
    showTime_ = 0;
    caption_.clear();
    ClearSelection();
    if (readInfo)
        ReadImageInfo(path);
    // Counting the load as a new committed picture and then calling SetSaved makes the freshly
    // loaded file the saved state.
    ++committedChanges_;
    SetSaved();
    return 1;
}

void CImageManager::ReadImageInfo(const char* path)
{
    if (!HasImage() || !path)
        return;
    struct stat status
    { };
    std::time_t created = 0;
    // The file fields are updated only when both stat and the creation time succeed; otherwise the
    // previous values stay.
    if (::stat(path, &status) == 0 && picture::FileCreationTime(path, created)) {
        info_.creationTime = created;
        info_.timeText = FormatLocalTime(created, "%Y/%m/%d/ %H:%M:%S");
        // The file size is truncated to 32 bits.
        info_.fileSize = std::uint32_t(status.st_size);
        info_.sizeText = FormatFileSize(info_.fileSize);
        info_.path = path;
        info_.fileName = FileNameOf(info_.path);
        // Notes are looked up by file name together with creation time.
        info_.note = dataFolder_.empty() ? std::string()
                                         : picture::ReadNote(dataFolder_, info_.fileName, created);
    }
    ImageFormatId type = ImageFormat::Unknown;
    {
        std::lock_guard lock(pictureMutex_);
        // If the display vanished in the meantime, the dimensions and depth are left as they were.
        if (!display_)
            return;
        info_.width = display_->GetWidth();
        info_.height = display_->GetHeight();
        info_.bitsPerPixel = display_->GetBpp();
        type = display_->GetType();
    }
    // A TIFF's own depth (48 for 16 bits per sample RGB), not the 24 bits kept in memory.
    CxImageProbe probe;
    // The header is read again from the file. Example: a TIFF of 16 bits per sample RGB, held as
    // 24-bit, reports 48.
    if (type == ImageFormat::Tiff && CxImage::Probe(path, probe, ImageFormat::Tiff))
        info_.bitsPerPixel = probe.bpp;
}

void CImageManager::ReleaseImages()
{
    std::lock_guard lock(pictureMutex_);
    SetDisplay(nullptr);
    source_.reset();
    // The generation is bumped so that a render already under way cannot swap its result in.
    ++sourceGeneration_;
}

// ---------------------------------------------------------------- saving

bool CImageManager::NeedsTrueColourGifNotice(ImageFormatId id, const CxImage& picture)
{
    return id == ImageFormat::Gif && picture.GetBpp() > 8;
}

BOOL CImageManager::RefuseDuringFluoSynthesis() const
{
    if (!fluoSynthesis_)
        return 0;
    AfxMessageBox(IDS_FLUO_SYNTHESIS_INCOMPLETE, MB_OK);
    return 1;
}

void CImageManager::ShowTrueColourGifNotice()
{
    AfxMessageBox(QStringLiteral("The image will be saved as a true color GIF!\n"
                                 "This is ok for VlView, but not for many other programs.\n"
                                 "For better compatibility, please use DecreaseBpp to 8 bits "
                                 "or less."),
        MB_ICONINFORMATION);
}

bool CImageManager::WarnIfDisplayIsTrueColourGif(ImageFormatId id)
{
    bool notice = false;
    {
        std::lock_guard lock(pictureMutex_);
        // The display may change after this check, so SaveImage checks it again under its own
        // lock.
        if (!display_)
            return false;
        notice = NeedsTrueColourGifNotice(id, *display_);
    }
    // No message box while the worker may be waiting for the lock.
    if (notice)
        ShowTrueColourGifNotice();
    // True whenever a display exists, whether or not the notice was shown.
    return true;
}

int CImageManager::SavePicture(
    CxImage& picture, const std::string& path, ImageFormatId id, CImageManager* deepWriter)
{
    // deepWriter is used only on this branch and must then be non-null; every call in this file
    // passes `this`.
    if (id == ImageFormat::Tiff && picture.GetBpp() > 8)
        return deepWriter->SaveTiffDeep(path, &picture);
    return picture.Save(path, id) ? 1 : 0;
}

int CImageManager::SaveImage(const char* path)
{
    const ImageFormatId id = SaveFormatOf(path);
    if (id == ImageFormat::Unknown || !WarnIfDisplayIsTrueColourGif(id))
        return 0;
    int written = 0;
    {
        std::lock_guard lock(pictureMutex_);
        if (!display_)
            return 0;
        written = SavePicture(*display_, path, id, this);
    }
    // Only a written display picture becomes the saved state.
    if (written)
        SetSaved();
    return written;
}

int CImageManager::SaveImageAs(CxImage* picture, const char* path)
{
    if (!picture || !picture->IsValid())
        return 0;
    const ImageFormatId id = SaveFormatOf(path);
    if (id == ImageFormat::Unknown)
        return 0;
    // `picture` belongs to the caller and is not under the lock, so the notice can be shown
    // directly.
    if (NeedsTrueColourGifNotice(id, *picture))
        ShowTrueColourGifNotice();
    return SavePicture(*picture, path, id, this);
}

int CImageManager::SaveTiffDeep(const std::string& path, const CxImage* picture)
{
    return picture && picture::SaveTiffDeep(path, *picture) ? 1 : 0;
}

int CImageManager::SaveWithOverlays(const char* path)
{
    if (!HasImage())
        return 0;
    const ImageFormatId id = SaveFormatOf(path);
    if (id == ImageFormat::Unknown)
        return 0;
    // The burned copy is true colour whatever the picture's depth.
    if (id == ImageFormat::Gif)
        ShowTrueColourGifNotice();
    int written = 0;
    std::string error;
    {
        std::lock_guard lock(pictureMutex_);
        if (!display_)
            return 0;
        // Burned into a copy, so the displayed picture never changes.
        CxImage burned(*display_);
        BurnOverlays(burned);
        written = SavePicture(burned, path, id, this);
        if (!written)
            error = burned.GetLastError();
    }
    // The date, time and caption stamps are cleared whether or not the file was written.
    showDate_ = 0;
    showTime_ = 0;
    caption_.clear();
    if (!written) {
        AfxMessageBox(QString::fromStdString(
                          error.empty() ? std::string("The picture could not be written.") : error),
            MB_OK);
        return 0;
    }
    // The note is stored under the current file name; its own result is ignored.
    WriteNoteRecord(std::string());
    return 1;
}

BOOL CImageManager::PromptSaveWithOverlays(std::string* outPath, BOOL suggestName)
{
    if (!HasImage())
        return 0;
    ImageFormatId type = ImageFormat::Bmp;
    {
        std::lock_guard lock(pictureMutex_);
        // The dialog's format follows the displayed picture's type, BMP when that is unknown.
        if (display_ && display_->GetType() != ImageFormat::Unknown)
            type = display_->GetType();
    }
    // The dialog opens in the picture's folder with its name; a picture without a file
    // gets a neutral name in its format.
    std::string name = info_.path.empty() ? info_.fileName : info_.path;
    if (suggestName && name.empty()) {
        const std::string filter = GetFileTypeFilter(type);
        name = "UntitledImage";
        // Example: a BMP filter of "*.bmp" gives "UntitledImage.bmp".
        if (filter.size() >= 5)
            name.append(".").append(filter, 2, 3);
    }
    // Passing false makes it a save dialog. The file is written in the format of the chosen name's
    // extension, not the filter picked.
    if (!PromptForImageFile(name, nullptr, 0, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, false, &type))
        return 0;
    if (SaveWithOverlays(name.c_str()) != 1)
        return 0;
    if (outPath)
        *outPath = name;
    return 1;
}

// ---------------------------------------------------------------- commit and revert

void CImageManager::CommitEdit()
{
    // Applying what is saved keeps it saved; applying an edit keeps it an edit, also once
    // the sliders are back at neutral.
    const bool saved = IsSaved() != 0;
    {
        std::lock_guard lock(pictureMutex_);
        if (!display_)
            return;
        // The committed picture and the source become copies of the display. Because the
        // adjustments are reset in the same lock hold, the display already shows exactly the new
        // source.
        committed_.Copy(*display_);
        PublishSource(std::make_unique<CxImage>(*display_));
        ResetAdjustmentsLocked();
    }
    Interleave(InterleavePoint::SourceReplaced);
    ++committedChanges_;
    if (saved)
        SetSaved();
}

void CImageManager::RevertEdit()
{
    {
        std::lock_guard lock(pictureMutex_);
        if (!display_)
            return;
        // committedChanges_ is not bumped, because the committed picture itself does not change.
        display_->Copy(committed_);
        PublishSource(std::make_unique<CxImage>(committed_));
        ResetAdjustmentsLocked();
    }
    Interleave(InterleavePoint::SourceReplaced);
}

// ---------------------------------------------------------------- geometry

template <class Transform>
int CImageManager::TransformGeometry(const Transform& transform)
{
    std::lock_guard lock(pictureMutex_);
    if (!display_)
        return 0;
    // The source turns by itself, so the next re-render applies the adjustments once. It
    // turns first: a display turned without its source would be turned back by that
    // re-render, so either both turn or neither.
    std::unique_ptr<CxImage> turned;
    if (source_) {
        turned = std::make_unique<CxImage>(*source_);
        // If the source's transform fails, neither picture changes. If the display's fails
        // afterwards, `turned` is discarded and the old source stays.
        if (!transform(*turned))
            return 0;
    }
    if (!transform(*display_))
        return 0;
    if (turned)
        PublishSource(std::move(turned));
    return 1;
}

int CImageManager::Flip()
{
    return TransformGeometry([](CxImage& p) { return p.Flip(false, true); });
}

int CImageManager::Mirror()
{
    return TransformGeometry([](CxImage& p) { return p.Mirror(false, true); });
}

int CImageManager::RotateLeft()
{
    return TransformGeometry([](CxImage& p) { return p.RotateLeft(); });
}

int CImageManager::RotateRight()
{
    return TransformGeometry([](CxImage& p) { return p.RotateRight(); });
}

// ---------------------------------------------------------------- notes and folders

void CImageManager::SetNote(const std::string& note)
{
    info_.note = note;
}

int CImageManager::WriteNoteRecord(const std::string& name)
{
    // An empty `name` falls back to the current file name; with no data folder or no key, nothing
    // is written.
    const std::string& key = name.empty() ? info_.fileName : name;
    if (dataFolder_.empty() || key.empty())
        return 0;
    // The current picture's creation time is used even when `name` names another file.
    return picture::WriteNote(dataFolder_, key, info_.creationTime, info_.note) ? 1 : 0;
}

void CImageManager::DeleteNoteRecord(const std::string& name)
{
    const std::string& key = name.empty() ? info_.fileName : name;
    if (!dataFolder_.empty() && !key.empty())
        picture::DeleteNote(dataFolder_, key, info_.creationTime);
}

void CImageManager::SetDataFolder(const std::string& folder)
{
    dataFolder_ = folder;
}

void CImageManager::GetDataFolder(std::string& out) const
{
    out = dataFolder_;
}
