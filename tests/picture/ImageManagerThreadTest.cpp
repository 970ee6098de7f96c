// The picture lock and the atomic requests under load: panels' setters, a reader of the
// display picture, geometry on the UI side and the adjustment worker's re-render, all at
// once. Built into its own program so the thread-sanitizer build can run it alone.
#include "PictureTestSupport.h"
#include "picture/ImageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace picture_test;

TEST(ImageManagerThreadTest, SettersReaderAndReRenderRunTogether)
{
    TempFolder folder;
    const CxImage original = RandomColourPicture(64, 48);
    ASSERT_TRUE(CxImage(original).Save(folder.File("p.bmp"), ImageFormat::Bmp));
    CImageManager* m = CImageManager::NewInstance();
    m->SetRenderThreads(3);
    ASSERT_EQ(m->LoadImage(folder.File("p.bmp").c_str(), true), 1);

    std::atomic<bool> settersDone {false};
    std::atomic<bool> stop {false};
    std::atomic<int> renders {0};

    std::thread setters([&] {
        std::mt19937 random(7);
        // Until the worker has re-rendered often enough to overlap (bounded, should it
        // never get to run).
        for (int i = 0; i < 3000 || (renders < 50 && i < 2000000); ++i) {
            switch (random() % 6) {
            case 0:
                m->SetBrightness(int(random() % 101) - 50);
                break;
            case 1:
                m->SetContrast(int(random() % 81) - 40);
                break;
            case 2:
                m->SetGamma(50 + int(random() % 100));
                break;
            case 3:
                m->SetSaturation(int(random() % 181) - 90);
                break;
            case 4:
                m->SetSharpen(int(random() % 31));
                break;
            default:
                m->SetLevels(int(random() % 50), 200 + int(random() % 56));
            }
        }
        settersDone = true;
    });
    const auto pending = [m] {
        return m->IsSaturationPending() || m->IsBrightnessPending() || m->IsContrastPending()
            || m->IsGammaPending() || m->IsLevelsPending() || m->IsSharpenPending();
    };
    std::thread worker([&] {
        // The view's worker: the pending tests in their order, then a re-render.
        while (!stop) {
            if (pending()) {
                if (m->ApplyPendingAdjustments())
                    ++renders;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::thread reader([&] {
        std::uint64_t checksum = 0;
        while (!stop) {
            auto access = m->LockDisplay();
            ASSERT_NE(access.image, nullptr);
            const CxImage& p = *access.image;
            ASSERT_EQ(p.GetWidth() * p.GetHeight(), 64 * 48);
            for (int y = 0; y < p.GetHeight(); ++y)
                checksum += p.GetRow(y)[0];
        }
        EXPECT_GT(checksum, 0u);
    });

    // The UI side meanwhile: flips (an even number, so the source ends as it began) and
    // the levels preview.
    int flips = 0;
    for (int i = 0; i < 40 || !settersDone; ++i) {
        if (i % 10 == 0 && m->Flip())
            ++flips;
        else if (i % 10 == 5)
            m->ApplyLevels(10, 240);
        int w = 0, h = 0;
        m->GetImageSize(&w, &h);
        EXPECT_EQ(w * h, 64 * 48);
        std::this_thread::yield();
    }
    if (flips % 2 != 0)
        m->Flip();
    setters.join();
    // While the flips ran, every render could have gone stale however the threads were
    // scheduled; now a pending request is bound to be rendered.
    while (renders == 0 && pending())
        std::this_thread::yield();
    stop = true;
    worker.join();
    reader.join();
    EXPECT_GT(renders.load(), 0);

    // Afterwards the display is exactly the source with the last requests.
    const picture::AdjustmentSettings last {.brightness = 12,
        .contrast = -8,
        .gamma = 110,
        .saturation = 30,
        .sharpen = 7,
        .levelsLow = 4,
        .levelsHigh = 250};
    m->SetBrightness(last.brightness);
    m->SetContrast(last.contrast);
    m->SetGamma(last.gamma);
    m->SetSaturation(last.saturation);
    m->SetSharpen(last.sharpen);
    m->SetLevels(last.levelsLow, last.levelsHigh);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    {
        auto access = m->LockDisplay();
        EXPECT_TRUE(SamePixels(*access.image, ReferenceRender(original, last)));
    }
    CImageManager::DeleteInstance(m);
}

} // namespace

namespace {

// The multi-picture operations read and replace a manager's display picture while its
// adjustment worker re-renders it: each must take that manager's lock.
TEST(ImageManagerThreadTest, MultiPictureWorkRunsBesideTheReRender)
{
    TempFolder folder;
    ASSERT_TRUE(RandomColourPicture(64, 48).Save(folder.File("p.bmp"), ImageFormat::Bmp));
    CImageManager* shared = CImageManager::NewInstance();
    CImageManager* pane = CImageManager::NewInstance();
    shared->SetRenderThreads(2);
    ASSERT_EQ(shared->LoadImage(folder.File("p.bmp").c_str(), true), 1);

    std::atomic<bool> stop {false};
    std::thread worker([&] {
        for (int i = 0; !stop; ++i) {
            shared->SetBrightness(i % 40 - 20);
            shared->ApplyPendingAdjustments();
        }
    });
    FluoCombineParams dye;
    dye.colours.push_back({550, 550, 255, 128, 0});
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(pane->CopyChannelFrom(shared, std::uint8_t(i % 4)), 1);
        int width = 0, height = 0;
        pane->GetImageSize(&width, &height);
        ASSERT_EQ(width, 64);
        ASSERT_EQ(height, 48);
        if (i % 10 == 0) {
            EXPECT_TRUE(shared->ColorizeWithDye(&dye, shared, i % 20 == 0));
            EXPECT_EQ(shared->SumImages({shared, shared}, folder.File("sum.png")), 1);
        }
    }
    stop = true;
    worker.join();
    CImageManager::DeleteInstance(pane);
    CImageManager::DeleteInstance(shared);
}

} // namespace

namespace {

using Point = CImageManager::InterleavePoint;

// Default and Apply (and a new picture) against a re-render of the request before them,
// interleaved at the two moments the adjustment worker can come in: right after the source
// was replaced, and between a render taking its inputs and swapping its result in. Whatever
// the order, the picture shown is what the step left, with nothing pending.
TEST(ImageManagerThreadTest, ARenderOfAnOlderRequestNeverOvertakesDefaultApplyOrALoad)
{
    TempFolder folder;
    const CxImage original = RandomColourPicture(40, 30, 11);
    const CxImage other = RandomColourPicture(40, 30, 12);
    ASSERT_TRUE(CxImage(original).Save(folder.File("a.bmp"), ImageFormat::Bmp));
    ASSERT_TRUE(CxImage(other).Save(folder.File("b.bmp"), ImageFormat::Bmp));
    const picture::AdjustmentSettings brighter {.brightness = 50};

    struct Case
    {
        const char* what;
        Point point; // where the render comes in
        void (*step)(CImageManager&, const std::string& folder);
        const CxImage* shownAfter; // rendered with `brightnessAfter`
        int brightnessAfter;
    };
    const Case cases[] = {
        {"a render starting right after Default", Point::SourceReplaced,
            [](CImageManager& m, const std::string&) { m.RevertEdit(); }, &original, 0},
        {"a render starting right after Apply", Point::SourceReplaced,
            [](CImageManager& m, const std::string&) { m.CommitEdit(); }, &original, 50},
        {"a render starting right after a new picture is opened", Point::SourceReplaced,
            [](CImageManager& m, const std::string& f) {
                m.LoadImage((f + "/b.bmp").c_str(), true);
            },
            &other, 0},
        {"a render finishing after Default", Point::RenderInputsTaken,
            [](CImageManager& m, const std::string&) { m.RevertEdit(); }, &original, 0},
        {"a render finishing after Apply", Point::RenderInputsTaken,
            [](CImageManager& m, const std::string&) { m.CommitEdit(); }, &original, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageManager* m = CImageManager::NewInstance();
        ASSERT_EQ(m->LoadImage(folder.File("a.bmp").c_str(), true), 1);
        m->SetBrightness(brighter.brightness);
        ASSERT_EQ(m->ApplyPendingAdjustments(), 1);

        std::atomic<bool> armed {true};
        const std::string path = folder.path().string();
        if (c.point == Point::SourceReplaced) {
            // The step runs on this (the UI) thread; the worker renders in its gap.
            m->SetInterleaveHookForTest([&](Point p) {
                if (p == Point::SourceReplaced && armed.exchange(false))
                    std::thread([m] { m->ApplyPendingAdjustments(); }).join();
            });
            c.step(*m, path);
        } else {
            // The worker has taken its inputs; the UI thread's step runs before it swaps.
            m->SetInterleaveHookForTest([&](Point p) {
                if (p == Point::RenderInputsTaken && armed.exchange(false))
                    std::thread([&] { c.step(*m, path); }).join();
            });
            m->SetBrightness(brighter.brightness + 1); // a request the worker takes up
            std::thread([m] { m->ApplyPendingAdjustments(); }).join();
        }
        EXPECT_FALSE(armed.load()) << "the hook never ran";
        m->SetInterleaveHookForTest(nullptr);

        // The worker renders only what is pending; nothing may be, whatever is shown.
        EXPECT_FALSE(m->IsBrightnessPending());
        if (m->IsBrightnessPending())
            m->ApplyPendingAdjustments();
        {
            auto access = m->LockDisplay();
            ASSERT_NE(access.image, nullptr);
            picture::AdjustmentSettings after;
            after.brightness = c.brightnessAfter;
            EXPECT_TRUE(SamePixels(*access.image, ReferenceRender(*c.shownAfter, after)));
        }
        CImageManager::DeleteInstance(m);
    }
}

} // namespace
