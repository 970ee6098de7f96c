// Laying the manual out as an A4 book and printing it.
#include "resources/manual/ManualBook.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace manual {

namespace {

// The families scripts/install-deps installs (fonts-liberation), so the book looks the
// same on every build machine.
const QString kSans = QStringLiteral("Liberation Sans");
const QString kMono = QStringLiteral("Liberation Mono");
constexpr qreal kBodyPoints = 10.5;
const QColor kHeadingColour(0x1d, 0x3b, 0x66);
const QColor kQuietColour(0x55, 0x5b, 0x66);
const QColor kRuleColour(0xb4, 0xb9, 0xc2);
const QColor kTableHeadColour(0xe4, 0xe8, 0xee);

// The screenshots are taken at the screen's 96 pixels per inch.
constexpr qreal kScreenDpi = 96.0;

QFont Font(const QString& family, qreal points, bool bold = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(family == kMono ? QFont::Monospace : QFont::SansSerif);
    return font;
}

bool OnlyAnImage(const QTextBlock& block)
{
    bool image = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isImageFormat())
            image = true;
        else if (!fragment.text().trimmed().isEmpty())
            return false;
    }
    return image;
}

// Every picture a document names, in order, each name once.
QStringList ImageNames(const QTextDocument& document)
{
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                names.push_back(format.toImageFormat().name());
        }
    return names;
}

bool LoadImages(QTextDocument& document, const QDir& folder, QString* error)
{
    for (const QString& name : ImageNames(document)) {
        const QString path = folder.filePath(name);
        const QImage image(path);
        if (image.isNull()) {
            *error = QStringLiteral("cannot read the picture %1").arg(path);
            return false;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return true;
}

} // namespace

// Page parts in device pixels: the paper, the text area and the lines of the running head
// and of the page number.
struct ManualBook::Geometry
{
    QPaintDevice* device = nullptr;
    qreal dpi = 0;
    QRectF paper;
    QRectF text;
    qreal headBaseline = 0;
    qreal footBaseline = 0;

    // Millimetres in device pixels, for painting and for the page size.
    qreal Mm(qreal millimetres) const { return millimetres * dpi / 25.4; }
    // Millimetres in the units of text formats (margins, padding, borders, indents), which
    // the layout counts at the screen's resolution and scales to the device itself.
    static qreal FormatMm(qreal millimetres) { return millimetres * kScreenDpi / 25.4; }

    explicit Geometry(QPagedPaintDevice& paged)
        : device(&paged)
        , dpi(paged.logicalDpiY())
        , paper(0, 0, paged.width(), paged.height())
    {
        // Whole pixels: the layout keeps the page height in fixed point, and a fraction it
        // cannot hold would shift every page's cut a little against the painted one.
        text = QRectF(QPointF(std::round(Mm(22)), std::round(Mm(24))),
            QSizeF(std::floor(paper.width() - Mm(44)), std::floor(paper.height() - Mm(46))));
        headBaseline = Mm(16);
        footBaseline = paper.bottom() - Mm(12);
    }
};

ManualBook::ManualBook() = default;
ManualBook::~ManualBook() = default;

bool ManualBook::Load(const QString& markdownPath, QString* error)
{
    QFile file(markdownPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(markdownPath);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression chapter(QStringLiteral("^# "), QRegularExpression::MultilineOption);
    const qsizetype firstChapter = text.indexOf(chapter);
    if (firstChapter < 0) {
        *error = QStringLiteral("%1 has no chapter heading (\"# \")").arg(markdownPath);
        return false;
    }

    titlePage_ = std::make_unique<QTextDocument>();
    body_ = std::make_unique<QTextDocument>();
    titlePage_->setMarkdown(text.left(firstChapter), QTextDocument::MarkdownDialectGitHub);
    body_->setMarkdown(text.mid(firstChapter), QTextDocument::MarkdownDialectGitHub);

    // The Markdown reader drops a picture whose description is empty without a word.
    const QRegularExpression picture(QStringLiteral(R"(!\[([^\]]*)\]\(([^)\s]*)\))"));
    for (auto it = picture.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1).trimmed().isEmpty()) {
            *error = QStringLiteral("the picture %1 needs a description (\"![description](%1)\")")
                         .arg(match.captured(2));
            return false;
        }
    }

    const QDir folder = QFileInfo(markdownPath).absoluteDir();
    if (!LoadImages(*titlePage_, folder, error) || !LoadImages(*body_, folder, error))
        return false;

    QStringList titleLines;
    for (QTextBlock block = titlePage_->begin(); block.isValid() && titleLines.size() < 2;
         block = block.next())
        if (!block.text().trimmed().isEmpty() && !OnlyAnImage(block))
            titleLines.push_back(block.text().trimmed());
    title_ = titleLines.join(u' ');
    return true;
}

