// The layers-and-measurements file and the calibration table file.
#include "platform/measure/MeasureFile.h"
#include "platform/files/RegularFile.h"
#include "platform/measure/Calibration.h"
#include "platform/measure/TextRecord.h"

#include "support/FileModes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace measure;

namespace {

// The note holds a percent sign, double quotes, a newline and non-ASCII text, and all of them must
// survive encoding into a single word; the "100%25" in the rejection cases below is this note's
// encoded form.
const std::string kNote = "100% \"big\"\nsecond line \u00E9";

// Three layers (Background with one line, "Cells & nuclei" with three units and a hidden third
// layer holding an arc), layer 1 current, five class names with one of them empty, two marks, and
// class 2 current.
MeasurementFile SampleFile()
{
    MeasurementFile file;
    file.calibration = {"40x objective", "\u00B5m", 0.1625};
    LayerSet& layers = file.document.layers;
    // Coordinates such as 1e-7 and 1.25 test that numbers come back exactly, not merely close.
    layers.AddUnit({UnitKind::Line, {{0.5, 1.25}, {1e-7, -3.0}}, {}});
    layers.NewLayer("Cells & nuclei");
    layers.AddUnit({UnitKind::Polygon, {{0, 0}, {10, 0}, {10, 10}, {0.1, 9.9}}, {}});
    layers.AddUnit({UnitKind::Annotation, {{5, 5}}, kNote});
    layers.AddUnit({UnitKind::Count, {{1, 2}, {3, 4}, {5, 6}}, {}});
    layers.NewLayer("Hidden one");
    layers.AddUnit({UnitKind::Arc, {{10, 0}, {7.07, 7.07}, {0, 10}}, {}});
    // Layer 1 has to be made current before layer 2 can be hidden, because the last NewLayer left
    // layer 2 current.
    layers.SetCurrent(1);
    layers.SetVisible(2, false);
    CounterSet& counters = file.document.counters;
    counters.SetNames({"Live", "Dead <stained>", "", "Class 4", "\u00B5-cells"});
    counters.AddMark({1, 1});
    counters.SetCurrentClass(4);
    // This mark goes to class 4 and sits at a y of 3e6, which tests large coordinates for marks.
    counters.AddMark({-2.5, 3e6});
    counters.SetCurrentClass(2);
    return file;
}

// Each test gets its own folder, named from the random seed and the test name; it is cleared on
// entry in case an earlier run left it behind, and removed again on exit.
struct Temp
{
    std::filesystem::path dir;
    Temp()
        : dir(std::filesystem::temp_directory_path()
            / ("qm-measure-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Temp() { std::filesystem::remove_all(dir); }
};

// Only the first match is replaced; if the pattern is missing, the test reports it, because the
// case would otherwise quietly check the unchanged good text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(MeasureFile, RoundTripKeepsEveryUnitExactly)
{
    Temp temp;
    const MeasurementFile original = SampleFile();
    const auto path = temp.dir / "layers.txt";
    ASSERT_TRUE(SaveMeasurements(path, original));
    const auto loaded = LoadMeasurements(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->calibration, original.calibration);
    ASSERT_EQ(loaded->document.layers.Count(), 3);
    for (int l = 0; l < 3; ++l) {
        const Layer& a = original.document.layers.At(l);
        const Layer& b = loaded->document.layers.At(l);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.visible, b.visible);
        ASSERT_EQ(a.units.size(), b.units.size());
        for (std::size_t u = 0; u < a.units.size(); ++u)
            EXPECT_EQ(a.units[u], b.units[u]) << "layer " << l << " unit " << u;
    }
    // The current layer index is saved and restored, not reset to Background.
    EXPECT_EQ(loaded->document.layers.CurrentIndex(), 1);
    EXPECT_EQ(loaded->document.counters, original.document.counters);
    EXPECT_EQ(*loaded, original);

    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // Exactly one entry in the folder means that saving leaves no temporary or backup file behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(MeasureFile, RejectsMalformedTruncatedAndOutOfRangeFiles)
{
    const std::string good = SerializeMeasurements(SampleFile());
    ASSERT_TRUE(ParseMeasurements(good));
    // From the patterns used here, "layers N C" gives the layer count and the current index,
    // "layer V N name" gives the visibility, the unit count and the name, a unit line gives its
    // kind, its point count, its encoded text ("%" when empty) and then the coordinates, and
    // "counters C N" gives the current class and the mark count. Each case breaks one of these
    // rules.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"other magic", Replace(good, "QuillmoorMeasurements 1", "QuillmoorMeasurement 1")},
        {"newer version", Replace(good, "QuillmoorMeasurements 1", "QuillmoorMeasurements 2")},
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"missing end", good.substr(0, good.find("end\n"))},
        {"trailing garbage", good + "more\n"},
        {"layer count above the truth", Replace(good, "layers 3 1", "layers 4 1")},
        {"layer count below the truth", Replace(good, "layers 3 1", "layers 2 1")},
        {"huge layer count", Replace(good, "layers 3 1", "layers 99999999999 1")},
        {"current layer out of range", Replace(good, "layers 3 1", "layers 3 3")},
        {"current layer hidden", Replace(good, "layers 3 1", "layers 3 2")},
        {"first layer not Background", Replace(good, "layer 1 1 Background", "layer 1 1 Back")},
        {"unit count lying", Replace(good, "layer 1 3 Cells", "layer 1 4 Cells")},
        {"huge unit count", Replace(good, "layer 1 3 Cells", "layer 1 100001 Cells")},
        {"unknown kind", Replace(good, "unit line", "unit lime")},
        {"point count not matching", Replace(good, "unit line 2", "unit line 3")},
        {"polygon of two points",
            Replace(good, "unit polygon 4 % 0 0 10 0 10 10 0.1 9.9", "unit polygon 2 % 0 0 10 0")},
        {"not a number", Replace(good, "unit polygon 4 % 0 0", "unit polygon 4 % 0 zero")},
        {"infinite coordinate", Replace(good, "unit polygon 4 % 0 0", "unit polygon 4 % 0 inf")},
        {"coordinate out of range",
            Replace(good, "unit polygon 4 % 0 0", "unit polygon 4 % 0 1e300")},
        {"text on a line", Replace(good, "unit line 2 %", "unit line 2 x")},
        {"empty annotation",
            Replace(good, "unit annotation 1 " + EncodeText(kNote) + " ", "unit annotation 1 % ")},
        {"bad escape", Replace(good, "100%25", "100%2")},
        {"bad escape digits", Replace(good, "100%25", "100%G5")},
        {"zero length per pixel", Replace(good, "0.1625", "0")},
        {"class out of range", Replace(good, "mark 4", "mark 5")},
        {"current class out of range", Replace(good, "counters 2 2", "counters 5 2")},
        {"mark count lying", Replace(good, "counters 2 2", "counters 2 3")},
        {"double space", Replace(good, "layers 3 1", "layers  3 1")},
        {"control byte", Replace(good, "Hidden%20one", "Hidden\x01one")},
        {"name over its bound", Replace(good, "Hidden%20one", std::string(50, 'h'))},
        {"oversized", good + std::string(kMaxMeasurementFile, '#')},
    };
    // Every case must be refused as a whole; a partial result does not count as success.
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(ParseMeasurements(text)) << what;
}

TEST(MeasureFile, MissingOrUnwritablePathsFail)
{
    Temp temp;
    EXPECT_FALSE(LoadMeasurements(temp.dir / "absent.txt"));
    // A path that names a folder fails to load in the same way as a missing file.
    EXPECT_FALSE(LoadMeasurements(temp.dir)) << "a folder is no file";
    EXPECT_FALSE(SaveMeasurements(temp.dir / "no" / "such" / "folder.txt", SampleFile()));

    // A failed save leaves the earlier file as it was.
    const auto path = temp.dir / "kept.txt";
    ASSERT_TRUE(SaveMeasurements(path, SampleFile()));
    // Leaving the folder only readable and searchable prevents new files from being created in it,
    // so the second save should fail.
    std::filesystem::permissions(
        temp.dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    MeasurementFile other;
    const bool saved = SaveMeasurements(path, other);
    // Full rights are restored before any assertion, so Temp can still remove the folder even if a
    // check fails.
    std::filesystem::permissions(temp.dir, std::filesystem::perms::owner_all);
    if (!saved) { // root may write anyway
        // The earlier contents must load back unchanged after the failed save.
        EXPECT_EQ(LoadMeasurements(path), SampleFile());
    }
}

TEST(MeasureFile, SavesTakeTheUmaskAndKeepAReplacedFilesPermissions)
{
    // A new file gets what the umask leaves of 0666; a file saved over keeps its own bits.
    const struct
    {
        const char* what;
        mode_t umask;
        int existing; // permission bits of the file saved over; -1 for none
        // The permission bits the saved file is expected to end up with.
        unsigned mode;
    } cases[] = {
        {"new, umask 077", 077, -1, 0600},
        {"private file saved over", 022, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Temp temp;
        const auto path = temp.dir / "m.txt";
        if (c.existing >= 0)
            test_support::MakeFileWithMode(path, unsigned(c.existing));
        test_support::ScopedUmask mask(c.umask);
        ASSERT_TRUE(SaveMeasurements(path, SampleFile()));
        // In the second case a umask of 022 would give a new file 0644, so a result of 0600 shows
        // that the replaced file's bits were kept.
        EXPECT_EQ(test_support::ModeOf(path), c.mode);
        // The saved file must also load back equal to the sample.
        EXPECT_EQ(LoadMeasurements(path), SampleFile());
    }
}

TEST(TextRecord, WordsRoundTripAndStayWhole)
{
    for (const std::string& text : {std::string(""), std::string("plain"), std::string("a b\nc%d"),
             std::string("\u00B5m \x7F\x01"), std::string(1, '\0')}) {
        const std::string word = EncodeText(text);
        // Encoded words never contain a space, newline or carriage return, which keeps each one a
        // single field on a line.
        EXPECT_EQ(word.find_first_of(" \n\r"), std::string::npos);
        // The round trip covers an empty string, a lone NUL byte and the control bytes 0x7F and
        // 0x01.
        EXPECT_EQ(DecodeText(word, 100), text);
    }
    // The limit counts the decoded length inclusively: a length of 3 passes a limit of 3, and a
    // length of 4 fails it.
    EXPECT_FALSE(DecodeText("abcd", 3));
    EXPECT_EQ(DecodeText("abc", 3), "abc");
    for (const double v : {0.0, -0.0, 0.1, 1e-9, 123456.789, -1e7})
        EXPECT_EQ(DecodeNumber(EncodeNumber(v), -1e7, 1e7), v);
    EXPECT_FALSE(DecodeNumber("1.5x", -10, 10));
    EXPECT_FALSE(DecodeNumber("nan", -10, 10));
    // A leading plus sign is refused, as are trailing characters and "nan".
    EXPECT_FALSE(DecodeInteger("+1", 0, 10));
}

TEST(CalibrationTable, KeepsOneCurrentAndRoundTrips)
{
    CalibrationTable table;
    // An empty table reports the pixel calibration as current.
    EXPECT_EQ(table.Current(), PixelCalibration());
    ASSERT_TRUE(table.Add({"10x", "\u00B5m", 0.65}));
    ASSERT_TRUE(table.Add({"40x", "\u00B5m", 0.1625}));
    // Each successful Add makes the added entry current.
    EXPECT_EQ(table.Current().name, "40x");
    // Adding a name that already exists replaces that entry in place, so the count stays at 2 and
    // the current index moves to 0.
    ASSERT_TRUE(table.Add({"10x", "\u00B5m", 0.66})) << "same name replaces";
    EXPECT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.CurrentIndex(), 0);
    // A zero per-pixel value and an empty name are both refused.
    EXPECT_FALSE(table.Add({"bad", "mm", 0.0}));
    EXPECT_FALSE(table.Add({"", "mm", 1.0}));
    EXPECT_FALSE(table.SetCurrent(2));

    const auto read = CalibrationTable::Read(table.Serialize());
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.table, table);

    // Removing the current entry leaves no current entry at all, which is shown by the index -1.
    ASSERT_TRUE(table.Remove(0));
    EXPECT_EQ(table.CurrentIndex(), -1) << "removing the current one goes back to pixels";
    EXPECT_EQ(table.Current(), PixelCalibration());
}

// A damaged table file gives every entry that can still be read, with the current one
// found by its place in the file, and says that it was damaged.
TEST(CalibrationTable, ADamagedFileKeepsWhatCanBeRead)
{
    const std::string header = "QuillmoorCalibrations 1\n";
    const std::string a = "calibration 10x %C2%B5m 0.65\n";
    const std::string b = "calibration 20x %C2%B5m 0.325\n";
    const std::string c = "calibration 40x %C2%B5m 0.1625\n";
    // The header is followed by "current I N": the index of the current entry among the entries as
    // placed in the file, then the entry count.
    const std::string whole = header + "current 2 3\n" + a + b + c;
    const struct
    {
        std::string what;
        std::string text;
        std::vector<std::string> kept;
        std::string current; // "" for pixels
        bool damaged;
    } cases[] = {
        {"whole", whole, {"10x", "20x", "40x"}, "40x", false},
        {"a stray line", header + "current 2 3\n" + a + "#%&garbage\n" + b + c,
            {"10x", "20x", "40x"}, "40x", true},
        {"a blank line", header + "current 2 3\n" + a + b + "\n" + c, {"10x", "20x", "40x"}, "40x",
            true},
        {"a broken entry keeps its place",
            header + "current 2 3\n" + a + "calibration 20x %C2%B5m nan\n" + c, {"10x", "40x"},
            "40x", true},
        {"the current entry broken", header + "current 1 3\n" + a + "calibration 20x\n" + c,
            {"10x", "40x"}, "", true},
        {"cut inside the last number", whole.substr(0, whole.size() - 3), {"10x", "20x"}, "", true},
        {"cut after a whole entry", whole.substr(0, whole.size() - c.size()), {"10x", "20x"}, "",
            true},
        {"cut before the entries", header + "curr", {}, "", true},
        {"an entry of a name read before",
            header + "current 1 3\n" + a + b + "calibration 10x mm 2\n", {"10x", "20x"}, "20x",
            true},
        {"no header", "current 0 1\n" + a, {"10x"}, "10x", true},
        {"a current out of range", header + "current 3 3\n" + a + b + c, {"10x", "20x", "40x"}, "",
            true},
        {"a later format", "QuillmoorCalibrations 2\ncurrent 0 1\n" + a, {}, "", true},
        {"empty", "", {}, "", true},
        {"no table at all",
            std::string("\x7f"
                        "ELF\x02\x01\x01\n\0\0",
                10),
            {}, "", true},
    };
    // "A broken entry keeps its place" still selects 40x through index 2, which shows the index
    // refers to positions in the file, not in the kept list. Cutting three bytes leaves "0.16"
    // with no line end, and that entry is dropped. When the current entry is lost, the table falls
    // back to pixels.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const CalibrationTable::ReadResult read = CalibrationTable::Read(k.text);
        std::vector<std::string> names;
        for (const Calibration& entry : read.table.Entries())
            names.push_back(entry.name);
        EXPECT_EQ(names, k.kept);
        EXPECT_EQ(read.table.CurrentIndex() < 0 ? "" : read.table.Current().name, k.current);
        EXPECT_EQ(read.damaged, k.damaged);
        // What was kept is a whole table of its own.
        const auto again = CalibrationTable::Read(read.table.Serialize());
        EXPECT_FALSE(again.damaged);
        EXPECT_EQ(again.table, read.table);
    }
}

