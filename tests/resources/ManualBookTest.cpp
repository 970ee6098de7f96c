// The manual's printer: what it refuses to print, and how it cuts a long text with pictures
// and tables into pages (no line on two pages, nothing left out, headings and short tables
// kept with what they introduce, chapters on a page of their own).
#include "resources/manual/ManualBook.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Writes the bytes as they are; the ASSERT inside this void helper returns only from the helper,
// not from the calling test.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A plain PNG of the given size; that size decides how much page height the picture takes in the
// layout.
void WritePicture(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 160));
    ASSERT_TRUE(picture.save(path, "PNG"));
}

TEST(ManualBook, LoadNamesWhatItCannotUse)
{
    // Each markdown body must fail to load, with an error that contains the given fragment.
    const struct
    {
        const char* text;
        const char* named; // part of the error
    } cases[] = {
        {"Title\n\n# One\n\nSee ![The dialog](missing.png).\n", "missing.png"},
        {"Title\n\n# One\n\n![](shot.png)\n", "needs a description"},
        {"Title\n\n# One\n\n![The dialog](broken.png)\n", "broken.png"},
        {"Only a title, no chapter\n", "no chapter heading"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // shot.png is a real picture, so its case can fail only on the empty description; broken.png
    // exists but is no image, so its case fails on reading it rather than on finding it.
    WritePicture(folder.filePath(QStringLiteral("shot.png")), 40, 20);
    WriteText(folder.filePath(QStringLiteral("broken.png")), "not a picture");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One manual.md is overwritten for every case, and the pictures sit beside it in the same
        // folder.
        const QString path = folder.filePath(QStringLiteral("manual.md"));
        WriteText(path, c.text);
        manual::ManualBook book;
        QString error;
        EXPECT_FALSE(book.Load(path, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << qPrintable(error);
    }

    manual::ManualBook book;
    QString error;
    // A missing markdown file must fail with its own name in the error.
    EXPECT_FALSE(book.Load(folder.filePath(QStringLiteral("absent.md")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("absent.md"))) << qPrintable(error);
}

// A book long enough to cut headings, pictures and tables at every height of a page, and
// that ends in a table followed by text and a last chapter.
QByteArray LongBook()
{
    QByteArray text = "Fixture\n\nUser Manual\n\n";
    const QByteArray paragraph = "The camera writes every file itself; each new file appears "
                                 "in the thumbnail strip as soon as it is written, and the "
                                 "frame-rate bar counts the pictures of a series.\n\n";
    // Sections are numbered n = chapter * 7 + section, from 8 to 42, and n picks each section's
    // contents; for example, n = 13 gets 4 paragraphs, the wide picture, and a table of 6 rows.
    for (int chapter = 1; chapter <= 5; ++chapter) {
        text += "# Chapter " + QByteArray::number(chapter) + "\n\n" + paragraph;
        for (int section = 1; section <= 7; ++section) {
            const int n = chapter * 7 + section;
            text += "## Section " + QByteArray::number(chapter) + "." + QByteArray::number(section)
                + "\n\n";
            for (int i = 0; i < n % 5 + 1; ++i)
                text += paragraph;
            if (n % 3 == 0)
                text += "![A tall panel](tall.png)\n\n";
            if (n % 4 == 1)
                text += "![A wide window](wide.png)\n\n";
            if (n % 3 == 1) {
                text += "The buttons:\n\n| Button | Name | What it does |\n|---|---|---|\n";
                for (int row = 0; row < n % 9 + 2; ++row)
                    text += "| ![Icon](icon.png) | Zoom In | Enlarges the live picture. |\n";
                text += "\n";
            }
            text += "- a point of a list\n- another point\n\n";
        }
    }
    // The closing "Files" chapter holds a table followed by text, and after it comes the level-1
    // heading "The end", so a chapter break right after a table is covered.
    text += "# Files\n\n| File | What it holds |\n|---|---|\n| `~/Pictures` | Captures. |\n\n"
            "The text after the last table.\n\n# The end\n\n"
        + paragraph;
    return text;
}

// The long book, laid out once for the suite: the layout is what the tests look at.
class ManualBookPages : public ::testing::Test
{
protected:
    // The folder holds the files the book refers to, so it is kept alive for as long as the book
    // is.
    struct Laid
    {
        QTemporaryDir folder;
        manual::ManualBook book;
    };

    // This runs once for the whole suite, and every test then reads the same laid-out body; SetUp
    // checks that a positive page height came out of it.
    static void SetUpTestSuite()
    {
        laid_ = std::make_unique<Laid>();
        QTemporaryDir& folder = laid_->folder;
        ASSERT_TRUE(folder.isValid());
        WritePicture(folder.filePath(QStringLiteral("tall.png")), 200, 420);
        WritePicture(folder.filePath(QStringLiteral("wide.png")), 900, 260);
        WritePicture(folder.filePath(QStringLiteral("icon.png")), 24, 24);
        const QString markdown = folder.filePath(QStringLiteral("manual.md"));
        WriteText(markdown, LongBook());
        QString error;
        ASSERT_TRUE(laid_->book.Load(markdown, &error)) << qPrintable(error);
        QPdfWriter writer(folder.filePath(QStringLiteral("manual.pdf")));
        // LayOut measures its pages on this writer, at 300 dpi.
        writer.setResolution(300);
        ASSERT_TRUE(laid_->book.LayOut(writer, &error)) << qPrintable(error);
    }
    static void TearDownTestSuite() { laid_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(laid_ && laid_->book.BodyPageHeight() > 0) << "the book was not laid out";
        height_ = laid_->book.BodyPageHeight();
    }

    const QTextDocument& Body() const { return laid_->book.Body(); }
    // The page a y of the text falls on.
    int PageAt(qreal y) const { return int(std::floor(y / height_)); }
    // A line's y in the document is its block's top in the layout plus the line's offset within
    // the block.
    qreal LineTop(const QTextBlock& block, int line) const
    {
        return Body().documentLayout()->blockBoundingRect(block).top()
            + block.layout()->lineAt(line).y();
    }
    // A hair inside the line, so a line that ends exactly on a cut counts as one page's.
    int FirstPage(const QTextBlock& block) const { return PageAt(LineTop(block, 0) + 0.01); }
    // Uses the bottom of the last line moved a hair up, so a block whose last line ends exactly on
    // a cut counts as the earlier page's.
    int LastPage(const QTextBlock& block) const
    {
        const int last = block.layout()->lineCount() - 1;
        return PageAt(LineTop(block, last) + block.layout()->lineAt(last).height() - 0.01);
    }

    static inline std::unique_ptr<Laid> laid_;
    qreal height_ = 0;
};

TEST_F(ManualBookPages, EveryLineIsLaidOutOnOnePage)
{
    int lines = 0;
    for (QTextBlock block = Body().begin(); block.isValid(); block = block.next()) {
        // An empty block has no text that a cut could split, so it is skipped.
        if (block.text().isEmpty())
            continue;
        SCOPED_TRACE(qPrintable(block.text().left(40)));
        ASSERT_GT(block.layout()->lineCount(), 0) << "left out of the book";
        for (int line = 0; line < block.layout()->lineCount(); ++line, ++lines) {
            const qreal top = LineTop(block, line);
            const qreal bottom = top + block.layout()->lineAt(line).height();
            // The line's top and bottom, each moved 0.01 inward, must fall on the same page;
            // otherwise the line straddles a cut.
            EXPECT_EQ(PageAt(top + 0.01), PageAt(bottom - 0.01)) << "line " << line;
        }
    }
    // These lower bounds stop the test from passing on a book too small to have any cuts worth
    // checking.
    EXPECT_GT(lines, 300);
    EXPECT_GT(Body().pageCount(), 10);
}

TEST_F(ManualBookPages, HeadingsAndShortTablesStayWithWhatTheyIntroduce)
{
    int headings = 0;
    int previousLastPage = -1;
    // Walks the root frame's top-level items in order, where tables appear as frames and
    // everything else as blocks.
    for (auto it = Body().rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            const QRectF bounds = Body().documentLayout()->frameBoundingRect(table);
            // Only a table shorter than a page has to fit on one page; a taller one cannot avoid a
            // cut.
            if (bounds.height() < height_) {
                EXPECT_EQ(PageAt(bounds.top() + 0.01), PageAt(bounds.bottom() - 0.01))
                    << "a table of " << table->rows() << " rows is cut";
            }
            // A table counts as the item before the next one, so a chapter heading that follows it
            // must begin on a later page.
            previousLastPage = PageAt(bounds.bottom() - 0.01);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid() || block.layout()->lineCount() == 0)
            continue;
        const int level = block.blockFormat().headingLevel();
        // previousLastPage stays -1 until the first laid-out item, so the first item is never held
        // to the rule for chapter openings.
        if (level == 1 && previousLastPage >= 0) {
            EXPECT_GT(FirstPage(block), previousLastPage)
                << qPrintable(block.text()) << " does not open a page";
        }
        auto next = it;
        ++next;
        if (level > 0 && !next.atEnd()) {
            ++headings;
            // When the next item is a table, the text being introduced is the table's first block.
            const QTextBlock introduced = next.currentFrame()
                ? Body().findBlock(next.currentFrame()->firstPosition())
                : next.currentBlock();
            // The heading's last line must share a page with the first line of what it introduces.
            EXPECT_EQ(LastPage(block), FirstPage(introduced))
                << qPrintable(block.text()) << " is left at the foot of a page";
        }
        previousLastPage = LastPage(block);
    }
    // Each of the 5 chapters has one level-1 heading and 7 section headings, giving 40; "Files"
    // and "The end" add 2 more.
    EXPECT_EQ(headings, 5 * 8 + 2);
}

} // namespace
