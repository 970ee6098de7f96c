// The "Label" panel of the Image page: the date and time stamps on the shown picture, a
// free caption, the colour of the three stamps, and Save, which writes a copy of the
// picture with the stamps burnt in.
//
// The stamps live in the picture engine, which draws them whenever the view repaints; the
// panel mirrors them. ClearLabel (a new picture is opened) clears the checks and the
// caption but keeps the colour. UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "platform/ui/WinTypes.h"
#include "services/BrowseServices.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class CImageManager;
class CSkinButton;
class CSkinEdit;
class QLabel;
class Services;

class CImageLabelDlg : public QWidget, public MessageWindow, public IImageLabelDlg
{
public:
    static constexpr int IDD = 321;
    static constexpr int IDC_DATE = 1156;
    static constexpr int IDC_TIME = 1157;
    static constexpr int IDC_CAPTION = 1188;
    static constexpr int IDC_SAVE = 1214;
    static constexpr int IDC_SWATCH = 1352;
    static constexpr int kWidth = 198;
    static constexpr int kHeight = 80;
    static constexpr COLORREF kDefaultColor = 255; // pure red

    // The colour dialog: the chosen colour, nothing when the user cancels.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial)>;

    CImageLabelDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CImageLabelDlg() override;

    // ---- IImageLabelDlg ----
    void ClearLabel() override;

    void OnDate();
    void OnTime();
    void OnCaptionChanged();
    void OnSave();
    // A click at `point` (panel coordinates): inside the swatch it opens the colour dialog.
    void OnClick(QPoint point);

    void SetColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }

    BOOL GetDateOn() const { return dateOn_; }
    BOOL GetTimeOn() const { return timeOn_; }
    COLORREF GetStampColor() const { return color_; }
    CSkinButton* DateCheck() { return date_; }
    CSkinButton* TimeCheck() { return time_; }
    CSkinEdit* CaptionEdit() { return caption_; }
    QLabel* Swatch() { return swatch_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CImageManager& engine_;
    Services& services_;
    QLabel* swatch_ = nullptr;
    CSkinButton* save_ = nullptr;
    CSkinEdit* caption_ = nullptr;
    CSkinButton* time_ = nullptr;
    CSkinButton* date_ = nullptr;
    BOOL dateOn_ = 0;
    BOOL timeOn_ = 0;
    COLORREF color_ = kDefaultColor;
    ColorChooser chooser_;
    QImage background_;
};
