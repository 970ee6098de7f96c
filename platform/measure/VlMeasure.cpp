// The measurement library's facade over the plain measuring classes.
#include "platform/measure/VlMeasure.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"
#include "platform/measure/CountsExport.h"
#include "platform/measure/MeasureDialogs.h"
#include "platform/measure/MeasureFile.h"
#include "platform/measure/MeasureMessages.h"
#include "platform/measure/MeasureRenderer.h"
#include "platform/measure/MeasurementsListWindow.h"
#include "platform/measure/ToolMachine.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QWidget>
#include <cmath>
#include <map>

using namespace measure;

namespace {

constexpr const char* kCalibrationFile = "MeasureCalibrations.txt";
constexpr std::size_t kMaxCalibrationFile = 256 * 1024;

enum MouseEvent
{
    kDown,
    kUp,
    kDoubleClick,
    kMove
};

// What the library shares between objects. The calibration is read by the capture
// thread as well, hence the lock.
struct Shared
{
    std::mutex mutex;
    CalibrationTable table;
    bool tableLoaded = false;
    // The file the table came from is damaged and has not been kept aside yet.
    bool tableDamaged = false;
    QString dataFolder;

    std::atomic<int> keep {0};
    CVlMeasure* active = nullptr; // UI thread only
    MeasurePrompts* prompts = nullptr;
    DialogPrompts dialogs;
    // Shapes rather than QCursor objects: nothing here outlives the application's
    // cursor resources when the program ends without ReleaseSingleton.
    std::map<int, Qt::CursorShape> cursors;
};

Shared& TheShared()
{
    // Never destroyed: the program-wide picture engine releases the library while the
    // program's statics are being destroyed, in no order relative to this one.
    static Shared* const shared = new Shared;
    return *shared;
}

QString DefaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillmoor");
}

std::filesystem::path ToPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

std::filesystem::path TableFile(const Shared& shared)
{
    const QString folder = shared.dataFolder.isEmpty() ? DefaultDataFolder() : shared.dataFolder;
    return ToPath(folder + QLatin1Char('/') + QLatin1String(kCalibrationFile));
}

// Told on the UI thread when it next runs its events: the table is read by whoever needs
// it first, a painter or the capture thread among them, with the lock held.
void ReportDamagedTable(const std::filesystem::path& file)
{
    const QString text = LoadString(IDS_CALIBRATIONS_DAMAGED)
                             .arg(QFile::decodeName(QByteArray::fromStdString(file.string())));
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [text] { AfxMessageBox(text, MB_OK | MB_ICONWARNING); },
            Qt::QueuedConnection);
}

// Called with the lock held.
void EnsureTableLoaded(Shared& shared)
{
    if (shared.tableLoaded)
        return;
    shared.tableLoaded = true;
    shared.table = CalibrationTable();
    shared.tableDamaged = false;
    const std::filesystem::path file = TableFile(shared);
    // A pipe in the table's place is refused, not waited on: this may be the UI thread.
    std::error_code error;
    const auto bytes = files::ReadSmallFile(file, kMaxCalibrationFile, &error);
    if (!bytes && error == std::errc::no_such_file_or_directory)
        return;
    // What can be read of a damaged table is used; the file itself is kept as it is until
    // the table is saved again, and then kept aside instead of written over.
    CalibrationTable::ReadResult read
        = bytes ? CalibrationTable::Read(*bytes) : CalibrationTable::ReadResult {{}, true};
    shared.table = std::move(read.table);
    if (read.damaged) {
        shared.tableDamaged = true;
        ReportDamagedTable(file);
    }
}

Calibration CurrentCalibration()
{
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    EnsureTableLoaded(shared);
    return shared.table.Current();
}

CalibrationTable CopyTable()
{
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    EnsureTableLoaded(shared);
    return shared.table;
}

void StoreTable(const CalibrationTable& table)
{
    Shared& shared = TheShared();
    std::filesystem::path file;
    bool keepAside = false;
    {
        std::lock_guard lock(shared.mutex);
        shared.table = table;
        shared.tableLoaded = true;
        file = TableFile(shared);
        keepAside = shared.tableDamaged;
    }
    // Written outside the lock, so a capture drawing the calibration never waits for the
    // disk. A table that cannot be written stays in use for this session; so does one whose
    // damaged file could not be kept aside first.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (keepAside) {
        if (!files::MoveAside(file, ".bak", &error)
            && error != std::errc::no_such_file_or_directory)
            return;
        std::lock_guard lock(shared.mutex);
        shared.tableDamaged = false;
    }
    files::WriteFileAtomically(file, table.Serialize());
}

