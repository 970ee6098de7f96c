// The thumbnail list control.
#include "browse/ThumbnailListCtrl.h"

#include "browse/BrowseNames.h"
#include "browse/ImageExtension.h"
#include "browse/NameOrder.h"
#include "browse/PathText.h"
#include "browse/ShellFileOp.h"
#include "browse/ThumbnailGeometry.h"
#include "browse/ThumbnailLoader.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TickClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <filesystem>

namespace {

// kHighlight is drawn over a selected picture at alpha 90 and behind a selected name at full
// strength.
const QColor kBackground(149, 149, 149);
const QColor kHighlight(0, 120, 215);
const QColor kHotText(0, 32, 160);
const QColor kFrame(213, 213, 213);

// Inside each 140-pixel slot: the icon part, whose frame marks the current picture, the
// cell two pixels into it (its picture starts three lower, where the frame's top runs),
// and the name below. The strip's list is about 113 pixels high.
constexpr int kIconLeft = 14;
// A slot's item is 105 high (text top 87 + 16 + 2). Clicks count only within the icon's 112-pixel
// width, which starts 14 pixels into the slot.
constexpr int kIconWidth = 112;
constexpr int kIconHeight = 86;
constexpr int kImageLeft = 20;
constexpr int kImageTop = 2;
constexpr int kTextTop = 87;
constexpr int kTextHeight = 16;

} // namespace

CThumbnailListCtrl::CThumbnailListCtrl(QWidget* parent)
    : CThumbnailListCtrl(Options {}, parent)
{ }

CThumbnailListCtrl::CThumbnailListCtrl(Options options, QWidget* parent)
    : QWidget(parent)
{
    SetDlgCtrlID(IDC_THUMBNAIL_LIST);
    setObjectName(QString::number(IDC_THUMBNAIL_LIST));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Until LoadFolder has run, folder_ only names the working folder; nothing has been scanned
    // yet.
    folder_ = browse::FolderWithSeparator(ToPath(QDir::currentPath()));

    // The loader's workers leave each cell in the finished queue and post one message to
    // take them; the destructor joins the workers before the queue goes.
    loader_ = std::make_unique<ThumbnailLoader>(
        ThumbnailPlaceholders::LoadFromSkin(),
        [this](const ThumbnailKey& key, const QImage& cell) {
            // Runs on a worker thread. Under the lock, the cell joins the queue, and only the
            // first cell since the last take posts a message, so a burst of cells costs one
            // message. TakeFinishedCells clears the flag under the same lock.
            std::lock_guard lock(pendingMutex_);
            finishedCells_.push_back({key, cell});
            if (!cellsPosted_) {
                cellsPosted_ = true;
                PostMessage(GetSafeHwnd(), kMsgTakeCells);
            }
        },
        options.threads, browse::kCellWidth, browse::kCellHeight);

    // These handlers run on the UI thread, so the model, the slots and the cache are touched only
    // there.
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
        OnTimer(id);
        return LRESULT(0);
    });
    OnMessage(kMsgDrainAdds, [this](WPARAM, LPARAM) {
        DrainPendingAdds();
        return LRESULT(0);
    });
    OnMessage(kMsgTakeCells, [this](WPARAM, LPARAM) {
        TakeFinishedCells();
        return LRESULT(0);
    });
}

CThumbnailListCtrl::~CThumbnailListCtrl()
{
    // No worker may post to this object once it starts going away.
    loader_.reset();
}

// Only renames the folder to the working folder; nothing is scanned and the list keeps its files.
void CThumbnailListCtrl::InitImageList()
{
    folder_ = browse::FolderWithSeparator(ToPath(QDir::currentPath()));
}

// ---------------------------------------------------------------- adding from any thread

