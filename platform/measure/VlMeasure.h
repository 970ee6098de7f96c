// CVlMeasure: the measurement library's interface as the program calls it. One object,
// owned by the image manager, keeps the measurement units in layers and the counting
// marks, takes the mouse, draws everything with QPainter and writes its own files; the
// tool choice, keep-tool option and calibration are shared by the program (static).
//
// Every call is made on the UI thread, except DrawAllUnit, which the camera manager's
// capture thread may call too: drawing reads a snapshot taken under a lock.
#pragma once

#include "platform/measure/MeasureMessages.h"
#include "platform/ui/WinTypes.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;
class QWidget;

namespace measure {
class MeasurePrompts;
class MeasurementsListWindow;
struct MeasureState;
} // namespace measure

class CVlMeasure
{
public:
    // `window` is the picture view the units first draw on.
    explicit CVlMeasure(QWidget* window);
    virtual ~CVlMeasure();
    CVlMeasure(const CVlMeasure&) = delete;
    CVlMeasure& operator=(const CVlMeasure&) = delete;

    // Prepares the tools' mouse cursors; once, after the object is made.
    static void CreateCursor();
    // Lets go of everything the library shares between objects; before the destructor.
    static void ReleaseSingleton();

    // mode 0: the live overlay window, 1: the picture view. The units then draw on, and
    // repaint, that window.
    void SetMeasureWnd(QWidget* window, int mode);
    // Grows by one whenever what the window shows changes (each repaint the library asks
    // of it), so a window that caches its drawing knows when to draw again.
    std::uint64_t Revision() const;

    // Screen pixels per picture pixel for the drawing and mouse calls that follow.
    void SetScale(float zoom);
    // Paints every unit of the visible layers, the counting marks, the shape being drawn
    // and the scale bar; `origin` is the picture's top-left corner in the painter.
    void DrawAllUnit(QPainter* painter, QPoint origin);
    // The same at an explicit scale, without the shape being drawn and without the
    // selection's handles: for captures and saved copies, from any thread.
    void DrawAllUnit(QPainter* painter, QPoint origin, float scale) const;

    // Points relative to the drawn picture's top-left corner, in screen pixels at the
    // current scale.
    void OnLButtonDown(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(QPoint point);
    void OnMouseMove(QPoint point);
    // A right click or Escape (Qt::Key_Escape) abandons the shape being drawn.
    void OnRButtonDown(QPoint point);
    void OnKeyDown(int key);

    // Chooses a tool, or runs an action (0 calibrate, 1 calibration table, 13
    // measurements list), by its code; non-zero when accepted.
    static int MenuItemEvent(unsigned code, CVlMeasure* measure);
    // The item code of the current tool.
    static unsigned GetCurSelItem();
    // Non-zero keeps a tool after one use; zero goes back to Select.
    static void SetKeepItem(int keep);
    void ScaleLine(int show);
    void DeleteAllUnit();

    // The current calibration: the length of one pixel and the name of its unit.
    static float GetperPixelLength();
    static QString GetFathomType();

    // Counting: WM_COUNTERS_CHANGED is posted to `window` whenever the marks change
    // (wParam 1) and when counting ends because another tool was chosen (wParam 0).
    void SetCompteursWnd(HWND window);
    int SetCompteursColor(unsigned char classIndex);
    void SetCompteursName(const std::vector<QString>& names);
    void ClearAllCompteurs();
    // Names, counts, shares (0..1) of the five classes, and the class new marks get.
    void GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
        std::vector<float>& values, unsigned char* currentClass);
    // Writes the counts as an Excel-readable .xls; 0 when it could not be written.
    int ExportCompteursToExcel(const QString& path);

    // Layers: 0 is the Background, which always exists.
    int GetLayersNum();
    int GetCurrentLayerIndex();
    int IsLayerVisible(int index);
    int NewLayer(const QString& name);
    int DeleteLayer(int index);
    int RenameLayer(int index, const QString& name);
    void SetCurrentLayer(int index);
    void SetLayerVisible(int index, int visible);
    void GetLayersName(std::vector<QString>& names);
    // Non-zero when written or read; a rejected file changes nothing.
    int SaveLayersAndMsrs(const char* path);
    int LoadLayersAndMsrs(const char* path);

    // Settings. The data folder holds the calibration table (default: the generic
    // data location + "/Quillmoor"); the prompts answer the tools' questions (default:
    // modal dialogs; nullptr restores them).
    static void SetDataFolder(const QString& folder);
    static QString DataFolder();
    static void SetPrompts(measure::MeasurePrompts* prompts);

    // The measurements list window, once action 13 has opened it; else null.
    measure::MeasurementsListWindow* MeasurementsList() const;

private:
    void SelectTool(int tool);
    void HandleMouse(int event, QPoint point);
    void Publish(bool documentChanged);
    void RepaintWindow();
    void PostCounters(WPARAM wParam) const;
    void ShowMeasurementsList();
    void RefreshMeasurementsList();

    std::unique_ptr<measure::MeasureState> state_;
};