// The dialogs open over the window the units belong to.
MeasurePrompts& Prompts(QWidget* owner)
{
    Shared& shared = TheShared();
    if (shared.prompts)
        return *shared.prompts;
    shared.dialogs.SetParent(owner);
    return shared.dialogs;
}

bool KeepsAfterUse(Tool tool)
{
    return tool == Tool::Select || tool == Tool::Decimal || tool == Tool::ClassCount;
}

} // namespace

namespace measure {

struct MeasureState
{
    MeasureDocument document; // UI thread
    ToolMachine machine; // UI thread
    Tool beforeCalibrate = Tool::Select;

    QPointer<QWidget> window;
    int mode = 1;
    std::uint64_t revision = 0; // counts every change of what the window shows
    std::atomic<float> scale {1.0f};
    std::atomic<bool> scaleLine {false};
    std::atomic<int> decimals {kDefaultDecimals};
    HWND countersWindow = 0;
    // Owned by the window the units draw on when it opened, or by this state without one.
    QPointer<MeasurementsListWindow> list;

    // What drawing reads, replaced whole under the lock.
    mutable std::mutex snapshotMutex;
    std::shared_ptr<const MeasureDocument> snapshot;
    std::optional<Preview> preview;
    std::optional<UnitRef> selected;
};

} // namespace measure

CVlMeasure::CVlMeasure(QWidget* window)
    : state_(std::make_unique<MeasureState>())
{
    state_->window = window;
    state_->snapshot = std::make_shared<const MeasureDocument>(state_->document);
    TheShared().active = this;
}

CVlMeasure::~CVlMeasure()
{
    if (TheShared().active == this)
        TheShared().active = nullptr;
    // A list still open without an owner goes with the object; one the program's window
    // owns has gone with that window, which dies before the application does.
    if (state_->list && !state_->list->parent() && QCoreApplication::instance())
        delete state_->list;
}

void CVlMeasure::CreateCursor()
{
    Shared& shared = TheShared();
    if (!shared.cursors.empty())
        return;
    shared.cursors.emplace(static_cast<int>(Tool::Select), Qt::ArrowCursor);
    shared.cursors.emplace(static_cast<int>(Tool::Decimal), Qt::ArrowCursor);
    shared.cursors.emplace(static_cast<int>(Tool::Delete), Qt::PointingHandCursor);
    shared.cursors.emplace(static_cast<int>(Tool::Annotation), Qt::IBeamCursor);
    shared.cursors.emplace(-1, Qt::CrossCursor); // every drawing tool
}

void CVlMeasure::ReleaseSingleton()
{
    Shared& shared = TheShared();
    shared.active = nullptr;
    shared.cursors.clear();
    shared.prompts = nullptr;
    std::lock_guard lock(shared.mutex);
    shared.tableLoaded = false;
    shared.tableDamaged = false;
    shared.table = CalibrationTable();
}

void CVlMeasure::SetMeasureWnd(QWidget* window, int mode)
{
    state_->window = window;
    state_->mode = mode;
    RepaintWindow();
}

void CVlMeasure::RepaintWindow()
{
    ++state_->revision;
    QWidget* window = state_->window;
    if (!window)
        return;
    // A scroll area paints its content on its viewport, which its own update leaves alone.
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(window))
        window = scrollArea->viewport();
    window->update();
}

std::uint64_t CVlMeasure::Revision() const
{
    return state_->revision;
}

void CVlMeasure::SetScale(float zoom)
{
    if (std::isfinite(zoom) && zoom > 0.0f)
        state_->scale = zoom;
}

void CVlMeasure::DrawAllUnit(QPainter* painter, QPoint origin)
{
    if (!painter)
        return;
    RenderState render;
    {
        std::lock_guard lock(state_->snapshotMutex);
        render.document = state_->snapshot;
        render.preview = state_->preview;
        render.selected = state_->selected;
    }
    render.calibration = CurrentCalibration();
    render.decimals = state_->decimals;
    render.scaleLine = state_->scaleLine;
    DrawMeasurements(*painter, render, origin, state_->scale);
}