void CThumbnailListCtrl::AddOrReplaceFile(const QString& path, BOOL refresh)
{
    // From another thread the path is only queued under the lock, and one drain message is posted
    // per batch, so the model is changed only on the UI thread.
    if (QThread::currentThread() != thread()) {
        std::lock_guard lock(pendingMutex_);
        pendingAdds_.push_back({ToPath(path), refresh != 0});
        if (!drainPosted_) {
            drainPosted_ = true;
            PostMessage(GetSafeHwnd(), kMsgDrainAdds);
        }
        return;
    }
    // Files the worker queued before this call go in first, as they came first.
    DrainPendingAdds();
    model_.AddOrReplace(ToPath(path));
    if (refresh)
        RefreshItems();
}

// The queue is swapped out under the lock, so AddOrReplace runs without holding it. Clearing
// drainPosted_ in the same step lets the next worker add post again. A single refresh covers the
// whole batch if any add asked for one.
void CThumbnailListCtrl::DrainPendingAdds()
{
    std::vector<PendingAdd> adds;
    {
        std::lock_guard lock(pendingMutex_);
        adds.swap(pendingAdds_);
        drainPosted_ = false;
    }
    bool refresh = false;
    for (const PendingAdd& add : adds) {
        model_.AddOrReplace(add.path);
        refresh = refresh || add.refresh;
    }
    if (refresh)
        ScheduleRefresh();
}

// Refreshes at once when no refresh has happened yet or the last one was at least kRefreshGapMs
// ago. Otherwise a timer is set for the rest of the gap, e.g. a call 30 ms after the last refresh
// waits the gap less 30 ms. While that timer is set, further calls do nothing. The unsigned
// difference stays right when the tick count wraps.
void CThumbnailListCtrl::ScheduleRefresh()
{
    if (HasTimer(kCoalesceTimer))
        return;
    const std::uint32_t since = GetTickCount() - lastRefreshTick_;
    if (!refreshedOnce_ || since >= kRefreshGapMs)
        RefreshItems();
    else
        SetTimer(kCoalesceTimer, kRefreshGapMs - since);
}

// The coalescing timer fires once: it is killed before the refresh runs.
void CThumbnailListCtrl::OnTimer(UINT_PTR id)
{
    if (id != kCoalesceTimer)
        return;
    KillTimer(kCoalesceTimer);
    RefreshItems();
}

// ---------------------------------------------------------------- reading and editing

void CThumbnailListCtrl::CopyFilesTo(std::vector<QString>& out) const
{
    // Any earlier contents of `out` are dropped, and the paths come out in list order, converted
    // to text.
    out.clear();
    out.reserve(model_.Files().size());
    for (const std::string& file : model_.Files())
        out.push_back(FromPath(file));
}

// An index outside the list gives an empty string.
std::string CThumbnailListCtrl::GetFile(int index) const
{
    return index >= 0 && index < model_.Count() ? model_.File(index) : std::string();
}

QString CThumbnailListCtrl::GetFolder() const
{
    return FromPath(folder_);
}

void CThumbnailListCtrl::LoadFolder(const QString& folder, BOOL force)
{
    // No folder named is the working folder, as a search without a folder would be.
    const std::string wanted
        = browse::FolderWithSeparator(ToPath(folder.isEmpty() ? QDir::currentPath() : folder));
    // The folder the list starts with is only a name: the first load scans whatever it names.
    if (scanned_ && wanted == folder_ && !force)
        return;
    // Queued adds are applied before the list is cleared, so an add from before the load cannot
    // turn up in the new folder's list afterwards.
    DrainPendingAdds();
    scanned_ = true;
    folder_ = wanted;
    model_.Clear();
    ScanFolder(folder_);
    RefreshItems();
}

void CThumbnailListCtrl::ScanFolder(const std::string& folder)
{
    // Listed by the names' bytes: Qt's folder listing leaves out a name that is no UTF-8
    // text. Regular files only (links followed): a pipe or device carrying a picture's name
    // is no picture.
    // Sorted by name, numbers as numbers: a folder keeps its entries in an order of its own
    // (hash order on most Linux file systems), which would scramble a timed series.
    std::vector<std::string> names;
    std::error_code error;
    // A listing error ends the scan quietly with the names read so far. An error from
    // is_regular_file counts as not a regular file.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().native();
        std::error_code status;
        if (ClassifyImageExtension(folder + name) != ImageFormat::Unknown
            && it->is_regular_file(status))
            names.push_back(std::move(name));
    }
    // For example, Pic_10, pic_9 and Pic_9 sort as Pic_9, pic_9, Pic_10.
    std::sort(names.begin(), names.end(), browse::NameLess);
    for (const std::string& name : names)
        model_.Append(folder + name);
}