void ManualBook::Style(QTextDocument& document, const Geometry& geometry, bool titlePage) const
{
    document.documentLayout()->setPaintDevice(geometry.device);
    document.setDocumentMargin(0);
    document.setUseDesignMetrics(true);
    document.setDefaultFont(Font(kSans, kBodyPoints));
    document.setIndentWidth(Geometry::FormatMm(6));

    // Pictures at their screen size, shrunk to the text width and to most of a page.
    const qreal scale = kScreenDpi / geometry.dpi;
    const qreal widest = geometry.text.width() * scale;
    const qreal tallest = geometry.text.height() * (titlePage ? 0.55 : 0.8) * scale;

    struct Edit
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<QTextBlock, QTextBlockFormat>> blocks;
    int paragraph = 0;
    bool firstChapter = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        const int level = blockFormat.headingLevel();
        const bool inTable = QTextCursor(block).currentTable() != nullptr;
        QTextCharFormat textFormat;
        if (titlePage) {
            blockFormat.setAlignment(Qt::AlignHCenter);
            if (!block.text().trimmed().isEmpty() && !OnlyAnImage(block)) {
                const qreal points = paragraph == 0 ? 34 : paragraph == 1 ? 18 : 12;
                textFormat.setFont(Font(kSans, points, paragraph == 0));
                textFormat.setForeground(paragraph < 2 ? kHeadingColour : kQuietColour);
                blockFormat.setBottomMargin(Geometry::FormatMm(paragraph == 0 ? 4 : 8));
                ++paragraph;
            }
        } else if (level > 0) {
            const qreal points = level == 1 ? 20 : level == 2 ? 14 : 11.5;
            textFormat.setFont(Font(kSans, points, true));
            textFormat.setForeground(kHeadingColour);
            blockFormat.setTopMargin(Geometry::FormatMm(level == 1 ? 0 : level == 2 ? 5 : 3.5));
            blockFormat.setBottomMargin(Geometry::FormatMm(level == 1 ? 6 : 2));
            if (level == 1 && !firstChapter)
                blockFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            if (level == 1)
                firstChapter = false;
        } else if (OnlyAnImage(block)) {
            blockFormat.setAlignment(Qt::AlignHCenter);
            blockFormat.setTopMargin(Geometry::FormatMm(1.5));
            blockFormat.setBottomMargin(Geometry::FormatMm(3.5));
        } else if (inTable) {
            blockFormat.setTopMargin(0);
            blockFormat.setBottomMargin(0);
        } else {
            blockFormat.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
            blockFormat.setBottomMargin(Geometry::FormatMm(block.textList() ? 1 : 2.5));
        }
        blocks.emplace_back(block, blockFormat);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                const QImage picture
                    = document.resource(QTextDocument::ImageResource, QUrl(image.name()))
                          .value<QImage>();
                const qreal fit
                    = std::min({1.0, widest / picture.width(), tallest / picture.height()});
                image.setWidth(std::floor(picture.width() * fit));
                image.setHeight(std::floor(picture.height() * fit));
                // An icon in a table row sits on the text's middle, not on its baseline,
                // so the row is no taller than the icon.
                if (inTable)
                    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                format = image;
            } else if (format.fontFixedPitch()) {
                format.setFont(Font(kMono, kBodyPoints - 1));
            } else if (!textFormat.isValid()) {
                continue;
            }
            if (textFormat.isValid() && !format.isImageFormat()) {
                // The importer sizes headings by a relative step, which would win over the
                // point size.
                format.clearProperty(QTextFormat::FontSizeAdjustment);
                format.merge(textFormat);
            }
            edits.push_back({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto& [block, format] : blocks) {
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    for (const Edit& edit : edits) {
        cursor.setPosition(edit.from);
        cursor.setPosition(edit.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(edit.format);
    }
    cursor.endEditBlock();

    // Tables: ruled cells, a shaded bold head row, the full text width.
    std::vector<QTextFrame*> frames {document.rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames())
            frames.push_back(child);
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(1);
        format.setBorderBrush(kRuleColour);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(Geometry::FormatMm(0.9));
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(Geometry::FormatMm(1));
        format.setBottomMargin(Geometry::FormatMm(3.5));
        table->setFormat(format);
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextCharFormat middle = cell.format();
                middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                cell.setFormat(middle);
            }
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat head = cell.format();
            head.setBackground(kTableHeadColour);
            cell.setFormat(head);
            QTextCursor text = cell.firstCursorPosition();
            text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            text.mergeCharFormat(bold);
        }
    }
    // The page size comes last: from then on every edit would lay the document out again.
    if (titlePage)
        document.setTextWidth(geometry.text.width());
    else
        document.setPageSize(geometry.text.size());
}

