// The horizontal bitmap slider of the panels: a channel, an optional active channel left
// of the thumb, and a thumb drawn through its transparent colour.
#pragma once

#include "controls/SliderModel.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QWidget>

class CSkinSlider : public QWidget, public MessageWindow
{
public:
    // The transparent colour that stands for the colour of the bitmap's pixel at (x, y).
    static constexpr COLORREF kColourAtPoint = 0xFF000000;
    // Width of the flat thumb drawn when the thumb bitmap is missing.
    static constexpr int kFallbackThumbWidth = 7;

    explicit CSkinSlider(QWidget* parent = nullptr);
    ~CSkinSlider() override;

    void SetRange(int minimum, int maximum, BOOL redraw = 0);
    void SetPos(int position);
    int GetPos() const { return model_.Pos(); }
    int GetRangeMin() const { return model_.Minimum(); }
    int GetRangeMax() const { return model_.Maximum(); }
    // Disabling ends a drag; a disabled slider shows no thumb and ignores mouse and keys.
    void Enable(BOOL enabled);
    BOOL IsSliderEnabled() const { return enabled_ ? 1 : 0; }

    // normal = 0 switches the element off. The channel resizes the slider to its bitmap.
    // A bitmap that cannot be read returns FALSE and leaves the element off (the slider
    // then paints a flat look in its place).
    BOOL SetBitmapChannel(
        UINT normal, UINT active, BOOL transparent, COLORREF transparentColour, int x, int y);
    BOOL SetBitmapThumb(
        UINT normal, UINT active, BOOL transparent, COLORREF transparentColour, int x, int y);

    int PosToPixel(int position) const { return model_.PosToPixel(position); }
    int PixelToPos(int pixel) const { return model_.PixelToPos(pixel); }
    bool IsDragging() const { return model_.Dragging(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Element
    {
        QImage normal;
        QImage active;
        bool set = false;
        bool requested = false; // a bitmap was asked for, whether or not it loaded
    };
    static bool LoadElement(Element& element, UINT normal, UINT active, BOOL transparent,
        COLORREF transparentColour, int x, int y);
    void UpdateGeometry();
    int EffectiveThumbWidth() const;
    void Post(UINT message);

    SliderModel model_;
    Element channel_;
    Element thumb_;
    bool enabled_ = true;
};
