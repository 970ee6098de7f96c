// The counts export, read back as the spreadsheet program would read it.
#include "platform/measure/CountsExport.h"

#include "MeasureTestSupport.h"
#include "support/FileModes.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One parsed worksheet, where rows and types run in parallel: each Row element adds one inner
// vector to both, so rows[i][j] is the text and types[i][j] is the ss:Type of the same Data cell.
struct Sheet
{
    std::vector<std::vector<QString>> rows; // cell texts
    std::vector<std::vector<QString>> types; // ss:Type of each cell
    QString worksheetName;
};

// Parses the workbook with a strict XML reader; fails the test on any XML error.
Sheet ReadSheet(const QByteArray& xml)
{
    Sheet sheet;
    QXmlStreamReader reader(xml);
    // Data elements and the Name and Type attributes are matched by namespace URI rather than by
    // prefix, so cells written outside this namespace come back with an empty type and fail the
    // type checks.
    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // If the workbook held several Worksheet elements, the last one's name would be kept.
        if (reader.name() == QLatin1String("Worksheet"))
            sheet.worksheetName = reader.attributes().value(ns, QStringLiteral("Name")).toString();
        // Each Row start opens empty vectors, and the Data cells that follow it are appended to
        // that newest row.
        if (reader.name() == QLatin1String("Row")) {
            sheet.rows.emplace_back();
            sheet.types.emplace_back();
        }
        if (reader.name() == QLatin1String("Data")) {
            EXPECT_EQ(reader.namespaceUri(), ns);
            sheet.types.back().push_back(
                reader.attributes().value(ns, QStringLiteral("Type")).toString());
            // readElementText consumes the Data element and returns its text with entities
            // resolved, so the cell can be compared with the unescaped name the test passed in.
            sheet.rows.back().push_back(reader.readElementText());
        }
    }
    // atEnd() also turns true when parsing stops on an error, so the error is checked after the
    // loop instead of inside it.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return sheet;
}

} // namespace

TEST_F(MeasureFacadeTest, CountsExportReadsBackWithTheRightNumbersAndEscapedNames)
{
    CVlMeasure m(nullptr);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(25, &m));
    // The counts add up to 8, so each share is count / 8: class 3 with 4 marks gives 0.5, and the
    // two empty classes give 0.
    const int perClass[5] = {3, 0, 1, 4, 0};
    for (int c = 0; c < 5; ++c) {
        // Each class marks its own row of points at y = 10 + 20c, spaced 20 apart in x, so no two
        // marks land on the same spot.
        m.SetCompteursColor(static_cast<unsigned char>(c));
        for (int i = 0; i < perClass[c]; ++i)
            m.OnLButtonDown({10 + 20 * i, 10 + 20 * c});
    }
    // Each name probes one kind of input: XML specials, both quote kinds, non-ASCII text, a tab
    // followed by the control character 0x01, and an empty name.
    const std::vector<QString> names = {QStringLiteral("Live & <well>"),
        QStringLiteral("\"Dead\" 'ones'"), QStringLiteral("\u00B5-cells \u00E9"),
        QStringLiteral("tab\there") + QChar(0x01), QString()};
    m.SetCompteursName(names);

    const QString path = dataDir.path() + QStringLiteral("/Result.xls");
    ASSERT_EQ(m.ExportCompteursToExcel(path), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The raw bytes must hold the escaped form, while the parsed cells below must hold the
    // original text.
    EXPECT_TRUE(xml.contains("Live &amp; &lt;well&gt;"));
    EXPECT_TRUE(xml.contains("progid=\"Excel.Sheet\""));

    const Sheet sheet = ReadSheet(xml);
    EXPECT_EQ(sheet.worksheetName, QStringLiteral("Counts"));
    // There are seven rows: a header, one row for each of the five classes (including the classes
    // with no marks), and a Total row.
    ASSERT_EQ(sheet.rows.size(), 7u);
    EXPECT_EQ(sheet.rows[0],
        (std::vector<QString> {
            QStringLiteral("Class"), QStringLiteral("Count"), QStringLiteral("Share")}));
    // The 0x01 after the tab is dropped while the tab itself is kept, as the EscapeXml test below
    // requires.
    const std::vector<QString> expectedNames
        = {names[0], names[1], names[2], QStringLiteral("tab\there"), QString()};
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        const auto& row = sheet.rows[static_cast<std::size_t>(c + 1)];
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0], expectedNames[static_cast<std::size_t>(c)]);
        EXPECT_EQ(row[1].toInt(), perClass[c]);
        // The share is a fraction, not a percentage: class 0 with 3 marks reads back as 0.375.
        EXPECT_NEAR(row[2].toDouble(), perClass[c] / 8.0, 1e-6);
        EXPECT_EQ(sheet.types[static_cast<std::size_t>(c + 1)],
            (std::vector<QString> {
                QStringLiteral("String"), QStringLiteral("Number"), QStringLiteral("Number")}));
    }
    // The Total row writes the sum 8 and a share of exactly 1 as the plain texts "8" and "1".
    EXPECT_EQ(sheet.rows[6],
        (std::vector<QString> {QStringLiteral("Total"), QStringLiteral("8"), QStringLiteral("1")}));
}