void CThumbnailListCtrl::InsertFile(int index, const QString& path, BOOL refresh)
{
    model_.Insert(index, ToPath(path));
    if (refresh)
        RefreshItems();
}

void CThumbnailListCtrl::ReplaceFile(int index, const QString& path, BOOL replace, BOOL refresh)
{
    // A false `replace` leaves the list as it is.
    if (!replace)
        return;
    model_.Replace(index, ToPath(path));
    if (refresh)
        RefreshItems();
}

void CThumbnailListCtrl::RenameFile(const std::string& oldPath, const std::string& newPath)
{
    // Queued adds go in first, so an add of the old path that was still queued is renamed too. The
    // page is not refreshed here; the caller refreshes.
    DrainPendingAdds();
    model_.Rename(oldPath, newPath);
}

BOOL CThumbnailListCtrl::RecycleFile(const std::string& path)
{
    return CShellFileOp::DeleteFile(path, 0);
}

BOOL CThumbnailListCtrl::RemoveFile(const std::string& path, BOOL deleteFile)
{
    // A path that is not in the list counts as removed and the disk is left alone. A listed path
    // is trashed when asked, and stays listed when trashing fails.
    DrainPendingAdds();
    if (model_.IndexOf(path) < 0)
        return 1;
    if (deleteFile && !RecycleFile(path))
        return 0;
    model_.RemoveAll(path);
    return 1;
}

BOOL CThumbnailListCtrl::RemoveItem(int slot, BOOL deleteFile)
{
    // `slot` is a position on the shown page, turned into a list index through the page start; a
    // position outside the list gives 0. Neither removal refreshes the page.
    const int index = model_.PageStart() + slot;
    if (index < 0 || index >= model_.Count())
        return 0;
    if (deleteFile && !RecycleFile(model_.File(index)))
        return 0;
    model_.Erase(index);
    return 1;
}

// ---------------------------------------------------------------- paging

void CThumbnailListCtrl::PagePrev()
{
    model_.PagePrev();
    RefreshItems();
}

void CThumbnailListCtrl::PageNext()
{
    model_.PageNext();
    RefreshItems();
}

void CThumbnailListCtrl::SetPageStart(int start)
{
    model_.SetPageStart(start);
    RefreshItems();
}

int CThumbnailListCtrl::UpdatePageLength()
{
    // The page length follows the control's width, and the new length is returned.
    model_.SetPageLength(ThumbnailListModel::PageLengthForWidth(width()));
    return model_.PageLength();
}

void CThumbnailListCtrl::RefreshIfPageLengthChanged(int oldPageLength)
{
    if (model_.PageLength() != oldPageLength)
        RefreshItems();
}

// ---------------------------------------------------------------- the shown page

