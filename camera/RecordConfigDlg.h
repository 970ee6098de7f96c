// The recording settings: the video encoder a recording uses and its stop rule (by hand,
// or after a number of frames or seconds). Opened modally by the File Save panel; OK stores
// the dialog's own copy of the capture configuration in the camera manager, Cancel and
// Escape store nothing.
//
// The encoders are libavcodec's, which have no configuration dialogs of their own, so
// Config stays disabled. The window has no caption; dragging any free part of it moves
// it. UI thread only.
#pragma once

#include "platform/cameramgr/CameraRecords.h"
#include "platform/ui/MessageWindow.h"
#include "platform/video/VideoEncoderCatalogue.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <vector>

class CSkinButton;
class CSkinComboBox;
class CSkinNumberEdit;

class CRecordConfigDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 309;
    static constexpr int IDC_CODEC_LIST = 1077;
    static constexpr int IDC_VIDEO_COMPRESSOR = 1182;
    static constexpr int IDC_CONFIG = 1183;
    static constexpr int IDC_TITLE = 1205;
    static constexpr int IDC_CODEC_GROUP = 1413;
    static constexpr int IDC_STOP_GROUP = 1414;
    static constexpr int IDC_MANUAL = 1415;
    static constexpr int IDC_AUTO = 1416;
    static constexpr int IDC_MANUAL_LABEL = 1417;
    static constexpr int IDC_AUTO_LABEL = 1418;
    static constexpr int IDC_AUTO_STOP_LABEL = 1419;
    static constexpr int IDC_STOP_UNIT = 1420;
    static constexpr int IDC_STOP_VALUE = 1421;
    static constexpr int kWidth = 262;
    static constexpr int kHeight = 214;

    // A null catalogue lists this machine's encoders.
    explicit CRecordConfigDlg(
        QWidget* parent, const video::VideoEncoderCatalogue* catalogue = nullptr);
    ~CRecordConfigDlg() override;

    // The dialog's own copy, with the user's edits after OK.
    const CaptureConfig& Config() const { return config_; }
    // The code of the entry shown: the listed encoder's, or 'DIB ' for "No Compressor".
    std::int32_t GetSelectedFourcc() const;

    // ---- handlers ----
    void OnCodecSelected();
    void OnStopUnitSelected();
    void OnManualStop();
    void OnAutoStop();

    // ---- what the dialog shows ----
    const std::vector<video::ListedEncoder>& Listed() const { return listed_; }
    CSkinComboBox& CodecList() const { return *codecList_; }
    CSkinComboBox& StopUnit() const { return *stopUnit_; }
    CSkinNumberEdit& StopValue() const { return *stopValue_; }
    CSkinButton& Button(int id) const;
    QWidget* Control(int id) const;
    bool Configurable() const { return configurable_; }

    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void LoadStopRule();
    void UpdateStopControls();
    void ShowStopRule();

    std::vector<video::ListedEncoder> listed_;
    CaptureConfig config_;
    int selected_ = 0;
    bool configurable_ = false;
    CSkinComboBox* codecList_ = nullptr;
    CSkinComboBox* stopUnit_ = nullptr;
    CSkinNumberEdit* stopValue_ = nullptr;
    QImage background_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
