// The picture engine: the display, source and committed pictures under one lock, the
// live adjustments that re-render the display from the source, histogram and levels,
// loading and saving by extension, the file information and the picture notes; drawing
// with zoom, crop, ruler and stamps, and the glue to the measurement library.
//
// Threads: the UI thread loads, saves, edits and draws; the view's adjustment worker calls
// ApplyPendingAdjustments. Panels write the requested adjustment values (atomics) at any time;
// what was last saved is the UI thread's. A re-render takes an immutable snapshot of the source
// together with the requests under the picture lock, builds into a spare picture without the
// lock, and swaps the result in (marking its requests applied) under the lock only while the
// source is still the one it started from. A load, Apply or Default replaces the source and resets
// the adjustments in one step under that lock, so a render of an older request can never be
// swapped in after them. Drawing, zoom, crop and the measurement glue belong to the UI thread.
#pragma once

#include "picture/AdjustmentRender.h"
#include "picture/CombineParams.h"
#include "picture/DyeTable.h"
#include "picture/ImageInfo.h"
#include "picture/PrintList.h"
#include "picture/RulerAttribute.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/WinTypes.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CVlMeasure;
class CVlMeasureHolder;
class QAbstractScrollArea;
class QPainter;
class QRect;
class QWidget;
namespace picture {
class CropTracker;
}

class CImageManager
{
public:
    // ---- instances ----
    // The program-wide engine of the main picture view, made on first use.
    static CImageManager* GetInstance();
    // A private engine (null when memory runs out); DeleteInstance ignores null.
    static CImageManager* NewInstance();
    static void DeleteInstance(CImageManager* manager);

    CImageManager();
    virtual ~CImageManager();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    // ---- queries ----
    BOOL HasImage() const { return hasImage_.load(); }
    // Both outputs stay untouched without a picture.
    void GetImageSize(int* width, int* height) const;
    void GetImageInfo(ImageInfo* out) const;
    // For a non-empty path: path and file name (the part after the last '/').
    void SetPathName(const std::string& path);
    void SetFluoSynthesis(BOOL on) { fluoSynthesis_ = on; }
    BOOL IsFluoSynthesis() const { return fluoSynthesis_; }
    // While fluorescence channels are combined a newly opened picture would load behind the
    // channel panes, with the strip naming a picture nobody sees: what would open one (a
    // tool's result, a saved copy, the picture after a Delete) asks this first. TRUE, the
    // user told so, while a combination runs. UI thread.
    BOOL RefuseDuringFluoSynthesis() const;
    // Whether the document's open announces an opened picture to the frame.
    void SetOpenNotify(BOOL on) { openNotify_ = on; }
    BOOL GetOpenNotify() const { return openNotify_; }
    float GetZoom() const { return zoom_; }

    // The display picture under the picture lock, for drawing and for the tools that read
    // or write it; image is null without a picture. Hold it only briefly.
    struct DisplayAccess
    {
        std::unique_lock<std::mutex> lock;
        CxImage* image = nullptr;
    };
    DisplayAccess LockDisplay();

    // ---- loading and saving ----
    // 1 loaded, 0 failed (the manager then has no picture). With readInfo the file
    // information is read and the adjustments reset.
    int LoadImage(const char* path, BOOL readInfo);
    void ReadImageInfo(const char* path);
    // Deletes the display and source pictures; the committed picture stays.
    void ReleaseImages();
    // The display picture, or `picture`, in the format of the path's extension. Non-zero
    // when written. A written display picture is the saved state (another picture written
    // leaves the saved state alone).
    int SaveImage(const char* path);
    int SaveImageAs(CxImage* picture, const char* path);
    // The display picture with the stamps and measurements burned in. 1 when written.
    int SaveWithOverlays(const char* path);
    // A save dialog, then SaveWithOverlays; TRUE with *outPath set when a file was written.
    BOOL PromptSaveWithOverlays(std::string* outPath, BOOL suggestName);
    // Apply: the displayed picture becomes source and committed. Default: the committed
    // picture comes back. Both return to neutral adjustments.
    void CommitEdit();
    void RevertEdit();

