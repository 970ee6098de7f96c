// The modeless "Print" window: fills the picture engine's print list (up to four pictures,
// from files or from the thumbnail strip), sets its options (full-page fit or a fixed
// percent, the date, file-name and border captions), shows the engine's preview and
// starts printing through the picture view. Closing empties the list and tells the main
// frame, which deletes the window.
//
// Made by the browse tool bar, owned by the main frame. UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>

class CImageManager;
class CSkinButton;
class CSkinNumberEdit;
class QLabel;
class Services;

class CPrintLayoutDlg : public QWidget, public MessageWindow, public IPrintLayoutDlg
{
public:
    static constexpr int IDD = 706;
    static constexpr int IDC_DATE = 1156;
    static constexpr int IDC_FILENAME = 1521;
    static constexpr int IDC_BORDER = 1526;
    static constexpr int IDC_FULL = 1523;
    static constexpr int IDC_FIXED = 1522;
    static constexpr int IDC_PERCENT = 1527;
    static constexpr int IDC_LOAD = 1512;
    static constexpr int IDC_PRINT = 1513;
    static constexpr int IDC_CLOSE_ALL = 1463;
    static constexpr int IDC_EXIT = 2;
    static constexpr int IDC_PREVIEW = 1511;
    static constexpr int kPreviewWidth = 400;
    static constexpr int kPreviewHeight = 574;
    static constexpr UINT ID_FILE_PRINT = 0xE107;

    // Asks for a picture to load, starting in `folder`; false when cancelled.
    using FileChooser = std::function<bool(std::string& path, const std::string& folder)>;

    CPrintLayoutDlg(CImageManager& engine, Services& services, QWidget* mainWindow);
    ~CPrintLayoutDlg() override;

    void AddImage(const QString& path) override;

    void UpdateControls();
    void LoadSettings();
    // Enter, Esc or the focus leaving the percent field: a percent the user typed is
    // stored; the field then shows the stored percent.
    void CommitPercent();

    void OnButton(int id);
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    CSkinButton* Button(int id) const;
    CSkinNumberEdit* PercentEdit() const { return percent_; }
    QRect PreviewRect() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSkinButton* MakeButton(int id, const QRect& rect, int kind, const QString& text);
    QLabel* MakeLabel(const QString& text, const QRect& rect);
    void RepaintPreview();
    // The percent field shows the percent the engine holds, greyed or not.
    void ShowStoredPercent();
    void OnLoad();
    void OnOption(int id);
    void ClearAndReport();

    CImageManager& engine_;
    Services& services_;
    QImage background_;
    QRect preview_;
    CSkinNumberEdit* percent_ = nullptr;
    QWidget* optionLabels_[5] {};
    FileChooser chooser_;
    bool closing_ = false;
};