void CThumbnailListCtrl::RefreshItems()
{
    // A refresh made now makes a pending coalesced one needless, and its time starts
    // ScheduleRefresh's gap.
    KillTimer(kCoalesceTimer);
    lastRefreshTick_ = GetTickCount();
    refreshedOnce_ = true;

    model_.ClampPageStart();
    // With no page length nothing is shown, and every old slot is repainted empty further down.
    const int shown = model_.PageLength() > 0 ? model_.ShownCount() : 0;
    std::vector<Slot> next(std::size_t(std::max(shown, 0)));
    std::vector<ThumbnailKey> wanted;
    const bool pageMoved = slotsPageStart_ != model_.PageStart();
    for (int n = 0; n < shown; ++n) {
        Slot& slot = next[std::size_t(n)];
        slot.key = ThumbnailKey::ForFile(model_.File(model_.PageStart() + n));
        const bool had = n < int(slots_.size());
        // A slot is reused only when the same key sits at the same position and its cell has been
        // drawn.
        if (had && slots_[std::size_t(n)].key == slot.key
            && !slots_[std::size_t(n)].cell.isNull()) {
            // Same file, same contents: the slot keeps its picture and is not redrawn,
            // unless its selection goes (every rebuild clears the selection).
            slot.cell = slots_[std::size_t(n)].cell;
            slot.text = slots_[std::size_t(n)].text;
            if (slots_[std::size_t(n)].selected)
                UpdateSlot(n);
            continue;
        }
        // A new or changed slot shows the file's name at once and takes a cached cell when one
        // matches the key. Otherwise it paints as an empty cell until the loader delivers.
        slot.text = FromPath(std::string(FileNameOf(slot.key.path)));
        slot.cell = cache_.Find(slot.key);
        if (slot.cell.isNull())
            wanted.push_back(slot.key);
        UpdateSlot(n);
    }
    // Slots past the new count are repainted, so entries that left the page vanish.
    for (int n = shown; n < int(slots_.size()); ++n)
        UpdateSlot(n);
    // The frame of the current picture belongs to an entry, not a slot.
    if (pageMoved && framedIndex_ >= 0) {
        // Both the frame's old place and its new one are repainted. Example: framed entry 12 with
        // the page moving from 10 to 15 repaints slot 2 and slot -3, which UpdateSlot skips.
        UpdateSlot(framedIndex_ - slotsPageStart_);
        UpdateSlot(framedIndex_ - model_.PageStart());
    }
    slots_ = std::move(next);
    slotsPageStart_ = model_.PageStart();
    // The old hot slot is repainted in its normal colour. Hover is reset too, so the next mouse
    // move sets both again.
    if (hotSlot_ >= 0)
        UpdateSlot(hotSlot_);
    hotSlot_ = -1;
    hoverSlot_ = -1;
    anchorSlot_ = -1;

    // The next page is drawn ahead, after the shown one, so paging on finds it ready.
    const int nextStart = model_.PageStart() + shown;
    // Example: with 5 shown from index 10, indexes 15 to 19 are requested if they are not cached,
    // fewer near the end of the list.
    for (int index = nextStart; index < std::min(nextStart + shown, model_.Count()); ++index) {
        ThumbnailKey key = ThumbnailKey::ForFile(model_.File(index));
        if (cache_.Find(key).isNull())
            wanted.push_back(std::move(key));
    }
    // The shown page's keys come first in the request, followed by the next page's.
    loader_->Request(std::move(wanted));
}

void CThumbnailListCtrl::TakeFinishedCells()
{
    // The same swap as for adds: the cells are taken under the lock, and clearing the flag lets
    // the next worker cell post again.
    std::vector<FinishedCell> cells;
    {
        std::lock_guard lock(pendingMutex_);
        cells.swap(finishedCells_);
        cellsPosted_ = false;
    }
    for (const FinishedCell& finished : cells)
        OnCellReady(finished.key, finished.cell);
}

void CThumbnailListCtrl::OnCellReady(const ThumbnailKey& key, const QImage& cell)
{
    // Every cell is cached, even one no slot shows any more, such as a next-page cell. All slots
    // with that key take it; a cell for a file changed since its request has an old key and
    // matches no slot.
    cache_.Put(key, cell);
    for (int n = 0; n < int(slots_.size()); ++n) {
        if (slots_[std::size_t(n)].key == key) {
            slots_[std::size_t(n)].cell = cell;
            UpdateSlot(n);
        }
    }
}

QRect CThumbnailListCtrl::ItemRect(int slot)
{
    // Slot n starts at n times the pitch; every slot is a full pitch wide and 105 high.
    return QRect(slot * ThumbnailListModel::kSlotPitch, 0, ThumbnailListModel::kSlotPitch,
        kTextTop + kTextHeight + 2);
}

QRect CThumbnailListCtrl::IconRect(int slot)
{
    return QRect(slot * ThumbnailListModel::kSlotPitch + kIconLeft, 0, kIconWidth, kIconHeight);
}