    // ---- live adjustments (requests need a picture) ----
    void SetBrightness(int value);
    void SetGamma(int percent);
    void SetContrast(int value);
    void SetSaturation(int value);
    void SetSharpen(int tenths);
    BOOL IsBrightnessPending() const;
    BOOL IsGammaPending() const;
    BOOL IsContrastPending() const;
    BOOL IsSaturationPending() const;
    BOOL IsSharpenPending() const;
    BOOL IsLevelsPending() const;
    // Re-renders the display picture from the source with every requested adjustment.
    // 1 done; 0 without a picture, or when the source was replaced during the render.
    int ApplyPendingAdjustments();
    // Sharpens the display picture by the requested strength. TRUE when it was sharpened.
    BOOL UnsharpMask();
    // Every requested and applied value back to neutral (not the automatic levels), and the
    // display picture back to the source, as one step.
    void ResetAdjustments();
    // Whether the picture shows what was last loaded or saved: the committed picture of
    // then with the adjustments asked for then. An edit taken back (a slider moved back,
    // Default, the levels editor's Cancel) leaves the picture as saved as it was; an edit
    // applied stays an edit until it is saved. Without a picture nothing is edited.
    BOOL IsSaved() const;
    // The picture as it stands now counts as saved.
    void SetSaved();
    // Tells the user that a GIF is written with more than 8 bits. UI thread only.
    static void ShowTrueColourGifNotice();
    // Bands rendered at once by ApplyPendingAdjustments (default: one per core).
    void SetRenderThreads(int threads);
    // Where another thread's work may come in between: a re-render that has taken its inputs,
    // and a load, Apply or Default that has replaced the source. Tests hold or interleave
    // there; the hook runs with no lock of the engine held. Set it before threads use the
    // engine.
    enum class InterleavePoint
    {
        RenderInputsTaken,
        SourceReplaced
    };
    void SetInterleaveHookForTest(std::function<void(InterleavePoint)> hook);

    // Geometry of the display and the source alike (the committed picture stays, so
    // Default undoes them). Non-zero when done.
    int Flip();
    int Mirror();
    int RotateLeft();
    int RotateRight();

    // ---- histogram and levels ----
    // The grey-level histogram and automatic levels of the source picture.
    void ComputeHistogram();
    const std::array<int, 256>& GetHistogram() const { return histogram_; }
    // A packed copy (width x height x 3 bytes, no padding) of the picture, grey levels
    // repeated three times. 1 when dst was filled.
    static int GetRgbBuffer(std::uint8_t* dst, const CxImage* picture);
    // Adds the packed buffer's samples to the histogram (mean of the three channels) and
    // finds the automatic levels. 0 for a null buffer.
    int AutoLevelsFromHistogram(const std::uint8_t* rgb, int width, int height);
    void GetLevels(short* low, short* high) const;
    void SetLevels(int low, int high);
    // Immediate preview: display := source through the levels; the pair becomes the
    // request, so the worker re-renders with every adjustment right after.
    int ApplyLevels(int low, int high);
    int ApplyAutoLevels();
    // Over rows padded to 4 bytes (8-bit or 24-bit); 0 for null data, else 1.
    static int MakeLevelsLut8(int low, int high, std::uint8_t* data, int width, int height);
    static int MakeLevelsLut24(int low, int high, std::uint8_t* data, int width, int height);
    // ranges: low blue, low green, low red, high blue, high green, high red.
    static int ApplyChannelLevels24(
        const std::uint16_t* ranges, std::uint8_t* data, int width, int height);
    static int FindLevelRange8(
        const std::uint8_t* data, int width, int height, std::uint16_t* low, std::uint16_t* high);
    static int FindChannelRanges(
        const std::uint8_t* data, int width, int height, std::uint16_t* ranges);
    // The levels dialog's histogram (256 lines at most 110 high) and level markers.
    void DrawHistogram(QPainter* painter, const QRect& area) const;
    void DrawLevelMarkers(QPainter* painter, const QRect& area) const;

