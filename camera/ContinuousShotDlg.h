// The "Continuous Shooting" dialog: the interval between the frames of a sequence
// (minutes : seconds : milliseconds, 1 ms to 60 minutes) and the number of frames
// (1 to 20000). OK stores the capture configuration, with these two numbers as edited, in
// the camera manager; Escape stores nothing. OK with an empty or out-of-range frame count
// stores nothing either: the dialog stays open with the count it opened with (brought into
// the range) back in the field. The File Save panel runs it modally and then copies the two
// numbers from Config(). UI thread only.
#pragma once

#include "camera/CaptureSaveRules.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/ui/MessageWindow.h"

#include <QDialog>
#include <QImage>

class CSkinNumberEdit;
class CTimeSpanEdit;

class CContinuousShotDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 650;
    static constexpr int IDC_TIME_PLACE = 1423;
    static constexpr int IDC_FRAMES = 1424;
    static constexpr int IDC_TITLE = 1422;
    static constexpr UINT kMaxIntervalMs = 3600000;

    explicit CContinuousShotDlg(QWidget* parent = nullptr);

    // The configuration read when the dialog opened, with the user's two numbers after OK.
    const CaptureConfig& Config() const { return config_; }
    CTimeSpanEdit& TimeEntry() const { return *time_; }
    CSkinNumberEdit& FrameCountEdit() const { return *frames_; }

    // Shows the configuration's interval and frame count.
    void LoadValues();
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CaptureConfig config_;
    CTimeSpanEdit* time_ = nullptr;
    CSkinNumberEdit* frames_ = nullptr;
    QImage background_;
    QPoint dragOffset_;
};