void CVlMeasure::DrawAllUnit(QPainter* painter, QPoint origin, float scale) const
{
    if (!painter || !std::isfinite(scale) || scale <= 0.0f)
        return;
    RenderState render;
    {
        std::lock_guard lock(state_->snapshotMutex);
        render.document = state_->snapshot;
    }
    render.calibration = CurrentCalibration();
    render.decimals = state_->decimals;
    render.scaleLine = state_->scaleLine;
    DrawMeasurements(*painter, render, origin, scale);
}

void CVlMeasure::OnLButtonDown(QPoint point)
{
    HandleMouse(kDown, point);
}

void CVlMeasure::OnLButtonUp(QPoint point)
{
    HandleMouse(kUp, point);
}

void CVlMeasure::OnLButtonDblClk(QPoint point)
{
    HandleMouse(kDoubleClick, point);
}

void CVlMeasure::OnMouseMove(QPoint point)
{
    Shared& shared = TheShared();
    if (state_->window && !shared.cursors.empty()) {
        const Tool tool = state_->machine.CurrentTool();
        auto it = shared.cursors.find(static_cast<int>(tool));
        if (it == shared.cursors.end())
            it = shared.cursors.find(-1);
        if (state_->window->cursor().shape() != it->second)
            state_->window->setCursor(it->second);
    }
    HandleMouse(kMove, point);
}

void CVlMeasure::OnRButtonDown(QPoint)
{
    MeasureState& s = *state_;
    const MouseResult r = s.machine.Cancel(s.document);
    // Ending a numbered count series is the end of one use of the tool.
    if (r.finished && TheShared().keep == 0 && !KeepsAfterUse(s.machine.CurrentTool()))
        s.machine.SetTool(Tool::Select, s.document);
    Publish(r.changed);
}

void CVlMeasure::OnKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        OnRButtonDown({});
}

void CVlMeasure::HandleMouse(int event, QPoint point)
{
    MeasureState& s = *state_;
    const double scale = s.scale;
    const PointF p {point.x() / scale, point.y() / scale};
    HitSettings hit;
    hit.tolerance = 6.0 / scale;
    hit.textBox = {7.0 / scale, 15.0 / scale};

    MouseResult r;
    switch (event) {
    case kDown:
        r = s.machine.Down(s.document, p, hit);
        break;
    case kUp:
        r = s.machine.Up(s.document, p, hit);
        break;
    case kDoubleClick:
        r = s.machine.DoubleClick(s.document, p, hit);
        break;
    default:
        r = s.machine.Move(s.document, p, hit);
        break;
    }

    if (r.annotationAt) {
        std::string text;
        if (Prompts(s.window).AskAnnotation(text) && !text.empty()) {
            Unit unit {
                UnitKind::Annotation, {*r.annotationAt}, TruncateUtf8(text, kMaxAnnotationText)};
            if (s.document.layers.AddUnit(std::move(unit)))
                r.changed = r.finished = true;
        }
    }
    if (r.calibrationPixels) {
        CalibrationAnswer answer;
        CalibrationTable table = CopyTable();
        if (Prompts(s.window).AskCalibration(*r.calibrationPixels, table, answer)
            && *r.calibrationPixels > 0.0 && answer.knownLength > 0.0) {
            const Calibration calibration {TruncateUtf8(answer.name, kMaxCalibrationName),
                TruncateUtf8(answer.unitName, kMaxUnitName),
                answer.knownLength / *r.calibrationPixels};
            if (table.Add(calibration))
                StoreTable(table);
        }
        // Calibrating is an action: the tool chosen before it comes back.
        Publish(r.changed);
        SelectTool(static_cast<int>(s.beforeCalibrate));
        RefreshMeasurementsList();
        return;
    }
    if (r.countersChanged)
        PostCounters(1);
    if (r.finished && TheShared().keep == 0 && !KeepsAfterUse(s.machine.CurrentTool()))
        s.machine.SetTool(Tool::Select, s.document);
    // Plain mouse moves over the picture repaint nothing.
    if (r.changed || r.redraw || r.finished)
        Publish(r.changed);
}