int ManualBook::PageAt(qreal y) const
{
    return int(std::floor((y + 0.5) / bodyPageHeight_));
}

int ManualBook::BodyPageOf(const QTextBlock& block, bool lastLine) const
{
    // The bounding rectangle starts at the block's layout position; a line pushed to the
    // next page lies further down in it.
    const QTextLayout* layout = block.layout();
    qreal top = body_->documentLayout()->blockBoundingRect(block).top();
    if (layout && layout->lineCount() > 0)
        top += layout->lineAt(lastLine ? layout->lineCount() - 1 : 0).y();
    return PageAt(top);
}

void ManualBook::KeepTogether(QTextDocument& document) const
{
    // In reading order: a heading, or a paragraph that ends in a colon and so introduces
    // what follows, moves to the next page when what it introduces starts there; a table
    // that would be cut although it fits on a page moves to the next page whole, with its
    // introduction when one leads it. Each move only pushes later text down, so one pass
    // settles the layout.
    const auto breakBefore = [](QTextBlock block) {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    };
    const auto leadsIn = [](const QTextBlock& block) {
        return block.isValid()
            && (block.blockFormat().headingLevel() > 0 || block.text().trimmed().endsWith(u':'));
    };
    // Qt lays a new document out lazily, bit by bit; a change made before it has finished
    // leaves the blocks it has not reached yet without lines.
    document.documentLayout()->documentSize();
    QTextBlock chain; // the first of the introductions that lead up to the current item
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            const QRectF bounds = document.documentLayout()->frameBoundingRect(table);
            const bool cut = PageAt(bounds.top()) != PageAt(bounds.bottom() - 1);
            if (cut && bounds.height() <= bodyPageHeight_) {
                if (chain.isValid()) {
                    breakBefore(chain);
                } else {
                    QTextTableFormat format = table->format();
                    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    table->setFormat(format);
                }
            }
            chain = QTextBlock();
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!leadsIn(block)) {
            chain = QTextBlock();
            continue;
        }
        if (!chain.isValid())
            chain = block;
        auto next = it;
        ++next;
        if (next.atEnd())
            continue;
        const int nextPage = next.currentFrame()
            ? BodyPageOf(document.findBlock(next.currentFrame()->firstPosition()))
            : BodyPageOf(next.currentBlock());
        if (nextPage != BodyPageOf(block, true)) {
            breakBefore(chain);
            chain = QTextBlock();
        }
    }
}

