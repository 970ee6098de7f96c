// The include rules: how includes are read and found, and every rule on a planted tree.
#include "IncludeRules.h"

#include <gtest/gtest.h>

namespace {

// Turns Check's violations into the lines Describe prints, keeping Check's order, so each case
// compares whole output: file paths in the map's sorted order, then cycles.
std::vector<std::string> Described(const layers::SourceTree& tree)
{
    std::vector<std::string> lines;
    for (const layers::Violation& violation : layers::Check(tree))
        lines.push_back(layers::Describe(violation));
    return lines;
}

TEST(IncludeRulesTest, ReadsQuotedIncludesOnly)
{
    // Only a line whose first non-blank is '#', then "include", then an opening quote holding a
    // non-empty name counts, so the commented include, the angle include, the #define and the
    // empty quotes are all dropped, while blanks around '#' and a trailing comment are tolerated.
    const auto includes = layers::QuotedIncludes("// #include \"not/this.h\"\n"
                                                 "#include \"a/One.h\"\n"
                                                 "#include <QWidget>\n"
                                                 "  #  include \"b/Two.h\" // why\n"
                                                 "#define INCLUDE \"c/Three.h\"\n"
                                                 "#include \"\"\n");
    // Line numbers count every line of the text from 1, skipped ones included.
    EXPECT_EQ(
        includes, (std::vector<std::pair<int, std::string>> {{2, "a/One.h"}, {4, "b/Two.h"}}));
}

TEST(IncludeRulesTest, FoldersAreTopFoldersOrTheLibrariesOfPlatformAndDriver)
{
    EXPECT_EQ(layers::FolderOf("controls/SkinButton.h"), "controls");
    // platform and driver keep their first sub-folder, because those sub-folders are separate
    // libraries; any other folder folds into its top folder, as resources/skin shows.
    EXPECT_EQ(layers::FolderOf("platform/imagekit/codecs/Codecs.h"), "platform/imagekit");
    EXPECT_EQ(layers::FolderOf("driver/src/image/ImageBuffer.h"), "driver/src");
    EXPECT_EQ(layers::FolderOf("resources/skin/SkinCatalog.h"), "resources");
}

// An include is found where the compiler finds it: beside the file first, then from the
// root, then on the driver's own include paths (first for the driver's files).
TEST(IncludeRulesTest, IncludesAreFoundWhereTheCompilerFindsThem)
{
    // Each case is a whole tree in memory, so finding an include needs no files on disk.
    struct Case
    {
        const char* name;
        layers::SourceTree tree;
        std::vector<std::string> expected;
    };
    // In the first case platform/ui/controls/Button.h is tried before the root, so the include
    // stays inside platform/ui. In the third, driver/src/picture/Engine.h wins over the root's
    // copy, so the driver never leaves driver/. In the fourth, "../picture/Engine.h" normalises to
    // picture/Engine.h, which no longer starts with "..", and is checked. In the last, includes
    // missing from the tree are skipped.
    const std::vector<Case> cases {
        {"a sibling shadows the root",
            {{"platform/ui/Window.cpp", "#include \"controls/Button.h\""},
                {"platform/ui/controls/Button.h", ""}, {"controls/Button.h", ""}},
            {}},
        {"a driver header reached from the program",
            {{"picture/Engine.cpp", "#include \"image/Buffer.h\""},
                {"driver/src/image/Buffer.h", ""}},
            {"picture/Engine.cpp:1: includes driver/src/image/Buffer.h (the program reaches "
             "cameras only through the camera manager)"}},
        {"the driver's own root before the source root",
            {{"driver/src/device/Camera.cpp", "#include \"picture/Engine.h\""},
                {"driver/src/picture/Engine.h", ""}, {"picture/Engine.h", ""}},
            {}},
        {"a path leaving the folder",
            {{"controls/Button.cpp", "#include \"../picture/Engine.h\""}, {"picture/Engine.h", ""}},
            {"controls/Button.cpp:1: includes picture/Engine.h (the controls know only the "
             "platform layer and the resources)"}},
        {"generated or outside headers are the compiler's to judge",
            {{"controls/Button.cpp", "#include \"ui_Button.h\"\n#include \"tests/Fake.h\""}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Described(c.tree), c.expected) << c.name;
}

// A panel header counts as a widget when anything it reaches, however deep, is Qt.
TEST(IncludeRulesTest, PanelsShareOnlyTheirQtFreeRules)
{
    // The one line expected whenever the browse header counts as a widget.
    const std::string widget = "imaging/Page.cpp:1: includes browse/Layout.h (a panel folder "
                               "reaches another's widgets only through the services app/ binds)";
    struct Case
    {
        const char* name;
        layers::SourceTree tree;
        std::vector<std::string> expected;
    };
    // <QWidget> counts as Qt through a 'Q' followed by a capital, and <QtGui/QPainter> through a
    // leading "Qt". In the loop case the visited set stops the walk between Layout.h and Cell.h
    // from running forever. The last case breaks no include rule, yet the edges browse to imaging
    // and imaging to browse still form a cycle, reported with its names sorted.
    const std::vector<Case> cases {
        {"rules with standard headers only",
            {{"imaging/Page.cpp", "#include \"browse/Layout.h\""},
                {"browse/Layout.h", "#include <vector>\n#include <queue>"}},
            {}},
        {"rules reaching the platform layer",
            {{"imaging/Page.cpp", "#include \"browse/Layout.h\""},
                {"browse/Layout.h", "#include \"platform/Format.h\""},
                {"platform/Format.h", "#include <string>"}},
            {}},
        {"a widget header",
            {{"imaging/Page.cpp", "#include \"browse/Layout.h\""},
                {"browse/Layout.h", "#include <QWidget>"}},
            {widget}},
        {"Qt two includes down, through a loop",
            {{"imaging/Page.cpp", "#include \"browse/Layout.h\""},
                {"browse/Layout.h", "#include \"browse/Cell.h\""},
                {"browse/Cell.h", "#include \"browse/Layout.h\"\n#include \"platform/Paint.h\""},
                {"platform/Paint.h", "#include <QtGui/QPainter>"}},
            {widget}},
        {"rules of each other are still a loop",
            {{"imaging/Page.cpp", "#include \"browse/Layout.h\""}, {"browse/Layout.h", ""},
                {"browse/Order.cpp", "#include \"imaging/Sort.h\""}, {"imaging/Sort.h", ""}},
            {"folders include each other: browse, imaging"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Described(c.tree), c.expected) << c.name;
}

// One planted wrong include per rule, beside allowed ones of every kind.
TEST(IncludeRulesTest, EveryPlantedWrongIncludeIsReported)
{
    // The fixture tree is read from disk below the source directory the build passes in.
    const layers::SourceTree tree
        = layers::ReadTree(std::filesystem::path(QM_TEST_SOURCE_DIR) / "tests/fixtures/layers");
    // The file count is asserted first, so a changed fixture stops the test before the longer
    // comparison.
    ASSERT_EQ(tree.size(), 19u);
    EXPECT_EQ(Described(tree),
        (std::vector<std::string> {
            "app/Main.cpp:2: includes driver/include/Ostrelin.h (the program reaches cameras "
            "only through the camera manager)",
            "camera/LiveView.h:4: includes browse/Strip.h (a panel folder reaches another's "
            "widgets only through the services app/ binds)",
            "controls/Button.h:3: includes picture/Engine.h (the controls know only the "
            "platform layer and the resources)",
            "driver/src/device/Camera.cpp:5: includes platform/ui/Types.h (the driver includes "
            "nothing outside driver/)",
            "picture/Engine.h:4: includes measuring/Ruler.h (the picture engine knows only the "
            "controls and the layers below them)",
            "platform/ui/Window.h:3: includes controls/Button.h (the platform layer knows "
            "nothing of the program)",
            "print/: folder has no place in the layers; give it one in the include rules",
            "services/PanelLinks.h:3: includes measuring/Ruler.h (the interfaces between the "
            "panels know no panel folder)",
            "folders include each other: controls, picture, platform/ui",
            "folders include each other: platform/imagekit, platform/ini",
        }));
}

} // namespace