TEST_F(MeasureFacadeTest, FailedExportReturnsZeroAndLeavesNoFile)
{
    CVlMeasure m(nullptr);
    // A path inside a folder that does not exist, an empty path and a path naming a folder all
    // return 0 rather than 1.
    EXPECT_EQ(m.ExportCompteursToExcel(dataDir.path() + QStringLiteral("/missing/Result.xls")), 0);
    EXPECT_EQ(m.ExportCompteursToExcel(QString()), 0);
    EXPECT_EQ(m.ExportCompteursToExcel(dataDir.path()), 0) << "a folder";
    // A failed export must not create the missing parent folder along the way.
    EXPECT_FALSE(QFile::exists(dataDir.path() + QStringLiteral("/missing")));

    const QString path = dataDir.path() + QStringLiteral("/Empty.xls");
    // With no marks at all the export still succeeds and keeps all seven rows.
    ASSERT_EQ(m.ExportCompteursToExcel(path), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Sheet sheet = ReadSheet(file.readAll());
    ASSERT_EQ(sheet.rows.size(), 7u);
    // The share total for zero marks is written as 0, not as the result of a division by zero.
    EXPECT_EQ(sheet.rows[6],
        (std::vector<QString> {QStringLiteral("Total"), QStringLiteral("0"), QStringLiteral("0")}));
}

TEST_F(MeasureFacadeTest, ExportIsAsPrivateAsTheUmaskOrTheFileItReplaces)
{
    CVlMeasure m(nullptr);
    const QString fresh = dataDir.path() + QStringLiteral("/New.xls");
    const QString replaced = dataDir.path() + QStringLiteral("/Private.xls");
    // The file to be replaced starts at 0600 and is created before any umask is changed.
    test_support::MakeFileWithMode(replaced.toStdString(), 0600);
    {
        // The umask of 077 applies only inside this block, so the second export runs under the
        // process's usual umask and must still keep the replaced file at 0600.
        test_support::ScopedUmask mask(077);
        ASSERT_EQ(m.ExportCompteursToExcel(fresh), 1);
    }
    ASSERT_EQ(m.ExportCompteursToExcel(replaced), 1);
    EXPECT_EQ(test_support::ModeOf(fresh.toStdString()), 0600u);
    EXPECT_EQ(test_support::ModeOf(replaced.toStdString()), 0600u);
}

TEST(CountsExport, EscapeDropsWhatXmlCannotHold)
{
    using measure::EscapeXml;
    // All five XML special characters become entities, including the apostrophe as &apos;.
    EXPECT_EQ(EscapeXml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Control bytes are removed while tab and newline are kept.
    EXPECT_EQ(EscapeXml("x\x01y\x1Fz\tq\n"), "xyz\tq\n");
    // Valid two-, three- and four-byte UTF-8 sequences pass through byte for byte.
    EXPECT_EQ(
        EscapeXml("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xAC"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xAC");
    // Each malformed sequence is dropped as a whole, and the ASCII around it survives, leaving
    // only "bad", the space and "!".
    EXPECT_EQ(EscapeXml("bad\xC3 \xFF\xC0\xAF\xED\xA0\x80!"), "bad !")
        << "truncated, invalid, overlong and surrogate sequences";
}