QRect CThumbnailListCtrl::ImageRect(int slot)
{
    // The picture cell is 100x80, 20 pixels into the slot and 2 down.
    return QRect(slot * ThumbnailListModel::kSlotPitch + kImageLeft, kImageTop, browse::kCellWidth,
        browse::kCellHeight);
}

void CThumbnailListCtrl::UpdateSlot(int slot)
{
    if (slot >= 0)
        update(ItemRect(slot));
}

int CThumbnailListCtrl::SlotAt(QPoint point) const
{
    // Only the icon's width counts as a hit, over the item's full height; the gaps between icons
    // hit no slot.
    for (int n = 0; n < int(slots_.size()); ++n) {
        const QRect item = ItemRect(n);
        const QRect hit(item.left() + kIconLeft, item.top(), kIconWidth, item.height());
        if (hit.contains(point))
            return n;
    }
    return -1;
}

std::vector<int> CThumbnailListCtrl::SelectedSlots() const
{
    std::vector<int> selected;
    for (int n = 0; n < int(slots_.size()); ++n)
        if (slots_[std::size_t(n)].selected)
            selected.push_back(n);
    return selected;
}

void CThumbnailListCtrl::SelectSlot(int slot, bool selected)
{
    // An out-of-range slot or an unchanged state repaints nothing.
    if (slot < 0 || slot >= int(slots_.size()) || slots_[std::size_t(slot)].selected == selected)
        return;
    slots_[std::size_t(slot)].selected = selected;
    UpdateSlot(slot);
}

void CThumbnailListCtrl::SetHotItem(int slot)
{
    if (slot == hotSlot_)
        return;
    // Both the old and the new hot slot are repainted; -1 for either is skipped.
    UpdateSlot(hotSlot_);
    hotSlot_ = slot;
    UpdateSlot(hotSlot_);
}

void CThumbnailListCtrl::SetFramedIndex(int index)
{
    // `index` is a list index, not a slot. It is turned into a slot through the page start the
    // slots were built for.
    if (index == framedIndex_)
        return;
    if (framedIndex_ >= 0)
        UpdateSlot(framedIndex_ - slotsPageStart_);
    framedIndex_ = index;
    if (framedIndex_ >= 0)
        UpdateSlot(framedIndex_ - slotsPageStart_);
}

QImage CThumbnailListCtrl::SlotImage(int slot) const
{
    // A slot outside the page gives a null image.
    return slot >= 0 && slot < int(slots_.size()) ? slots_[std::size_t(slot)].cell : QImage();
}

QString CThumbnailListCtrl::SlotText(int slot) const
{
    return slot >= 0 && slot < int(slots_.size()) ? slots_[std::size_t(slot)].text : QString();
}

bool CThumbnailListCtrl::AllSlotsDrawn() const
{
    return std::all_of(
        slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.cell.isNull(); });
}

bool CThumbnailListCtrl::LoaderIdle() const
{
    return loader_->Idle();
}

bool CThumbnailListCtrl::WaitForThumbnails(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Each round waits only for what is left of the timeout. It gives false once the time is
        // used up or the loader does not go idle within it.
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !loader_->WaitIdle(left))
            return false;
        // The workers' message is queued for this thread; the cells are taken at once.
        TakeFinishedCells();
        if (AllSlotsDrawn())
            return true;
    }
}

// ---------------------------------------------------------------- painting and mouse