    // ---- deep TIFF ----
    // 1 when written: 16 bits per sample for pictures from 48-bit files, else 8.
    int SaveTiffDeep(const std::string& path, const CxImage* picture);

    // ---- notes, data folder and stamps ----
    void SetNote(const std::string& note);
    // Writes the note under `name` (the current file name when empty) and the current
    // picture's creation time. Non-zero when written.
    int WriteNoteRecord(const std::string& name);
    void DeleteNoteRecord(const std::string& name);
    void SetDataFolder(const std::string& folder);
    void GetDataFolder(std::string& out) const;
    void SetShowDate(BOOL on) { showDate_ = on; }
    void SetShowTime(BOOL on) { showTime_ = on; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    void SetStampColor(COLORREF color) { stampColor_ = color; }
    BOOL GetShowDate() const { return showDate_; }
    BOOL GetShowTime() const { return showTime_; }
    const std::string& GetCaption() const { return caption_; }
    COLORREF GetStampColor() const { return stampColor_; }

    // ---- drawing, zoom, crop and ruler (UI thread) ----
    // Painters come from the window's paint event, in its client coordinates. The main
    // view is a scroll area: its painter draws on the viewport, and the content scrolls
    // by the scroll bars' positions. Only the part of the picture inside the painter's
    // clip is drawn, so a repaint costs what the visible part costs.
    void DrawView(QAbstractScrollArea* view, QPainter* painter);
    void DrawPane(QWidget* pane, QPainter* painter);
    // The ruler, the measurements and the crop tracker without the picture, for the live
    // window's overlay, shifted by its scroll offset.
    void DrawOverlay(QWidget* overlay, QPainter* painter, int dx, int dy);
    void DrawRulerCross(QPainter* painter, const CxRect* imageRect);
    void DrawStamps(QPainter* painter, const CxRect* imageRect);
    void SetBackgroundColor(int red, int green, int blue);

    void ZoomIn();
    void ZoomOut();
    // Zoom 1, with or without a picture.
    void ZoomActual();
    // Fits the picture into the client area (only its size counts); an empty area keeps
    // the zoom.
    void ZoomToFit(const QRect* client);
    // Only with a picture, and only a positive finite zoom.
    void SetZoom(float zoom);
    void UpdateRulerTicks();

    void SetRulerVisible(BOOL on)
    {
        rulerShown_ = on;
        ++overlayChanges_;
    }
    void SetRulerAttribute(const RulerAttribute* attribute);
    void GetRulerAttribute(RulerAttribute* out) const;
    BOOL HitTestRuler(QAbstractScrollArea* view, int x, int y) const;

    // Window point (client coordinates) to picture pixel, in place.
    void WindowToImage(QAbstractScrollArea* view, int* x, int* y) const;
    void BeginPan(QAbstractScrollArea* view, int x, int y);
    void PanTo(QAbstractScrollArea* view, int x, int y);
    // Starts the crop rubber band, or moves or resizes the crop tracker when the point is
    // on it, and returns at once: the track follows the view's mouse until the button is
    // released (selection set, view repainted), or Escape or the right button cancels it.
    // The tracker stays within the drawn picture.
    void TrackCropRect(QAbstractScrollArea* view, int x, int y);
    // Selects the picture pixels under a rectangle of client coordinates (right and
    // bottom exclusive), clamped to the picture.
    void SetCropSelection(QAbstractScrollArea* view, const CxRect* trackerRect);
    // Crops the display and the source to the selection, its width cut to a multiple of
    // 4; non-zero when cropped. A selection narrower than 4 pixels is refused.
    int CropToSelection();
    void ClearSelection();

    // Mouse events for the measurement library, when over the drawn picture.
    void MeasureLButtonDown(QAbstractScrollArea* view, QPoint point);
    void MeasureLButtonUp(QAbstractScrollArea* view, QPoint point);
    void MeasureLButtonDblClk(QAbstractScrollArea* view, QPoint point);
    void MeasureMouseMove(QAbstractScrollArea* view, QPoint point);

    // ---- measurement glue (UI thread) ----
    // Makes the program's measurement object once, for the picture view.
    void CreateMeasure(QWidget* view);
    // The object the capture configuration hands to the camera manager; null until made.
    CVlMeasure* GetMeasure() const;
    void SetOverlayWnd(QWidget* overlay);
    // 1: measurements belong to the picture view; anything else: to the live overlay.
    void SetMeasureWnd(int mode);
    int GetMeasureWndMode() const;
    void InvalidateMeasureWnd();
    // Grows whenever what DrawOverlay draws may have changed other than by the zoom, the
    // picture or the window's size: measurements, tools, the ruler.
    std::uint64_t OverlayRevision() const;
    void ClearAllMeasurements();

    // Tools: TRUE when the library took the tool (it then becomes the stored tool).
    BOOL SelectLineTool();
    BOOL SelectRectangleTool();
    BOOL SelectTwoPointCircleTool();
    BOOL SelectThreePointCircleTool();
    BOOL SelectPolygonTool();
    BOOL SelectAngleTool();
    BOOL SelectCountTool();
    BOOL SelectAnnotateTool();
    BOOL SelectDefaultTool();
    BOOL SelectDeleteTool();
    BOOL SelectArcTool();
    BOOL SelectDecimalTool();
    BOOL SelectParallelTool();
    BOOL SelectDiameterCircleTool();
    BOOL SelectConcentricCircleTool();
    BOOL SelectPerpendicularTool();
    BOOL SelectPolylineTool();
    BOOL SelectCountDlgTool();
    // Actions: the library's result; the stored tool stays.
    int StartCalibrate();
    int OpenCalibrateTable();
    int ShowMeasurementsList();
    // The names the measurement toolbar calls them by.
    int OpenCalibrate() { return StartCalibrate(); }
    int OpenMeasurementsList() { return ShowMeasurementsList(); }

    unsigned GetCurSelItem();
    void ShowScaleLine(BOOL show);
    BOOL SetKeepItem(BOOL keep);
    float GetperPixelLength() const;

    // Counting (needs a picture and the object).
    void SetCompteursWnd(HWND window);
    void ClearAllCompteurs();
    int SetCompteursColor(std::uint8_t classIndex);
    void SetCompteursName(const std::vector<QString>& names);
    int ExportCompteursToExcel(const QString& path);
    void GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
        std::vector<float>& values, std::uint8_t* currentClass);

