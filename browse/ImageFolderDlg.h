// The "Path" panel of the Browse page: the folder the thumbnail strip browses, shown in a
// field that cannot be typed into, and a Browse button that picks another folder.
//
// Made by the Browse page as the panel of its second section; the shell binds it with
// BindImageFolderPanel(page.FolderPanel()). The browse tool bar's Open starts in its
// folder and shows the opened file's folder in it (GetPath, ShowPath). UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QWidget>

#include <functional>

class CSkinButton;
class CSkinEdit;
class Services;

class CImageFolderDlg : public QWidget, public MessageWindow, public IImageFolderDlg
{
public:
    static constexpr int IDD = 137;
    static constexpr int IDC_PATH = 1176;
    static constexpr int IDC_BROWSE = 1108;
    static constexpr int kWidth = 196;
    static constexpr int kHeight = 52;

    // Asks the user for a folder, starting at `start`; empty when cancelled. The default
    // is the desktop's folder dialog.
    using FolderChooser = std::function<QString(const QString& start)>;

    explicit CImageFolderDlg(Services& services, QWidget* parent = nullptr);
    ~CImageFolderDlg() override;

    QString GetPath() const override { return path_; }
    void ShowPath(const QString& folder) override;

    void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    void OnBrowse();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Services& services_;
    QImage background_;
    CSkinEdit* field_ = nullptr;
    CSkinButton* browse_ = nullptr;
    QString path_;
    FolderChooser chooser_;
};
