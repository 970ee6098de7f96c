// Message boxes reach the installed sink with the string table's text.
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, SinkRecordsTheTextOfAStringIdAndScriptsTheAnswer)
{
    std::vector<std::pair<QString, UINT>> shown;
    // The sink stands in for the real dialog while it is in scope and answers IDNO to every box,
    // so the test can record each text and style without showing anything.
    ScopedMessageBoxSink sink([&](const QString& text, UINT type) {
        shown.emplace_back(text, type);
        return IDNO;
    });
    // The numeric overload takes its text from the string table, and the test expects id 61548 to
    // read "Video".
    EXPECT_EQ(AfxMessageBox(61548u, MB_YESNO | MB_ICONQUESTION), IDNO);
    // The text overload is called with no style here, so only the text of the second record is
    // checked.
    EXPECT_EQ(AfxMessageBox(QStringLiteral("No Camera!")), IDNO);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Video"));
    EXPECT_EQ(shown[0].second, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].first, QStringLiteral("No Camera!"));
}

TEST(MessageBox, SinksNestAndRestore)
{
    int outer = 0;
    int inner = 0;
    ScopedMessageBoxSink first([&](const QString&, UINT) {
        ++outer;
        return IDOK;
    });
    {
        // The inner sink answers while this block lasts; once it ends, the first sink answers
        // again, and each handler runs exactly once.
        ScopedMessageBoxSink second([&](const QString&, UINT) {
            ++inner;
            return IDCANCEL;
        });
        EXPECT_EQ(AfxMessageBox(QStringLiteral("x"), MB_OKCANCEL), IDCANCEL);
    }
    EXPECT_EQ(AfxMessageBox(QStringLiteral("y")), IDOK);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

} // namespace
