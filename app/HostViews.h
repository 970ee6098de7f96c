// The two panes that only host one panel each: the thumbnail row under the picture and the
// narrow tool column right of it. The hosted panel fills the pane.
#pragma once

#include <QPointer>
#include <QWidget>

class CDialogHostView : public QWidget
{
public:
    explicit CDialogHostView(QWidget* parent = nullptr);
    ~CDialogHostView() override;

    // The panel this pane carries (a child of the pane), sized to it at once.
    void SetHosted(QWidget* panel);
    QWidget* GetHosted() const { return hosted_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> hosted_;
};

// The thumbnail row: carries the thumbnail strip.
class CImageListView : public CDialogHostView
{
public:
    explicit CImageListView(QWidget* parent = nullptr);
    ~CImageListView() override;
};

// The tool column right of the picture: carries the browse tool bar, which only the Browse
// and Image tabs show.
class CImageToolView : public CDialogHostView
{
public:
    explicit CImageToolView(QWidget* parent = nullptr);
    ~CImageToolView() override;
};