TEST(CalibrationTable, AdoptingNeverChangesAStoredEntry)
{
    CalibrationTable table;
    ASSERT_TRUE(table.Add({"20x", "\u00B5m", 0.5}));
    ASSERT_TRUE(table.Add({"40x", "\u00B5m", 0.25}));
    // longName is one byte short of kMaxCalibrationName, and longUtf8 is also one byte short, made
    // of kMaxCalibrationName - 5 ASCII bytes and two 2-byte characters.
    const std::string longName(kMaxCalibrationName - 1, 'n');
    const std::string longUtf8 = std::string(kMaxCalibrationName - 5, 'u') + "\u00B5\u00B5";
    ASSERT_TRUE(table.Add({longName, "mm", 1.0}));
    ASSERT_TRUE(table.Add({longUtf8, "mm", 1.0}));
    const struct
    {
        Calibration adopted;
        std::string currentName;
    } cases[] = {
        {{"20x", "\u00B5m", 0.5}, "20x"}, // equal: selected, nothing added
        {{"20x", "\u00B5m", 0.6}, "20x (2)"}, // differs: a copy beside the original
        {{"20x", "\u00B5m", 0.6}, "20x (2)"}, // the copy is equal now
        {{"20x", "nm", 0.5}, "20x (3)"}, // another unit is another calibration
        {{"new", "mm", 2.0}, "new"},
        {{longName, "mm", 3.0}, std::string(kMaxCalibrationName - 4, 'n') + " (2)"},
        {{longUtf8, "mm", 3.0}, std::string(kMaxCalibrationName - 5, 'u') + " (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentName);
        const std::size_t before = table.Entries().size();
        ASSERT_TRUE(table.Adopt(c.adopted));
        EXPECT_EQ(table.Current().name, c.currentName);
        EXPECT_EQ(table.Current().perPixel, c.adopted.perPixel);
        EXPECT_TRUE(IsValidCalibration(table.Current()));
        // Each Adopt adds at most one entry.
        EXPECT_LE(table.Entries().size(), before + 1);
        // The first entry keeps its original values through every adoption.
        EXPECT_EQ(table.Entries()[0], (Calibration {"20x", "\u00B5m", 0.5}));
    }
    EXPECT_FALSE(table.Adopt({"bad", "mm", 0.0}));

    CalibrationTable full;
    for (std::size_t i = 0; i < kMaxCalibrations; ++i)
        ASSERT_TRUE(full.Add({"c" + std::to_string(i), "mm", 1.0}));
    // In a full table an equal entry can still be selected, but a differing one cannot be added,
    // and the current entry stays where it was.
    EXPECT_TRUE(full.Adopt({"c0", "mm", 1.0})) << "selecting needs no room";
    EXPECT_FALSE(full.Adopt({"c0", "mm", 2.0}));
    EXPECT_EQ(full.CurrentIndex(), 0);
}

TEST(MeasureFile, CorpusFixturesReadAsTheirNamesSay)
{
    // QM_MEASURE_FIXTURES supplies the folder of fixture files.
    const std::filesystem::path dir = QM_MEASURE_FIXTURES;
    const auto sample = LoadMeasurements(dir / "layers-sample.txt");
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->document.layers.Count(), 3);
    EXPECT_EQ(sample->document.layers.TotalUnits(), 7u);
    EXPECT_EQ(sample->document.counters.Marks().size(), 2u);
    EXPECT_TRUE(LoadMeasurements(dir / "layers-empty.txt"));
    EXPECT_FALSE(LoadMeasurements(dir / "layers-truncated.txt"));
    EXPECT_FALSE(LoadMeasurements(dir / "layers-lying-count.txt"));
    // The calibration fixture is read with ReadSmallFile and a bound of 4096, and its contents
    // must parse as an undamaged table.
    const auto table = files::ReadSmallFile(dir / "calibrations.txt", 4096);
    ASSERT_TRUE(table);
    EXPECT_FALSE(CalibrationTable::Read(*table).damaged);
}