    // Layers (need the object only).
    int GetLayersNum();
    int NewLayer(const QString& name);
    int DeleteLayer(int index);
    int RenameLayer(int index, const QString& name);
    void SetCurrentLayer(int index);
    void SetLayerVisible(int index, BOOL visible);
    void GetLayersName(std::vector<QString>& names);
    int GetCurrentLayerIndex();
    int IsLayerVisible(int index);
    int SaveLayersAndMsrs(const char* path);
    int LoadLayersAndMsrs(const char* path);

    // ---- multi-picture work (ImageManagerMulti.cpp); each holds the lock of a manager
    // only while it reads or writes that manager's display picture ----
    // The display pictures of the listed managers (null ones and those without a picture
    // skipped) added byte by byte, 255 where a sum exceeds it, saved to path in the format
    // of its extension; a single picture is saved as it is. The file is a new one: when a
    // file of that name exists by the time the sum is written, it gets the first free
    // "_1", "_2", ... of the name (picture::SaveAsNewFile), which `written` receives. 1
    // saved; 0 with no picture or on failure; -1 when a picture's size differs from the
    // first's (nothing is written). Runs on a worker: it shows nothing and leaves this
    // manager's saved flag alone (the sum is another file); `trueColourGif`, when given,
    // says whether the file written is a GIF of more than 8 bits, which the caller tells
    // the user of on the UI thread.
    int SumImages(const std::vector<CImageManager*>& managers, const std::string& path,
        bool* trueColourGif = nullptr, std::string* written = nullptr);
    // Replaces the target's display picture by its version in the colour of params' first
    // colour (see picture::ColourisePicture); source and committed pictures stay. TRUE done.
    BOOL ColorizeWithDye(
        const FluoCombineParams* params, CImageManager* target, BOOL strongestChannel);
    // The first three files of the set averaged (picture::AverageExposures) and written
    // in the format of its output path as a new file: the output, or when that exists by
    // then the first free name of the set's numbering (picture::SaveAsNewFile), which
    // `written` receives. 1 when every file loaded, the sizes matched and the result was
    // written. A raised `cancel` ends it between the loads and within a row of the average,
    // with nothing written (0). Runs on a worker, on a private engine.
    int AverageExposuresHdr(const ImageFileSet* set, std::string* written = nullptr,
        const std::atomic<bool>* cancel = nullptr);
    // The display picture := the source's display picture, or one of its colour planes as
    // an 8-bit grey picture (channel 0 red, 1 green, 2 blue); zoom 1, stamps off. Source
    // and committed pictures stay. 0 without a source picture or on failure (the display
    // picture is then gone).
    int CopyChannelFrom(CImageManager* source, std::uint8_t channel);
    // destination := the display picture with its selection and alpha (emptied without a
    // picture). FALSE only for a null destination.
    BOOL CopyDisplayTo(CxImage* destination);

