// The manual that Help opens, as the build leaves it beside the program: an A4 PDF whose
// table of contents names the page each chapter and section really starts on, read back
// the way a reader's viewer sees it (poppler's pdfinfo and pdftotext).
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString ManualPath()
{
    return GetAppDirectory() + LoadString(IDS_HELP_FILE);
}

// The tool's standard output, or a null string when it could not run or failed.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each page's lines as pdftotext lays them out, with blank lines dropped.
std::vector<QStringList> PageLines(const QString& pdf)
{
    const QString text = RunTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    std::vector<QStringList> pages;
    for (const QString& page : text.split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines.push_back(line.trimmed());
        pages.push_back(lines);
    }
    while (!pages.empty() && pages.back().isEmpty())
        pages.pop_back();
    return pages;
}

TEST(ManualFile, TheManualBesideTheProgramIsAnA4Pdf)
{
    QFile file(ManualPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(ManualPath());
    EXPECT_TRUE(file.read(5) == "%PDF-");

    const QString info = RunTool(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"),
            ManualPath()});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) could not read the manual";
    const QRegularExpressionMatch pages = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                                              .match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int count = pages.captured(1).toInt();
    EXPECT_GE(count, 20) << "a title page, the contents and the chapters";
    const QRegularExpression size(
        QStringLiteral("^Page\\s+\\d+ size:.*\\(A4\\)$"), QRegularExpression::MultilineOption);
    int a4 = 0;
    for (auto it = size.globalMatch(info); it.hasNext(); it.next())
        ++a4;
    EXPECT_EQ(a4, count);
}

TEST(ManualFile, EveryContentsEntryNamesThePageItsHeadingStartsOn)
{
    const std::vector<QStringList> pages = PageLines(ManualPath());
    ASSERT_GE(pages.size(), 3u) << "pdftotext (poppler-utils) could not read the manual";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Quillmoor")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("User Manual")));
    ASSERT_TRUE(pages[1].contains(QStringLiteral("Contents")));

    // Every page after the title page ends with its own number.
    for (std::size_t page = 1; page < pages.size(); ++page) {
        ASSERT_FALSE(pages[page].isEmpty()) << "page " << page + 1 << " is empty";
        EXPECT_EQ(pages[page].back(), QString::number(page + 1));
    }

    // "Title . . . . . 12": a title, dot leaders, the page number.
    const QRegularExpression entry(QStringLiteral("^(\\S.*?)\\s*(?:\\.\\s*){3,}(\\d+)$"));
    int entries = 0;
    for (std::size_t page = 1; page < pages.size(); ++page) {
        int onThisPage = 0;
        for (const QString& line : pages[page]) {
            const QRegularExpressionMatch match = entry.match(line);
            if (!match.hasMatch())
                continue;
            ++onThisPage;
            const QString title = match.captured(1);
            const int number = match.captured(2).toInt();
            SCOPED_TRACE(qPrintable(title));
            ASSERT_GT(number, int(page) + 1) << "an entry points into the contents";
            ASSERT_LE(number, int(pages.size()));
            const QStringList& target = pages[std::size_t(number - 1)];
            const qsizetype at = target.indexOf(title);
            EXPECT_GE(at, 0) << "page " << number << " does not show the heading";
            // The last two lines are the text's last line and the page number: a heading
            // there would stand apart from what it introduces.
            EXPECT_LT(at, target.size() - 2) << "the heading ends page " << number;
        }
        if (onThisPage == 0)
            break; // the chapters begin
        entries += onThisPage;
    }
    EXPECT_GE(entries, 9) << "one entry per chapter at least";
}

} // namespace
