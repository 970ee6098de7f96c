// A capture worker adding a thousand files to the thumbnail list while the UI thread pages
// through it and the thumbnail workers draw: the list is only ever touched on the UI
// thread, and every file arrives, in order. Run under ThreadSanitizer by scripts/test-tsan.
#include "BrowseFixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace browse_test {
namespace {

class ThumbnailListThread : public BrowseTest
{ };

TEST_F(ThumbnailListThread, WorkerAddsAThousandFilesWhileTheUiPages)
{
    // A few real pictures among the names, so the workers decode while the list grows.
    std::vector<std::string> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(Picture("real" + std::to_string(i) + ".png", 320, 240));
    CThumbnailListCtrl list;
    list.resize(700, 143);
    list.UpdatePageLength();
    list.show();
    list.LoadFolder(QString::fromStdString(folder_.string()), 0);
    ASSERT_EQ(list.GetCount(), 8);

    constexpr int kAdds = 1000;
    auto nameOf = [&](int i) {
        return i % 50 == 0 ? pictures[std::size_t(i / 50 % 8)]
                           : Path("cap" + std::to_string(i) + ".jpg");
    };
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (int i = 0; i < kAdds; ++i)
            list.AddOrReplaceFile(QString::fromStdString(nameOf(i)), 1);
        done = true;
    });

    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    while (!done || list.GetCount() < 8 + kAdds - kAdds / 50) {
        Pump();
        if (pages % 2)
            list.PagePrev();
        else
            list.PageNext();
        ++pages;
        ASSERT_LT(timer.elapsed(), 120000) << "the adds never all arrived";
    }
    worker.join();
    Pump();

    // Newest first; a real picture added again stays where it is.
    const std::vector<std::string>& files = list.Model().Files();
    ASSERT_EQ(int(files.size()), 8 + kAdds - kAdds / 50);
    EXPECT_EQ(files.front(), nameOf(kAdds - 1));
    int expected = kAdds - 1;
    for (std::size_t at = 0; at < files.size() - 8; ++at, --expected) {
        while (expected % 50 == 0)
            --expected;
        ASSERT_EQ(files[at], nameOf(expected)) << at;
    }
    EXPECT_GT(pages, 0);
    list.SetPageStart(0);
    EXPECT_TRUE(list.WaitForThumbnails(60000));
}

} // namespace
} // namespace browse_test
