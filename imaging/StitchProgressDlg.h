// The small window that tells the user a stitching job is running: a bar that keeps
// moving (the stitcher reports no progress), the state text the adjustment panel writes,
// and an OK button once the job has ended.
//
// The panel that starts the job owns the window and is told through WM_STITCH_CLOSED when
// the user is done with it; the window never deletes itself. While the job runs, Enter,
// Escape and closing the window do nothing, so the user cannot lose sight of a running
// job; the program's close removes it through its owner, as it refuses a close of its own.
// UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QDialog>
#include <QImage>

class CSkinButton;
class QLabel;
class QProgressBar;

class CStitchProgressDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 680;
    static constexpr int IDC_PROGRESS = 1438;
    static constexpr int IDC_STATE_LABEL = 1439;
    static constexpr int IDC_STATE = 1440;
    static constexpr UINT kTickMs = 500;
    static constexpr int kWidth = 428;
    static constexpr int kHeight = 89;

    // `owner` receives WM_STITCH_CLOSED. `parent` (the panel that starts the job) owns the
    // window, which stays a window of its own over the program's.
    explicit CStitchProgressDlg(HWND owner, QWidget* parent = nullptr);
    ~CStitchProgressDlg() override;

    // Running: the bar from 0, one step per tick, wrapping after 100; OK hidden.
    void StartProgress();
    // Finished: the bar full, OK shown.
    void FinishProgress();
    bool IsFinished() const { return finished_; }

    void SetStateText(const QString& text);
    QString GetStateText() const;

    // The OK button, Enter after the job ended: asks the owner to remove the window.
    void OnOK();

    int GetCounter() const { return counter_; }
    QProgressBar* ProgressBar() { return bar_; }
    CSkinButton* OkButton() { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    HWND owner_;
    CSkinButton* ok_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* state_ = nullptr;
    int counter_ = 0;
    bool finished_ = false;
    QImage background_;
};
