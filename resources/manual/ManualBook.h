// The user manual as a printed book: its Markdown text laid out on A4 pages behind a title
// page and a table of contents, with running heads and page numbers, printed to PDF. Qt Gui
// only, because it runs at build time.
#pragma once

#include <QString>
#include <QTextDocument>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextBlock;

namespace manual {

class ManualBook
{
public:
    ManualBook();
    ~ManualBook();

    // Reads the Markdown text and every picture it names, relative to the text's folder.
    // What comes before the first chapter heading is the title page; its first paragraph is
    // the book's title, its second the subtitle. False, with `error` naming the file, when
    // the text or one of its pictures cannot be read.
    bool Load(const QString& markdownPath, QString* error);

    // Lays the book out on the device's pages (A4, set here): every chapter starts a page,
    // and a heading, an introduction ending in a colon or a table shorter than a page is
    // kept on the page of what follows it. False when the layout left text out.
    bool LayOut(QPagedPaintDevice& device, QString* error);
    // Lays the book out and prints it.
    bool Print(QPagedPaintDevice& device, QString* error);

    // The title page's first two paragraphs: the book's title.
    const QString& Title() const { return title_; }
    // The laid-out chapters, valid after LayOut: what the pages after the contents show,
    // each page BodyPageHeight() device pixels of the text one below the other.
    const QTextDocument& Body() const { return *body_; }
    qreal BodyPageHeight() const { return bodyPageHeight_; }

private:
    struct Geometry;
    // A chapter (level 1) or section (level 2) as the table of contents lists it.
    struct Heading
    {
        QString title;
        int level = 0;
        int page = 0; // printed page number: the title page is page 1
    };

    void Style(QTextDocument& document, const Geometry& geometry, bool titlePage) const;
    void KeepTogether(QTextDocument& document) const;
    int PageAt(qreal y) const;
    int BodyPageOf(const QTextBlock& block, bool lastLine = false) const;
    void CollectContents();
    std::vector<int> ContentsPageStarts(const Geometry& geometry) const;
    void PaintTitlePage(QPainter& painter, const Geometry& geometry);
    void PaintContentsPage(
        QPainter& painter, const Geometry& geometry, int page, int first, int last);
    void PaintBodyPage(QPainter& painter, const Geometry& geometry, int bodyPage);
    void PaintFrame(QPainter& painter, const Geometry& geometry, const QString& head, int page);

    std::unique_ptr<QTextDocument> titlePage_;
    std::unique_ptr<QTextDocument> body_;
    QString title_;
    std::vector<Heading> contents_; // the table of contents, numbered by LayOut
    std::vector<int> contentsStarts_; // the first entry of each contents page
    std::vector<QString> chapterOfPage_; // the running head of each body page
    int firstBodyPage_ = 0;
    qreal bodyPageHeight_ = 0;
};

} // namespace manual