void CVlMeasure::Publish(bool documentChanged)
{
    MeasureState& s = *state_;
    {
        std::lock_guard lock(s.snapshotMutex);
        if (documentChanged)
            s.snapshot = std::make_shared<const MeasureDocument>(s.document);
        s.preview = s.machine.InProgress();
        s.selected = s.machine.Selected();
    }
    if (documentChanged)
        RefreshMeasurementsList();
    RepaintWindow();
}

void CVlMeasure::PostCounters(WPARAM wParam) const
{
    if (state_->countersWindow)
        PostMessage(state_->countersWindow, WM_COUNTERS_CHANGED, wParam, 0);
}

void CVlMeasure::SelectTool(int toolValue)
{
    MeasureState& s = *state_;
    const Tool tool = static_cast<Tool>(toolValue);
    const Tool previous = s.machine.CurrentTool();
    if (tool == Tool::Calibrate && previous != Tool::Calibrate)
        s.beforeCalibrate = previous;
    s.machine.SetTool(tool, s.document);
    if (previous == Tool::ClassCount && tool != Tool::ClassCount)
        PostCounters(0);
    Publish(true);
}

int CVlMeasure::MenuItemEvent(unsigned code, CVlMeasure* measure)
{
    if (!measure)
        return 0;
    TheShared().active = measure;
    MeasureState& s = *measure->state_;
    switch (code) {
    case kCodeCalibrate:
        measure->SelectTool(static_cast<int>(Tool::Calibrate));
        return 1;
    case kCodeCalibrationTable: {
        CalibrationTable table = CopyTable();
        if (Prompts(s.window).EditCalibrationTable(table)) {
            StoreTable(table);
            measure->RefreshMeasurementsList();
            measure->RepaintWindow();
        }
        return 1;
    }
    case kCodeMeasurementsList:
        measure->ShowMeasurementsList();
        return 1;
    case kCodeDecimal: {
        int decimals = s.decimals;
        if (!Prompts(s.window).AskDecimals(decimals, decimals))
            return 0;
        s.decimals = std::clamp(decimals, kMinDecimals, kMaxDecimals);
        measure->SelectTool(static_cast<int>(Tool::Decimal));
        return 1;
    }
    default:
        break;
    }
    const auto tool = ToolForCode(code);
    if (!tool)
        return 0;
    measure->SelectTool(static_cast<int>(*tool));
    return 1;
}

unsigned CVlMeasure::GetCurSelItem()
{
    const CVlMeasure* active = TheShared().active;
    return active ? ItemCode(active->state_->machine.CurrentTool()) : 0;
}

void CVlMeasure::SetKeepItem(int keep)
{
    TheShared().keep = keep != 0 ? 1 : 0;
}

void CVlMeasure::ScaleLine(int show)
{
    state_->scaleLine = show != 0;
    RepaintWindow();
}

void CVlMeasure::DeleteAllUnit()
{
    state_->machine.Reset();
    state_->document.layers.DeleteAllUnits();
    Publish(true);
}

float CVlMeasure::GetperPixelLength()
{
    return static_cast<float>(CurrentCalibration().perPixel);
}

QString CVlMeasure::GetFathomType()
{
    return QString::fromStdString(CurrentCalibration().unitName);
}

void CVlMeasure::SetCompteursWnd(HWND window)
{
    state_->countersWindow = window;
}

int CVlMeasure::SetCompteursColor(unsigned char classIndex)
{
    return state_->document.counters.SetCurrentClass(classIndex) ? 1 : 0;
}

void CVlMeasure::SetCompteursName(const std::vector<QString>& names)
{
    std::vector<std::string> utf8;
    utf8.reserve(names.size());
    for (const QString& name : names)
        utf8.push_back(name.toStdString());
    state_->document.counters.SetNames(utf8);
    Publish(true);
}

void CVlMeasure::ClearAllCompteurs()
{
    const bool hadMarks = !state_->document.counters.Marks().empty();
    state_->document.counters.Clear();
    Publish(true);
    if (hadMarks)
        PostCounters(1);
}

void CVlMeasure::GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
    std::vector<float>& values, unsigned char* currentClass)
{
    const CounterSet& counters = state_->document.counters;
    names.clear();
    counts.clear();
    values.clear();
    const auto c = counters.Counts();
    const auto shares = counters.Shares();
    for (int i = 0; i < kCounterClasses; ++i) {
        const auto k = static_cast<std::size_t>(i);
        names.push_back(QString::fromStdString(counters.Names()[k]));
        counts.push_back(c[k]);
        values.push_back(shares[k]);
    }
    if (currentClass)
        *currentClass = static_cast<unsigned char>(counters.CurrentClass());
}