void CThumbnailListCtrl::paintEvent(QPaintEvent* event)
{
    // The background covers the whole region to paint, including the space right of the last slot.
    // Only slots whose item meets the region are drawn over it.
    QPainter painter(this);
    painter.fillRect(event->rect(), kBackground);
    const QFontMetrics metrics(font());
    for (int n = 0; n < int(slots_.size()); ++n) {
        const QRect item = ItemRect(n);
        if (!event->region().intersects(item))
            continue;
        const Slot& slot = slots_[std::size_t(n)];
        const QRect image = ImageRect(n);
        if (!slot.cell.isNull()) {
            painter.drawImage(image.topLeft(), slot.cell);
        } else {
            // Still being drawn: an empty cell holds its place.
            painter.fillRect(image, Qt::white);
            painter.setPen(kBackground);
            painter.drawRect(image.adjusted(0, 0, -1, -1));
        }
        if (slot.selected)
            painter.fillRect(
                image, QColor(kHighlight.red(), kHighlight.green(), kHighlight.blue(), 90));

        const QRect text(item.left() + 4, kTextTop, item.width() - 8, kTextHeight);
        // Long names are cut in the middle to fit the text box, which is the slot less 8 pixels.
        const QString shownText = metrics.elidedText(slot.text, Qt::ElideMiddle, text.width());
        if (slot.selected) {
            // A selected name gets a highlight 6 pixels wider than its text, centred and never
            // wider than the text box.
            const int width = std::min(metrics.horizontalAdvance(shownText) + 6, text.width());
            painter.fillRect(
                QRect(text.center().x() - width / 2, text.top(), width, text.height()), kHighlight);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(n == hotSlot_ ? kHotText : QColor(Qt::black));
        }
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, shownText);

        // The frame is a 2-pixel rounded rectangle in the icon area, inset 1 pixel and starting 6
        // down.
        if (slotsPageStart_ + n == framedIndex_) {
            const QRect icon = IconRect(n);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(kFrame, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(icon.left() + 1, icon.top() + 5 + 1, icon.width() - 2,
                                        icon.height() - 5 - 2),
                7.5, 7.5);
            painter.restore();
        }
    }
}

void CThumbnailListCtrl::mousePressEvent(QMouseEvent* event)
{
    const int slot = SlotAt(event->position().toPoint());
    pressedSlot_ = slot;
    // Ctrl toggles the clicked slot and makes it the anchor. Shift selects from the anchor to the
    // clicked slot without moving the anchor. A plain click selects only the clicked slot, or
    // nothing on empty space.
    const bool toggle = event->modifiers() & Qt::ControlModifier;
    const bool range = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::RightButton) {
        // A right click on an item outside the selection makes it the selection.
        if (slot >= 0 && !slots_[std::size_t(slot)].selected) {
            for (int n = 0; n < int(slots_.size()); ++n)
                SelectSlot(n, n == slot);
            anchorSlot_ = slot;
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (toggle && slot >= 0) {
        SelectSlot(slot, !slots_[std::size_t(slot)].selected);
        anchorSlot_ = slot;
    } else if (range && slot >= 0 && anchorSlot_ >= 0) {
        const int low = std::min(anchorSlot_, slot);
        const int high = std::max(anchorSlot_, slot);
        for (int n = 0; n < int(slots_.size()); ++n)
            SelectSlot(n, n >= low && n <= high);
    } else {
        for (int n = 0; n < int(slots_.size()); ++n)
            SelectSlot(n, n == slot);
        anchorSlot_ = slot;
    }
}

void CThumbnailListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const int slot = SlotAt(event->position().toPoint());
    const int pressed = pressedSlot_;
    pressedSlot_ = -1;
    // A click is reported only when press and release land on the same slot. That slot can be -1
    // for empty space, which the callbacks receive too.
    if (slot != pressed)
        return;
    if (event->button() == Qt::LeftButton && onClick)
        onClick(slot);
    else if (event->button() == Qt::RightButton && onRightClick)
        onRightClick(slot, event->globalPosition().toPoint());
}

void CThumbnailListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    SetHoverSlot(SlotAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CThumbnailListCtrl::leaveEvent(QEvent* event)
{
    SetHoverSlot(-1);
    QWidget::leaveEvent(event);
}

void CThumbnailListCtrl::SetHoverSlot(int slot)
{
    // Hover changes the hot item, the cursor and onHotTrack only when the slot changes, so moves
    // within a slot cost nothing.
    if (slot == hoverSlot_)
        return;
    hoverSlot_ = slot;
    SetHotItem(slot);
    setCursor(slot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (onHotTrack)
        onHotTrack(slot);
}
