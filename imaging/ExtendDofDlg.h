// The depth-of-field dialog: pictures of one field at different focus settings are moved
// from their folder's list into the chosen list (each checked for readability and size)
// and fused into one picture sharp everywhere, which is listed and opened.
//
// Threads: the dialog lives on the UI thread. Fusion runs on a worker that posts its
// progress and its end to the dialog; the dialog refuses a second fusion while one runs,
// and cancels and joins the worker before it dies.
#pragma once

#include "imaging/FocusFusion.h"
#include "platform/ui/MessageWindow.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

class CSkinButton;
class CSkinEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class Services;

class CExtendDofDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 630;
    static constexpr int IDC_FOLDER_LIST = 1364;
    static constexpr int IDC_CHOSEN_LIST = 1365;
    static constexpr int IDC_FOLDER = 1371;
    static constexpr int IDC_BROWSE = 1363;
    static constexpr int IDC_ADD = 1366;
    static constexpr int IDC_DELETE = 1008;
    static constexpr int IDC_ADD_ALL = 1368;
    static constexpr int IDC_DELETE_ALL = 1369;
    static constexpr int IDC_FUSION = 1193;
    static constexpr int IDC_TITLE = 1372;

    using FolderChooser = std::function<QString(const QString& start)>;
    using Clock = std::function<std::tm()>;

    // Starts in the camera manager's capture folder.
    explicit CExtendDofDlg(Services& services, QWidget* parent = nullptr);
    ~CExtendDofDlg() override;

    void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    // The time that names the result (local time by default).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // The focus measure used by fusions started afterwards (the fusion library's by default).
    void SetFocusMeasure(std::function<int(const cv::Mat&, cv::Mat&)> measure)
    {
        measure_ = std::move(measure);
    }

    QString GetFolder() const;
    // Lists `folder` anew; the chosen names go back first.
    void SetFolder(const QString& folder);

    // The buttons.
    void OnBrowse();
    void OnAdd();
    void OnDelete();
    void OnAddAll();
    void OnDeleteAll();
    // Starts the worker; FALSE, with nothing started, while a fusion runs or with no
    // chosen picture.
    BOOL OnFusion();
    bool IsFusing() const { return worker_.joinable(); }
    // Waits for a running fusion and handles its end at once (for quitting and tests).
    void WaitForFusion();

    // Checks one folder-list name and puts it first in the chosen list; FALSE with a
    // message when it cannot be read or has another size than the chosen ones.
    BOOL AddChecked(const QString& name);

    QListWidget* FolderList() const { return folderList_; }
    QListWidget* ChosenList() const { return chosenList_; }
    QProgressBar* Progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    void ScanFolder();
    void FinishFusion();
    void UpdateBusy();

    Services& services_;
    QImage background_;
    QLabel* title_ = nullptr;
    CSkinEdit* folder_ = nullptr;
    QListWidget* folderList_ = nullptr;
    QListWidget* chosenList_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<CSkinButton*> buttons_;
    int chosenWidth_ = 0;
    int chosenHeight_ = 0;
    FolderChooser chooser_;
    Clock clock_;
    std::function<int(const cv::Mat&, cv::Mat&)> measure_;

    // The worker and what it hands back under the lock.
    std::thread worker_;
    unsigned job_ = 0; // numbers the workers, so a late notice is not taken for a newer job
    std::atomic<bool> cancel_ {false};
    std::mutex resultMutex_;
    imaging::FusionResult result_;
};
