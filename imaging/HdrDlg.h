// The "HDR Image" section of the Image page: three exposures of one scene picked from the
// thumbnail list as low, high and suitable are averaged into "hdr_image" beside the low
// one, which is listed and opened. After a success the pickers keep showing the three
// pictures used, wherever the list has moved them.
//
// Threads: the panel lives on the UI thread. The average runs on a worker with a private
// picture engine, made and deleted on the UI thread; the worker posts its end, and the
// panel refuses a second start while one runs. A panel that dies (the program's close)
// cancels a running average, which then ends within a row and writes nothing, and joins
// its worker.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CImageManager;
class CSkinButton;
class CSkinComboBox;
class QLabel;
class QProgressBar;
class Services;

class CHdrDlg : public QWidget, public MessageWindow
{
public:
    static constexpr int IDD = 607;
    static constexpr int IDC_HDR = 1336;
    static constexpr int IDC_LOW = 1148;
    static constexpr int IDC_HIGH = 1149;
    static constexpr int IDC_SUITABLE = 1150;
    static constexpr int kLabelLength = 18;

    // `shared` is the engine of the main view, whose fluorescence flag the panel reads.
    CHdrDlg(Services& services, CImageManager& shared, QWidget* parent = nullptr);
    ~CHdrDlg() override;

    // Rebuilds the pickers from the pictures of the thumbnail list (also on every change
    // of the list).
    void RefillPickers();
    // Starts the average of the three picked exposures; FALSE, with nothing started,
    // with no pictures, while one runs or while fluorescence channels are combined.
    BOOL OnHdr();
    bool IsRunning() const { return worker_.joinable(); }
    // Waits for a running average and handles its end at once (for quitting and tests).
    void WaitForHdr();

    CSkinComboBox* LowPicker() const { return low_; }
    CSkinComboBox* HighPicker() const { return high_; }
    CSkinComboBox* SuitablePicker() const { return suitable_; }
    QProgressBar* Progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct EngineDeleter
    {
        void operator()(CImageManager* engine) const;
    };
    void Finish();

    Services& services_;
    CImageManager& shared_;
    QImage background_;
    CSkinButton* hdr_ = nullptr;
    CSkinComboBox* suitable_ = nullptr;
    CSkinComboBox* high_ = nullptr;
    CSkinComboBox* low_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QString> files_; // picker entry i stands for files_[i]
    QString lastLow_;
    QString lastHigh_;
    QString lastSuitable_;

    // The running average: its engine, its three paths and the name its result got; the
    // worker stores the result and the name before it posts.
    std::thread worker_;
    unsigned job_ = 0; // numbers the workers, so a late notice is not taken for a newer job
    std::unique_ptr<CImageManager, EngineDeleter> engine_;
    std::vector<QString> running_;
    std::string output_;
    std::atomic<int> result_ {0};
    std::atomic<bool> cancel_ {false};
};