    // ---- dye table (copies; passing the table or list itself changes nothing) ----
    static void GetDyeTable(DyeTableMap& out);
    static void GetDyeNameList(std::vector<std::string>& out);

    // ---- print list and page (ImageManagerPrint.cpp; UI thread, no lock) ----
    // Loads the file into a new record; FALSE without an extension or when it cannot be
    // loaded. Sets no limit: the dialog stops at four.
    BOOL AddToPrintList(const char* path);
    // Empties the list and resets the options.
    void ClearPrintList();
    void SetPrintArea(const CxRect* area);
    const PrintSettings& GetPrintSettings() const { return printSettings_; }
    void SetPrintSettings(const PrintSettings& settings) { printSettings_ = settings; }
    // Refits and lays out as pending, then paints the preview.
    void DrawPrintPreview(QPainter* painter);
    // Lays out and paints the page on the painter's device (a printer, a PDF, an image),
    // whether or not a picture is open; a preview never painted is laid out first.
    void PrintPage(QPainter* painter);

private:
    struct AdjustmentValues
    {
        std::atomic<int> brightness {0};
        std::atomic<int> contrast {0};
        std::atomic<int> gamma {100};
        std::atomic<int> saturation {0};
        std::atomic<int> sharpen {0};
        std::atomic<int> levelsLow {0};
        std::atomic<int> levelsHigh {255};

        picture::AdjustmentSettings Load() const;
        void Store(const picture::AdjustmentSettings& settings);
    };