void ManualBook::CollectContents()
{
    contents_.clear();
    for (QTextBlock block = body_->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            contents_.push_back({block.text().trimmed(), level, BodyPageOf(block)});
    }
}

namespace {

constexpr qreal kContentsLineSpacing = 1.55;

qreal ContentsLineHeight(const QPaintDevice* device)
{
    return QFontMetricsF(Font(kSans, 11, true), device).height() * kContentsLineSpacing;
}

} // namespace

std::vector<int> ManualBook::ContentsPageStarts(const Geometry& geometry) const
{
    // The first entry of each contents page, laid out as PaintContentsPage draws them.
    const qreal lineHeight = ContentsLineHeight(geometry.device);
    const qreal top = geometry.text.top()
        + QFontMetricsF(Font(kSans, 20, true), geometry.device).height() + geometry.Mm(8);
    std::vector<int> starts {0};
    qreal y = top;
    for (int index = 0; index < int(contents_.size()); ++index) {
        const bool opensPage = index == starts.back();
        const qreal gap
            = contents_[std::size_t(index)].level == 1 && !opensPage ? lineHeight * 0.25 : 0;
        if (!opensPage && y + gap + lineHeight > geometry.text.bottom()) {
            starts.push_back(index);
            y = top;
        } else {
            y += gap;
        }
        y += lineHeight;
    }
    return starts;
}

bool ManualBook::LayOut(QPagedPaintDevice& device, QString* error)
{
    if (!titlePage_ || !body_) {
        *error = QStringLiteral("no manual loaded");
        return false;
    }
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    const Geometry geometry(device);

    Style(*titlePage_, geometry, true);
    Style(*body_, geometry, false);
    bodyPageHeight_ = geometry.text.height();
    KeepTogether(*body_);
    const int bodyPages = body_->pageCount();
    // A block the layout left without lines would be missing from the book without a word.
    for (QTextBlock block = body_->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty() && (!block.layout() || block.layout()->lineCount() == 0)) {
            *error = QStringLiteral("the layout left out \"%1\"").arg(block.text().left(40));
            return false;
        }
    // The entries are known before their numbers, which depend on how many pages the
    // contents take.
    CollectContents();
    contentsStarts_ = ContentsPageStarts(geometry);
    firstBodyPage_ = 2 + int(contentsStarts_.size());
    for (Heading& heading : contents_)
        heading.page += firstBodyPage_;

    chapterOfPage_.assign(std::size_t(bodyPages), QString());
    for (const Heading& heading : contents_)
        if (heading.level == 1)
            std::fill(chapterOfPage_.begin() + (heading.page - firstBodyPage_),
                chapterOfPage_.end(), heading.title);
    return true;
}