int CVlMeasure::ExportCompteursToExcel(const QString& path)
{
    if (path.isEmpty())
        return 0;
    return ExportCounts(ToPath(path), state_->document.counters) ? 1 : 0;
}

int CVlMeasure::GetLayersNum()
{
    return state_->document.layers.Count();
}

int CVlMeasure::GetCurrentLayerIndex()
{
    return state_->document.layers.CurrentIndex();
}

int CVlMeasure::IsLayerVisible(int index)
{
    const LayerSet& layers = state_->document.layers;
    return layers.IsValidIndex(index) && layers.At(index).visible ? 1 : 0;
}

int CVlMeasure::NewLayer(const QString& name)
{
    if (!state_->document.layers.NewLayer(name.toStdString()))
        return 0;
    Publish(true);
    return 1;
}

int CVlMeasure::DeleteLayer(int index)
{
    if (!state_->document.layers.DeleteLayer(index))
        return 0;
    // Unit references of the layers above the deleted one have moved.
    state_->machine.Reset();
    Publish(true);
    return 1;
}

int CVlMeasure::RenameLayer(int index, const QString& name)
{
    if (!state_->document.layers.RenameLayer(index, name.toStdString()))
        return 0;
    Publish(true);
    return 1;
}

void CVlMeasure::SetCurrentLayer(int index)
{
    if (state_->document.layers.SetCurrent(index))
        Publish(true);
}

void CVlMeasure::SetLayerVisible(int index, int visible)
{
    if (state_->document.layers.SetVisible(index, visible != 0))
        Publish(true);
}

void CVlMeasure::GetLayersName(std::vector<QString>& names)
{
    names.clear();
    for (const std::string& name : state_->document.layers.Names())
        names.push_back(QString::fromStdString(name));
}

int CVlMeasure::SaveLayersAndMsrs(const char* path)
{
    if (!path || !*path)
        return 0;
    const MeasurementFile file {state_->document, CurrentCalibration()};
    return SaveMeasurements(std::filesystem::path(path), file) ? 1 : 0;
}

int CVlMeasure::LoadLayersAndMsrs(const char* path)
{
    if (!path || !*path)
        return 0;
    auto file = LoadMeasurements(std::filesystem::path(path));
    if (!file)
        return 0;
    // The file's calibration becomes current, so its units read as they did when
    // saved; it never overwrites the operator's entry of the same name, which may have
    // been re-measured since. When the table cannot take it the whole load is refused.
    CalibrationTable table = CopyTable();
    if (file->calibration == PixelCalibration()) {
        table.SetCurrent(-1);
    } else if (!table.Adopt(file->calibration)) {
        return 0;
    }
    if (!(table == CopyTable()))
        StoreTable(table);
    state_->machine.Reset();
    state_->document = std::move(file->document);
    Publish(true);
    PostCounters(1);
    return 1;
}

void CVlMeasure::SetDataFolder(const QString& folder)
{
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    shared.dataFolder = folder;
    shared.tableLoaded = false;
    shared.tableDamaged = false;
}

QString CVlMeasure::DataFolder()
{
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    return shared.dataFolder.isEmpty() ? DefaultDataFolder() : shared.dataFolder;
}

void CVlMeasure::SetPrompts(MeasurePrompts* prompts)
{
    TheShared().prompts = prompts;
}

MeasurementsListWindow* CVlMeasure::MeasurementsList() const
{
    return state_->list.data();
}

void CVlMeasure::ShowMeasurementsList()
{
    if (!state_->list) {
        // A window of the program's, not of this object: the program's picture engine (and
        // with it this object) lives until after the application has ended, when no window
        // may be destroyed any more.
        QWidget* owner = state_->window ? state_->window->window() : nullptr;
        state_->list = new MeasurementsListWindow(owner);
    }
    state_->list->show();
    state_->list->raise();
    RefreshMeasurementsList();
}

void CVlMeasure::RefreshMeasurementsList()
{
    if (!state_->list)
        return;
    state_->list->SetRows(
        MeasurementRows(state_->document.layers, CurrentCalibration(), state_->decimals));
}
