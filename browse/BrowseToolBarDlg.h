// The browse tool bar: the narrow column right of the picture with the zoom percentage on
// top and fourteen picture buttons (rotate, zoom, move, crop, undo, delete, print, open,
// save, save as). Every button but Open does nothing without a picture.
//
// How it is made and connected: the shell constructs it with the picture engine and the
// Services, hosts it in the tool-column view (CImageToolView::SetHosted), binds it
// (BindBrowseToolBar) and keeps it shown for the whole run. The picture view calls
// ShowZoomPercent after every zoom or picture change, the document SaveImageAs before it
// opens another picture over unsaved edits, the label panel SaveCopy and the picture view
// EndCropMode after a crop. The print layout is made through SetPrintLayoutMaker, since
// that dialog lives in another panel folder. UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"
#include "services/OpenOrigin.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class CImageManager;
class CSkinButton;
class IPrintLayoutDlg;
class QLabel;
class Services;

class CBrowseToolBarDlg : public QWidget, public MessageWindow, public IBrowseToolBarDlg
{
public:
    static constexpr int IDD = 140;
    static constexpr int IDC_ZOOM_TEXT = 1320;
    static constexpr int IDC_ROTATE_RIGHT = 1019;
    static constexpr int IDC_ROTATE_LEFT = 1010;
    static constexpr int IDC_ZOOM_IN = 1004;
    static constexpr int IDC_ZOOM_OUT = 1007;
    static constexpr int IDC_ZOOM_ACTUAL = 1006;
    static constexpr int IDC_ZOOM_FIT = 1005;
    static constexpr int IDC_MOVE = 1248;
    static constexpr int IDC_CROP = 1161;
    static constexpr int IDC_UNDO = 1009;
    static constexpr int IDC_DELETE = 1008;
    static constexpr int IDC_PRINT = 1013;
    static constexpr int IDC_OPEN = 1353;
    static constexpr int IDC_SAVE = 1012;
    static constexpr int IDC_SAVE_AS = 1011;
    static constexpr int kButtonCount = 14;
    static constexpr int kButtonSize = 24;

    // Asks for a picture file to open, starting in `folder`; false when cancelled. The
    // default is the picture engine's open dialog.
    using OpenFileChooser = std::function<bool(std::string& path, const std::string& folder)>;
    // Makes the modeless print layout as a child of the main window (null: none can be made).
    using PrintLayoutMaker = std::function<IPrintLayoutDlg*(QWidget* mainWindow)>;

    CBrowseToolBarDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CBrowseToolBarDlg() override;

    // ---- IBrowseToolBarDlg ----
    QWidget* GetWidget() override { return this; }
    void SaveCopy() override { OnSave(); }
    BOOL SaveImageAs() override { return OnSaveAs(); }
    void EndCropMode() override;
    void ShowZoomPercent(float zoom) override;

    void SetOpenFileChooser(OpenFileChooser chooser) { openChooser_ = std::move(chooser); }
    void SetPrintLayoutMaker(PrintLayoutMaker maker) { printMaker_ = std::move(maker); }

    CSkinButton& Button(int id);
    QString ZoomText() const;

    // ---- handlers ----
    void OnRotateRight();
    void OnRotateLeft();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomActual();
    void OnZoomFit();
    void OnMove();
    void OnCrop();
    void OnUndo();
    void OnDelete();
    void OnPrint();
    void OnOpen();
    void OnSave();
    // TRUE when the picture was written.
    BOOL OnSaveAs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    // The document opens `path` (null: no picture), told where it stands in the list.
    void OpenInDocument(const std::string* path, OpenOrigin origin);
    // A copy the program saved: to the front of the list, opened and marked.
    void ListAndOpen(const std::string& path);
    // The zoom text's font, shrunk until the text fits the column.
    void FitZoomText();

    CImageManager& engine_;
    Services& services_;
    QImage background_;
    QLabel* zoomText_ = nullptr;
    std::array<CSkinButton*, kButtonCount> buttons_ {};
    OpenFileChooser openChooser_;
    PrintLayoutMaker printMaker_;
};