bool ManualBook::Print(QPagedPaintDevice& device, QString* error)
{
    if (!LayOut(device, error))
        return false;
    const Geometry geometry(device);
    QPainter painter;
    if (!painter.begin(&device)) {
        *error = QStringLiteral("cannot start the PDF");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintTitlePage(painter, geometry);
    for (std::size_t page = 0; page < contentsStarts_.size(); ++page) {
        device.newPage();
        const int last
            = page + 1 < contentsStarts_.size() ? contentsStarts_[page + 1] : int(contents_.size());
        PaintContentsPage(painter, geometry, 2 + int(page), contentsStarts_[page], last);
    }
    for (int page = 0; page < int(chapterOfPage_.size()); ++page) {
        device.newPage();
        PaintBodyPage(painter, geometry, page);
    }
    if (!painter.end()) {
        *error = QStringLiteral("cannot finish the PDF");
        return false;
    }
    return true;
}

void ManualBook::PaintTitlePage(QPainter& painter, const Geometry& geometry)
{
    const qreal height = titlePage_->size().height();
    const qreal top = geometry.text.top() + std::max(0.0, (geometry.text.height() - height) / 3);
    painter.save();
    painter.translate(geometry.text.left(), top);
    titlePage_->drawContents(&painter);
    painter.restore();
}

void ManualBook::PaintContentsPage(
    QPainter& painter, const Geometry& geometry, int page, int first, int last)
{
    PaintFrame(painter, geometry, QString(), page);
    const QFont headingFont = Font(kSans, 20, true);
    painter.setFont(headingFont);
    painter.setPen(kHeadingColour);
    const qreal headingHeight = QFontMetricsF(headingFont, geometry.device).height();
    qreal y = geometry.text.top();
    if (first == 0)
        painter.drawText(QRectF(geometry.text.left(), y, geometry.text.width(), headingHeight),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Contents"));
    y += headingHeight + geometry.Mm(8);

    const qreal lineHeight = ContentsLineHeight(geometry.device);
    for (int index = first; index < last; ++index) {
        const Heading& heading = contents_[std::size_t(index)];
        const bool chapter = heading.level == 1;
        const QFont font = Font(kSans, chapter ? 11 : 10.5, chapter);
        const QFontMetricsF metrics(font, geometry.device);
        if (chapter && index != first)
            y += lineHeight * 0.25;
        const qreal left = geometry.text.left() + (chapter ? 0 : geometry.Mm(7));
        const QString number = QString::number(heading.page);
        const qreal numberWidth = metrics.horizontalAdvance(number);
        const qreal right = geometry.text.right();
        const QString title = metrics.elidedText(
            heading.title, Qt::ElideRight, right - left - numberWidth - geometry.Mm(10));
        const qreal titleWidth = metrics.horizontalAdvance(title);
        const qreal baseline = y + metrics.ascent();

        painter.setFont(font);
        painter.setPen(chapter ? kHeadingColour : Qt::black);
        painter.drawText(QPointF(left, baseline), title);
        painter.drawText(QPointF(right - numberWidth, baseline), number);
        // Dot leaders on a fixed grid, so the dots of all lines stand in columns.
        painter.setPen(kRuleColour);
        const qreal step = geometry.Mm(2);
        const qreal dotsFrom = left + titleWidth + geometry.Mm(2);
        const qreal dotsTo = right - numberWidth - geometry.Mm(2);
        for (qreal x = std::ceil(dotsFrom / step) * step; x < dotsTo; x += step)
            painter.drawText(QPointF(x, baseline), QStringLiteral("."));
        y += lineHeight;
    }
}

void ManualBook::PaintBodyPage(QPainter& painter, const Geometry& geometry, int bodyPage)
{
    PaintFrame(painter, geometry, chapterOfPage_[std::size_t(bodyPage)], firstBodyPage_ + bodyPage);
    // A picture that starts the next page begins exactly on this page's lower edge; one
    // device pixel less keeps a rasteriser's anti-aliasing from showing its first row here.
    const QRectF clip(0, bodyPage * bodyPageHeight_, geometry.text.width(), bodyPageHeight_ - 1);
    painter.save();
    painter.translate(geometry.text.left(), geometry.text.top() - clip.top());
    body_->drawContents(&painter, clip);
    painter.restore();
}

void ManualBook::PaintFrame(
    QPainter& painter, const Geometry& geometry, const QString& head, int page)
{
    painter.save();
    const QFont font = Font(kSans, 8.5);
    painter.setFont(font);
    painter.setPen(kQuietColour);
    const QFontMetricsF metrics(font, geometry.device);
    const qreal left = geometry.text.left();
    const qreal right = geometry.text.right();
    painter.drawText(QPointF(left, geometry.headBaseline), head);
    painter.drawText(
        QPointF(right - metrics.horizontalAdvance(title_), geometry.headBaseline), title_);
    painter.setPen(QPen(kRuleColour, geometry.Mm(0.2)));
    const qreal rule = geometry.headBaseline + geometry.Mm(2);
    painter.drawLine(QPointF(left, rule), QPointF(right, rule));
    painter.setPen(kQuietColour);
    const QString number = QString::number(page);
    painter.drawText(
        QPointF((left + right - metrics.horizontalAdvance(number)) / 2, geometry.footBaseline),
        number);
    painter.restore();
}

} // namespace manual
