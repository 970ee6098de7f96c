// The modal levels editor: the source picture's histogram with the two level markers, a
// two-marker slider, two number fields and Auto. Every change is asked of the picture
// engine at once; OK keeps the last pair, Cancel (or Escape) brings back the pair that
// was in force when the editor opened.
//
// A pair whose low level is not below its high level is never asked for: dragged markers
// stop one step apart, and typed numbers that would cross wait until they no longer do.
// The window has no caption; dragging any free part of it moves it. UI thread only.
#pragma once

#include "imaging/LevelsRules.h"
#include "platform/ui/MessageWindow.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

class CImageManager;
class CRangeSliderWnd;
class CSkinButton;
class CSkinNumberEdit;

class CLevelsDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 226;
    static constexpr int IDC_HISTOGRAM = 1191;
    static constexpr int IDC_SLIDER = 1203;
    static constexpr int IDC_LOW = 1204;
    static constexpr int IDC_TITLE = 1206;
    static constexpr int IDC_HIGH = 1209;
    static constexpr int IDC_AUTO = 1217;
    static constexpr int kWidth = 366;
    static constexpr int kHeight = 236;

    explicit CLevelsDlg(CImageManager& engine, QWidget* parent = nullptr);
    ~CLevelsDlg() override;

    // The pair the editor last asked for, and the one Cancel restores.
    imaging::LevelPair GetPair() const { return pair_; }
    imaging::LevelPair GetPairAtOpen() const { return atOpen_; }

    void OnAuto();
    // What the slider's and the fields' notices run.
    void OnRangeChanged();
    void OnNumberTyped();

    CRangeSliderWnd* RangeSlider() { return slider_; }
    CSkinNumberEdit* LowEdit() { return lowEdit_; }
    CSkinNumberEdit* HighEdit() { return highEdit_; }
    QRect HistogramRect() const { return histogram_; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Writes both fields without treating the change as typing.
    void ShowPair(imaging::LevelPair pair);
    void Apply(imaging::LevelPair pair);

    CImageManager& engine_;
    CRangeSliderWnd* slider_ = nullptr;
    CSkinNumberEdit* lowEdit_ = nullptr;
    CSkinNumberEdit* highEdit_ = nullptr;
    QRect histogram_;
    imaging::LevelPair pair_;
    imaging::LevelPair atOpen_;
    bool exchanging_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    QImage background_;
};
