// A page of the left tab view or a host pane whose panels are not there (yet): it paints
// its skin background and nothing else.
#pragma once

#include <QImage>
#include <QWidget>

class CSkinnedPage : public QWidget
{
public:
    // `skinFile` names a bitmap of the skin folder ("panel_bg.bmp").
    CSkinnedPage(const QString& skinFile, QWidget* parent);
    ~CSkinnedPage() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage background_;
};