    void Request(std::atomic<int>& field, int value);
    // Saves without touching the lock or the saved flag; the GIF notice is shown by the
    // callers before they lock.
    static int SavePicture(
        CxImage& picture, const std::string& path, ImageFormatId id, CImageManager* deepWriter);
    static bool NeedsTrueColourGifNotice(ImageFormatId id, const CxImage& picture);
    // Shows the GIF notice for the display picture outside the lock; false when there is
    // no display picture to save.
    bool WarnIfDisplayIsTrueColourGif(ImageFormatId id);
    // Replaces the source by `picture` (a new immutable object); caller holds the lock.
    void PublishSource(std::unique_ptr<CxImage> picture);
    // Requests and applied values back to neutral; caller holds the lock.
    void ResetAdjustmentsLocked();
    void Interleave(InterleavePoint point) const;
    void SetDisplay(std::unique_ptr<CxImage> picture);
    template <class Transform>
    int TransformGeometry(const Transform& transform);
    // Replaces `picture` by a true-colour copy with the stamps and measurements drawn in
    // at zoom 1; caller holds the picture lock.
    void BurnOverlays(CxImage& picture);
    // The ruler settings file, read by every engine when made and written when destroyed.
    void ReadRulerAttributes();
    void WriteRulerAttributes();
    // The program-wide dye table, filled on the first construction.
    static void BuildDyeTable();

    // Drawing helpers (ImageManagerDraw.cpp).
    void DrawPicture(QPainter& painter, const CxRect& rect);
    void DrawMeasurements(QPainter& painter, QPoint origin);
    void DrawCropTracker(QPainter& painter, QPoint offset) const;
    void DrawStampsAt(QPainter& painter, const CxRect& rect, int width, int height);
    bool PictureRectIn(int clientWidth, int clientHeight, CxRect& rect) const;
    bool PictureHasAlpha() const;
    template <class Event>
    void ForwardMeasureMouse(QAbstractScrollArea* view, QPoint point, const Event& event);
    void FinishCropTrack(QAbstractScrollArea* view, bool accepted);
    // Measurement helpers (ImageManagerMeasure.cpp).
    BOOL SelectTool(unsigned code);
    int RunMeasureAction(unsigned code);
    bool MeasureReady() const;

    ImageInfo info_;
    mutable std::mutex pictureMutex_;
    std::unique_ptr<CxImage> display_; // guarded by pictureMutex_
    std::shared_ptr<const CxImage> source_; // guarded; the object itself never changes
    CxImage committed_; // guarded
    std::uint64_t sourceGeneration_ = 0; // guarded; counts source replacements
    std::atomic<bool> hasImage_ {false};

    std::mutex renderMutex_; // one re-render at a time; guards spare_
    std::unique_ptr<CxImage> spare_;
    std::atomic<int> renderThreads_;
    std::function<void(InterleavePoint)> interleaveHook_;

    AdjustmentValues requested_;
    AdjustmentValues applied_;
    // The saved state (UI thread): the committed picture counts its replacements, and
    // SetSaved remembers which of them was saved with which adjustments asked for.
    std::uint64_t committedChanges_ = 0;
    std::uint64_t savedChanges_ = 0;
    picture::AdjustmentSettings savedAdjustments_;

    std::array<int, 256> histogram_ {};
    int autoLow_ = 0;
    int autoHigh_ = 255;

    float zoom_ = 1.0f;

    // Drawing and measurement state (UI thread).
    RulerAttribute ruler_;
    BOOL rulerShown_ = 0;
    CxRect imageRect_; // where the picture was last drawn, in content coordinates
    QPoint panStart_;
    QPoint panScrollStart_;
    std::unique_ptr<picture::CropTracker> cropTracker_;
    // The crop selection in picture pixels (top-down, right and bottom exclusive).
    std::optional<CxRect> cropSelection_;
    QColor background_ {0xBD, 0xBD, 0xBD};
    std::unique_ptr<CVlMeasureHolder> measure_;
    QPointer<QWidget> overlayWindow_;
    std::uint64_t overlayChanges_ = 0;
    QPointer<QWidget> pictureView_;
    int measureTool_ = 10;
    unsigned measureItem_ = 0;
    BOOL scaleLine_ = 0;
    BOOL keepItem_ = 0;
    BOOL fluoSynthesis_ = 0;
    BOOL openNotify_ = 1;
    std::string caption_;
    COLORREF stampColor_ = 255;
    BOOL showDate_ = 0;
    BOOL showTime_ = 0;
    std::string dataFolder_;
    PrintSettings printSettings_;
};
