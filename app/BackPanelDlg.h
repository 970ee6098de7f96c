// A thin bar that only paints solid colours: the frame's bars along the picture area.
#pragma once

#include "services/ShellServices.h"

#include <QColor>
#include <QRect>
#include <QWidget>

class CBackPanelDlg : public QWidget, public IBackPanelDlg
{
public:
    static constexpr QRgb kDefaultColour = qRgb(189, 189, 189);

    explicit CBackPanelDlg(QWidget* parent = nullptr);
    ~CBackPanelDlg() override;

    // All three colours.
    void SetBackColor(int red, int green, int blue) override;
    void SetHighlightColor(int red, int green, int blue) override;
    // Below the highlight rectangle.
    void SetLowerColor(int red, int green, int blue) override;
    // In the bar's own coordinates; no repaint.
    void SetHighlightRect(const QRect& rect) { highlight_ = rect; }

    QColor GetBackColor() const { return back_; }
    QColor GetHighlightColor() const { return highlightColour_; }
    QColor GetLowerColor() const { return lower_; }
    QRect GetHighlightRect() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor back_ {kDefaultColour};
    QColor highlightColour_ {kDefaultColour};
    QColor lower_ {kDefaultColour};
    QRect highlight_;
};
