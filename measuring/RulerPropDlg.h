// The "Ruler Properties" dialog: the ruler cross's background colour, pen colour and
// transparent background. Every change is written to the picture engine at once and the
// live overlay is told to redraw; closing undoes nothing.
//
// Run modally over the main window on a double click on the ruler, through
// CRulerPropRunner, which the shell binds as the ruler-properties role. UI thread only.
#pragma once

#include "picture/RulerAttribute.h"
#include "services/BrowseServices.h"

#include <QColor>
#include <QDialog>
#include <QRect>

#include <functional>
#include <optional>

class CImageManager;
class QCheckBox;
class Services;

class CRulerPropDlg : public QDialog
{
public:
    static constexpr int IDD = 671;
    static constexpr int IDC_TRANSPARENT = 1431;
    static constexpr int IDC_DEFAULT = 1429;

    // Asks for a colour starting at `initial`; none when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial)>;

    CRulerPropDlg(CImageManager& engine, Services& services, QWidget* parent);
    ~CRulerPropDlg() override;

    void SetColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }

    // A double click at `point` (client coordinates): on a swatch it picks that colour.
    // False elsewhere.
    bool OnDoubleClick(QPoint point);
    void OnTransparent();
    void OnDefault();

    const RulerAttribute& Attribute() const { return attribute_; }
    QCheckBox* TransparentCheck() const { return transparent_; }
    QRect BackgroundSwatch() const { return backSwatch_; }
    QRect RulerSwatch() const { return rulerSwatch_; }

protected:
    // Closing tells the live overlay once more, so it shows what the dialog left.
    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Writes the block, repaints the owner and tells the live overlay.
    void Apply();

    CImageManager& engine_;
    Services& services_;
    RulerAttribute attribute_;
    QCheckBox* transparent_ = nullptr;
    QRect backSwatch_;
    QRect rulerSwatch_;
    ColorChooser chooser_;
};

// The ruler-properties role: each call runs a fresh dialog over the main window.
class CRulerPropRunner final : public IRulerPropDlg
{
public:
    using Prepare = std::function<void(CRulerPropDlg&)>;

    CRulerPropRunner(CImageManager& engine, Services& services)
        : engine_(engine)
        , services_(services)
    { }
    void DoModal() override;
    // Called on each dialog before it runs (tests answer it instead of a user).
    void SetPrepare(Prepare prepare) { prepare_ = std::move(prepare); }

private:
    CImageManager& engine_;
    Services& services_;
    Prepare prepare_;
};

namespace measuring {
// The Default button's attribute: transparent, a black one-pixel solid pen, no brush over
// a near-white background colour and a diagonal-cross hatch; the rest kept.
RulerAttribute DefaultRulerLook(RulerAttribute attribute);
// COLORREF (0x00BBGGRR) and QColor.
QColor ColorFromRef(COLORREF color);
COLORREF RefFromColor(const QColor& color);
} // namespace measuring
