// The thumbnail list: the program's one list of browsed files (one folder's pictures,
// videos and raw files, plus every file the program itself wrote since) and the control
// under the strip that shows one page of them as 100 x 80 thumbnails with their names.
//
// Created by the thumbnail strip, which sizes it, tells it its page length and listens to
// its clicks, right clicks and hovering; other panels reach it through the strip's
// GetList() (IThumbnailListCtrl).
//
// Threads: everything runs on the UI thread except AddOrReplaceFile, which the capture
// list worker calls for each file of a sequence. Such a call only queues the path under
// a lock and posts one drain to the UI thread; the drain adds every queued path in order
// and asks for one refresh, and refreshes coming that way are at least kRefreshGapMs
// apart, so a fast sequence rebuilds the page a few times a second, not once per file.
// Thumbnails are drawn by a ThumbnailLoader's workers; finished cells wait in a queue under
// the same lock until a posted message hands them to the UI thread, and only the slots they
// belong to are repainted. The destructor joins the workers.
#pragma once

#include "browse/ThumbnailCache.h"
#include "browse/ThumbnailKey.h"
#include "browse/ThumbnailListModel.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ThumbnailLoader;

class CThumbnailListCtrl : public QWidget, public MessageWindow, public IThumbnailListCtrl
{
public:
    static constexpr int IDC_THUMBNAIL_LIST = 139;
    static constexpr UINT kRefreshGapMs = 100;

    struct Options
    {
        int threads = 0; // thumbnail workers (0: the loader's default)
    };

    explicit CThumbnailListCtrl(QWidget* parent = nullptr);
    CThumbnailListCtrl(Options options, QWidget* parent);
    ~CThumbnailListCtrl() override;

    // The folder starts as the process's current folder.
    void InitImageList();

    // ---- IThumbnailListCtrl ----
    void AddOrReplaceFile(const QString& path, BOOL refresh) override;
    void CopyFilesTo(std::vector<QString>& out) const override;
    std::string GetFile(int index) const override;
    QString GetFolder() const override;
    void LoadFolder(const QString& folder, BOOL force) override;
    BOOL RemoveFile(const std::string& path, BOOL deleteFile) override;
    void RenameFile(const std::string& oldPath, const std::string& newPath) override;
    void RefreshItems() override;
    void SetPageStart(int start) override;
    int GetPageStart() const override { return model_.PageStart(); }
    int GetPageLength() const override { return model_.PageLength(); }
    int GetShownCount() const override { return model_.ShownCount(); }

    // ---- the rest of the list ----
    // Appends the folder's picture, video and raw files (regular files only, in name order,
    // see browse::CompareNames), under the names' own bytes, UTF-8 or not.
    void ScanFolder(const std::string& folder);
    void InsertFile(int index, const QString& path, BOOL refresh);
    void ReplaceFile(int index, const QString& path, BOOL replace, BOOL refresh);
    // Slot n of the shown page: its file goes to the trash (with deleteFile) and leaves
    // the list. FALSE, with the entry kept, when the file could not be moved.
    BOOL RemoveItem(int slot, BOOL deleteFile);
    BOOL RecycleFile(const std::string& path);
    int GetCount() const { return model_.Count(); }
    const ThumbnailListModel& Model() const { return model_; }
    void PagePrev();
    void PageNext();
    BOOL CanPagePrev() const { return model_.CanPagePrev() ? 1 : 0; }
    BOOL CanPageNext() const { return model_.CanPageNext() ? 1 : 0; }
    // Page length := width / 140; returns it.
    int UpdatePageLength();
    void RefreshIfPageLengthChanged(int oldPageLength);

    // ---- what the strip shows and asks ----
    // Where slot n is drawn: its whole item, and the icon part the current-picture frame
    // is drawn on.
    static QRect ItemRect(int slot);
    static QRect IconRect(int slot);
    static QRect ImageRect(int slot);
    // The slot under a point, or -1.
    int SlotAt(QPoint point) const;
    std::vector<int> SelectedSlots() const;
    void SelectSlot(int slot, bool selected);
    // The marked (hot) item; -1 for none.
    void SetHotItem(int slot);
    int GetHotItem() const { return hotSlot_; }
    // The slot under the mouse, or -1.
    int GetHoverSlot() const { return hoverSlot_; }
    // The entry framed as the current picture (-1: none); redraws the slots it leaves and
    // enters.
    void SetFramedIndex(int index);
    int GetFramedIndex() const { return framedIndex_; }

    // Notices to the strip (all on the UI thread): a click or right click on slot n (-1
    // outside any item), and the hovered slot changing (-1 when the mouse leaves items).
    std::function<void(int slot)> onClick;
    std::function<void(int slot, QPoint globalPosition)> onRightClick;
    std::function<void(int slot)> onHotTrack;

    // For tests and measurements: the cell shown in a slot (null while it is drawn), and
    // whether every shown slot has its cell and no worker is busy.
    QImage SlotImage(int slot) const;
    QString SlotText(int slot) const;
    bool AllSlotsDrawn() const;
    bool LoaderIdle() const;
    // Waits for the workers and takes their cells until every shown slot is drawn; false
    // when that takes longer than the timeout.
    bool WaitForThumbnails(int timeoutMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr UINT_PTR kCoalesceTimer = 2;
    // Posted by other threads: adds are queued, cells are finished.
    static constexpr UINT kMsgDrainAdds = WM_USER + 1;
    static constexpr UINT kMsgTakeCells = WM_USER + 2;

    struct Slot
    {
        ThumbnailKey key;
        QImage cell; // null until drawn
        QString text;
        bool selected = false;
    };
    struct PendingAdd
    {
        std::string path;
        bool refresh = false;
    };
    struct FinishedCell
    {
        ThumbnailKey key;
        QImage cell;
    };

    void OnTimer(UINT_PTR id);
    // Applies the adds the worker queued, in order.
    void DrainPendingAdds();
    // A refresh now, or when kRefreshGapMs have passed since the last one.
    void ScheduleRefresh();
    // Takes the cells the workers finished.
    void TakeFinishedCells();
    void OnCellReady(const ThumbnailKey& key, const QImage& cell);
    void UpdateSlot(int slot);
    void SetHoverSlot(int slot);

    ThumbnailListModel model_;
    std::string folder_;
    bool scanned_ = false; // a LoadFolder has scanned folder_
    std::vector<Slot> slots_;
    int slotsPageStart_ = 0; // the page start the slots were built for
    int hotSlot_ = -1;
    int hoverSlot_ = -1;
    int framedIndex_ = -1;
    int pressedSlot_ = -1;
    int anchorSlot_ = -1;
    ThumbnailCache cache_;
    std::unique_ptr<ThumbnailLoader> loader_;

    std::mutex pendingMutex_;
    std::vector<PendingAdd> pendingAdds_; // guarded by pendingMutex_
    bool drainPosted_ = false; // guarded by pendingMutex_
    std::vector<FinishedCell> finishedCells_; // guarded by pendingMutex_
    bool cellsPosted_ = false; // guarded by pendingMutex_

    std::uint32_t lastRefreshTick_ = 0;
    bool refreshedOnce_ = false;
};
