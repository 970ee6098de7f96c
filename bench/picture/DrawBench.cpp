// Painting the main view: a 20-megapixel picture at zoom 16 in a 1600 x 1000 view against
// a plain 1600 x 1000 blit of the same pixel format (the cost of what the view shows), and
// for comparison the whole picture handed to the painter, and the picture fitted at a
// small zoom. Wall time: the painter may scale on several threads.
#include "picture/ImageManager.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <filesystem>
#include <memory>
#include <random>

#include <unistd.h>

namespace {

constexpr int kWidth = 5472; // 20 megapixels
constexpr int kHeight = 3648;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

CxImage MakePicture(int width, int height)
{
    CxImage image;
    image.Create(width, height, 24);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int x = 0; x < 3 * width; ++x)
            row[x] = std::uint8_t((x + y + random() % 16) & 255);
    }
    return image;
}

// A manager holding the 20-megapixel picture, loaded from a BMP written once.
CImageManager& Manager()
{
    static std::unique_ptr<CImageManager> manager;
    if (!manager) {
        const std::string path = (std::filesystem::temp_directory_path()
            / ("draw_bench_" + std::to_string(::getpid()) + ".bmp"))
                                     .string();
        MakePicture(kWidth, kHeight).Save(path, ImageFormat::Bmp);
        manager.reset(CImageManager::NewInstance());
        manager->LoadImage(path.c_str(), 1);
        std::filesystem::remove(path);
    }
    return *manager;
}

// The view the engine paints: only its size and scroll position count.
class View : public QAbstractScrollArea
{
public:
    View()
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(kViewWidth, kViewHeight);
        show();
        QApplication::processEvents();
    }
    void ScrollForZoom(float zoom)
    {
        const int w = int(kWidth * zoom);
        const int h = int(kHeight * zoom);
        horizontalScrollBar()->setRange(0, std::max(0, w - kViewWidth));
        verticalScrollBar()->setRange(0, std::max(0, h - kViewHeight));
        horizontalScrollBar()->setValue(std::max(0, w - kViewWidth) / 2);
        verticalScrollBar()->setValue(std::max(0, h - kViewHeight) / 2);
    }
};

QImage Target()
{
    return QImage(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
}

void BM_DrawViewZoom16(benchmark::State& state)
{
    CImageManager& m = Manager();
    m.SetZoom(16.0f);
    View view;
    view.ScrollForZoom(16.0f);
    QImage target = Target();
    for (auto _ : state) {
        QPainter painter(&target);
        m.DrawView(&view, &painter);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_Blit1600x1000(benchmark::State& state)
{
    const CxImage picture = MakePicture(kViewWidth, kViewHeight);
    const QImage source = picture.GetQImageView();
    QImage target = Target();
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The whole picture given to the painter, stretched to zoom 16 and clipped by the device.
void BM_WholePictureZoom16(benchmark::State& state)
{
    CImageManager& m = Manager();
    QImage target = Target();
    auto access = m.LockDisplay();
    const CxImage& picture = *access.image;
    const int offsetX = (kWidth * 16 - kViewWidth) / 2;
    const int offsetY = (kHeight * 16 - kViewHeight) / 2;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.translate(-offsetX, -offsetY);
        picture.Draw(&painter, 0, 0, kWidth * 16, kHeight * 16);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The picture fitted into the view: every picture pixel row is sampled.
void BM_DrawViewFitted(benchmark::State& state)
{
    CImageManager& m = Manager();
    View view;
    const QRect client(0, 0, kViewWidth, kViewHeight);
    m.ZoomToFit(&client);
    view.ScrollForZoom(m.GetZoom());
    QImage target = Target();
    for (auto _ : state) {
        QPainter painter(&target);
        m.DrawView(&view, &painter);
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(BM_Blit1600x1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawViewZoom16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholePictureZoom16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawViewFitted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
