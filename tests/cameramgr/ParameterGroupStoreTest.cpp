// Parameter groups kept between runs: the file round trip, what a restore accepts from
// a damaged file, and groups surviving a new manager through the Vlx facade.
#include "platform/cameramgr/ParameterGroupStore.h"
#include "platform/cameramgr/CameraProfile.h"
#include "platform/cameramgr/VlxCamera.h"

#include "CameraTestSupport.h"
#include "support/FifoTrap.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Each test gets its own temporary folder, so the group file starts absent and nothing carries
// over between tests.
class ParameterGroupFile : public ::testing::Test
{
protected:
    // The file is only named here; no test creates it until it writes groups or text there itself.
    std::filesystem::path File() const
    {
        return std::filesystem::path(dir.path().toStdString()) / "camera-groups.ini";
    }

    // Reads the whole file as raw bytes so that tests can compare it byte for byte, including NUL
    // and non-UTF-8 bytes.
    static std::string ReadFileBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    QTemporaryDir dir;
};

// Builds a group that has only a name and an id and default settings, which is enough for tests
// that check only names, ids or counts.
ParameterGroup Group(std::string name, std::uint8_t id)
{
    ParameterGroup group;
    group.name = std::move(name);
    group.id = id;
    return group;
}

TEST_F(ParameterGroupFile, NamesAndSettingsComeBackExactlyPerCamera)
{
    // The names mix characters an INI file treats specially (=, ;, brackets, #, quotes, backslash,
    // line breaks, leading and trailing spaces), an embedded NUL kept by giving the length, and
    // bytes that are not UTF-8; each must come back unchanged.
    const std::vector<std::string> names {"plain", "a=b;c, d", "[Camera-x]", "line\nbreak",
        "\xC3\xBC\xE2\x82\xAC", "  spaced  ", "back\\slash/slash", "\"quoted\"", "#hash",
        std::string("nul\0inside", 10), "\xFF\xFE not UTF-8"};
    std::vector<ParameterGroup> groups;
    for (std::size_t i = 0; i < names.size(); ++i) {
        ParameterGroup group = Group(names[i], std::uint8_t(i + 1));
        // Each group's exposure differs by its index, so a load that mixed up or reordered groups
        // would fail on this field.
        group.settings.cur.exposureUs = 123456 + int(i);
        group.settings.cur.contrast = -17;
        group.settings.cur.frameSpeed = 1;
        group.settings.previewResolution = 2;
        group.settings.levelsLow[3] = 40;
        group.settings.levelsAuto[1] = 1;
        group.settings.dye = {1, 3, 4, 488, 520, 10, 200, 30};
        group.settings.blackBalance[2] = -12;
        groups.push_back(group);
    }
    const ParameterGroupStore store(File());
    ASSERT_TRUE(store.Save("SIM#COLOUR#1", groups));
    // A second camera in the same file shows that each camera id keeps its own section.
    ASSERT_TRUE(store.Save("SIM#MONO#2", {Group("other", 9)}));

    const std::vector<ParameterGroup> loaded = store.Load("SIM#COLOUR#1");
    ASSERT_EQ(loaded.size(), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        const CameraSettings& got = loaded[i].settings;
        EXPECT_EQ(loaded[i].name, names[i]);
        EXPECT_EQ(loaded[i].id, i + 1);
        EXPECT_EQ(got.cur.exposureUs, 123456 + int(i));
        EXPECT_EQ(got.cur.contrast, -17);
        EXPECT_EQ(got.cur.frameSpeed, 1);
        EXPECT_EQ(got.previewResolution, 2);
        EXPECT_EQ(got.levelsLow[3], 40);
        EXPECT_EQ(got.levelsAuto[1], 1);
        EXPECT_EQ(got.dye, groups[i].settings.dye);
        EXPECT_EQ(got.blackBalance[2], -12);
    }
    ASSERT_EQ(store.Load("SIM#MONO#2").size(), 1u);
    // An id that differs only in its last part has no groups, so lookup matches the whole id.
    EXPECT_TRUE(store.Load("SIM#MONO#3").empty());

    // Deleting every group of one camera leaves the other's alone.
    ASSERT_TRUE(store.Save("SIM#COLOUR#1", {}));
    EXPECT_TRUE(store.Load("SIM#COLOUR#1").empty());
    EXPECT_EQ(store.Load("SIM#MONO#2").size(), 1u);
}

TEST_F(ParameterGroupFile, DamagedOrMissingFilesGiveNoGroups)
{
    // With no path, the store keeps nothing: the save still reports success, but the load finds no
    // groups.
    EXPECT_TRUE(ParameterGroupStore(File()).Load("SIM#COLOUR#1").empty()); // no file yet
    EXPECT_TRUE(ParameterGroupStore().Save("SIM#COLOUR#1", {Group("kept nowhere", 1)}));
    EXPECT_TRUE(ParameterGroupStore().Load("SIM#COLOUR#1").empty());

    // Replaces the file with exactly the given bytes and loads the colour camera's groups from it
    // through a new store.
    const auto write = [&](const std::string& text) {
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;
        return ParameterGroupStore(File()).Load("SIM#COLOUR#1");
    };
    // QSettings writes '%' in a section name as %25.
    const std::string section = "[Camera-SIM%2523COLOUR%25231]\n";
    const std::string first = "groups\\1\\name=first\ngroups\\1\\id=1\n";
    // Garbage bytes ahead of the section make the file unreadable as a whole, so even the
    // well-formed group after them is not returned.
    EXPECT_TRUE(
        write(std::string("\x00\x01\xFF [[[ =\n", 11) + section + "groups\\size=1\n" + first)
            .empty());

    // An absurd count reads no more entries than any camera could hold; numbers wider than
    // their field are held to it.
    const std::vector<ParameterGroup> loaded = write(section + "groups\\size=100000000\n" + first
        + "groups\\1\\exposureUs=99999999999\ngroups\\1\\showChannel=-4\n");
    ASSERT_EQ(loaded.size(), std::size_t(ParameterGroupStore::kMaxStoredGroups));
    EXPECT_EQ(loaded[0].name, "first");
    EXPECT_EQ(loaded[0].settings.cur.exposureUs, INT32_MAX);
    EXPECT_EQ(loaded[0].settings.showChannel, 0);
    // Only group 1 has keys, so the entries after it are filled with default groups that have
    // empty names.
    EXPECT_TRUE(loaded[1].name.empty());

    // A folder in the file's place is not moved aside, and nothing is saved.
    std::filesystem::remove(File());
    // A directory where the file belongs cannot be replaced by a save; the store reports NotSaved
    // for that path instead and leaves the directory empty.
    std::filesystem::create_directory(File());
    ParameterGroupStore folder(File());
    EXPECT_FALSE(folder.Save("SIM#X#1", {Group("a", 1)}));
    EXPECT_EQ(folder.TakeNotices(),
        (std::vector<GroupFileNotice> {{GroupFileNotice::Kind::NotSaved, File()}}));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    EXPECT_TRUE(std::filesystem::is_empty(File()));
}

// Groups beside settings that every user may write are no groups of the user's: none is read
// from there, none is written there, and the save is told as not saved.
TEST_F(ParameterGroupFile, AFolderEveryUserMayWriteHoldsNoGroupsAndTakesNone)
{
    ASSERT_TRUE(ParameterGroupStore(File()).Save("SIM#COLOUR#1", {Group("planted", 1)}));
    const std::string planted = ReadFileBytes(File());
    // Opens the group file's folder to every user; from then on the store neither reads the group
    // already planted there nor writes a new one.
    std::filesystem::permissions(dir.path().toStdString(), std::filesystem::perms::all);

    ParameterGroupStore store(File());
    EXPECT_TRUE(store.Load("SIM#COLOUR#1").empty());
    EXPECT_FALSE(store.Save("SIM#COLOUR#1", {Group("mine", 2)}));
    EXPECT_EQ(store.TakeNotices(),
        (std::vector<GroupFileNotice> {{GroupFileNotice::Kind::NotSaved, File()}}));
    EXPECT_EQ(ReadFileBytes(File()), planted);
    // The folder holds only the planted file, so the failed save left no temporary or backup file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);
}

// A damaged file, or a pipe in its place, is told once however often it is read, is left
// as it is until groups are saved, and is then kept aside instead of being written over.
TEST_F(ParameterGroupFile, ADamagedFileIsToldOnceAndKeptAsideBeforeTheFirstSave)
{
    const std::string section = "[Camera-SIM%2523COLOUR%25231]\n";
    const std::string kept = "groups\\size=1\ngroups\\1\\name=kept\ngroups\\1\\id=3\n";
    const struct
    {
        const char* what;
        // An empty text stands for a pipe at the file's place rather than an empty file.
        std::string text; // empty: a pipe
        std::vector<std::string> read;
    } cases[] = {
        {"binary",
            std::string("\x7f"
                        "ELF\x02\x01\x01\0\0\0\0",
                12),
            {}},
        {"a stray line", section + "oops, no key\n" + kept, {"kept"}},
        {"a header cut short", "[Camera-SIM%2523COLO\n" + kept, {}},
        {"a pipe", "", {}},
    };
    // This is the path where the store keeps a damaged file before its first save writes a new
    // one.
    const std::filesystem::path aside = File().string() + ".bak";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(File());
        std::filesystem::remove(aside);
        // The trap is made only in the pipe case; its destructor removes it at the end of that
        // iteration.
        std::optional<test_support::FifoTrap> pipe;
        if (c.text.empty())
            pipe.emplace(File());
        else
            std::ofstream(File(), std::ios::binary) << c.text;

        ParameterGroupStore store(File());
        std::vector<std::string> names;
        for (const ParameterGroup& group : store.Load("SIM#COLOUR#1"))
            names.push_back(group.name);
        // The stray line is skipped and the group after it is still read, while binary content or
        // a cut-short header yields nothing.
        EXPECT_EQ(names, c.read) << "what can still be read is kept";
        EXPECT_TRUE(store.Load("SIM#MONO#1").empty());
        // Two loads, for two cameras, give a single Unreadable notice.
        EXPECT_EQ(store.TakeNotices(),
            (std::vector<GroupFileNotice> {{GroupFileNotice::Kind::Unreadable, File()}}));
        if (!pipe) {
            EXPECT_EQ(ReadFileBytes(File()), c.text) << "untouched by reading";
        }

        // The first save moves the damaged file, or the pipe, to the .bak path and writes a fresh
        // file.
        ASSERT_TRUE(store.Save("SIM#COLOUR#1", {Group("new", 1)}));
        if (pipe) {
            EXPECT_TRUE(std::filesystem::is_fifo(aside));
        } else {
            EXPECT_EQ(ReadFileBytes(aside), c.text);
        }
        ASSERT_TRUE(store.Save("SIM#MONO#1", {Group("other", 2)}));
        // The second save finds a readable file, so nothing is kept aside again and no second
        // backup name is used.
        EXPECT_FALSE(std::filesystem::exists(aside.string() + "2")) << "kept aside once";
        EXPECT_TRUE(store.TakeNotices().empty()) << "told once";
        ASSERT_EQ(store.Load("SIM#COLOUR#1").size(), 1u);
        EXPECT_EQ(store.Load("SIM#MONO#1").at(0).name, "other");
        if (pipe) {
            // Tripped is expected to stay false across the loads and saves above; the message
            // printed on failure states what a trip would mean.
            EXPECT_FALSE(pipe->Tripped()) << "the pipe was waited on";
        }
    }
}

// Restoring drops groups with an empty name, with id 0, or whose name or id repeats an earlier
// group. It keeps the rest up to the camera's group limit, so the kept list begins "damaged",
// "extra 0".
TEST(ParameterGroupRestore, TheCameraChecksWhatTheFileHolds)
{
    const CameraProfile& profile = *FindCameraProfile("colour");
    SimulatedCamera camera(profile, "SIM#COLOUR#1", 0);

    ParameterGroup damaged = Group("damaged", 7);
    CameraSettings& s = damaged.settings;
    s.previewResolution = 200;
    s.captureResolution = 1;
    s.showChannel = 9;
    s.cur.exposureUs = -5;
    s.cur.gamma = 999;
    s.cur.redGain = 100000;
    s.cur.flipH = 42;
    s.cur.frameSpeed = 0;
    s.levelsLow[0] = -3;
    s.levelsGamma[2] = 1000;
    s.dye.red = 999;
    s.longExposureValue = -1;

    std::vector<ParameterGroup> stored {
        Group("", 1), Group("no id", 0), damaged, Group("damaged", 8), Group("same id", 7)};
    for (int i = 0; i < 10; ++i)
        stored.push_back(Group("extra " + std::to_string(i), std::uint8_t(20 + i)));
    camera.RestoreGroups(stored);

    ASSERT_EQ(int(camera.Groups().size()), camera.GroupLimit());
    EXPECT_EQ(camera.Groups()[0].name, "damaged");
    EXPECT_EQ(camera.Groups()[1].name, "extra 0");
    const CameraSettings& got = camera.Groups()[0].settings;
    const CameraParameterInfo& info = profile.info;
    // Out-of-range values are held to the profile's limits. For example, exposure -5 becomes the
    // camera's minimum, gamma 999 becomes gammaMax, flipH 42 becomes 1, dye.red 999 becomes 255,
    // and levelsGamma 1000 becomes 150. The in-range captureResolution 1 stays as it is.
    EXPECT_EQ(got.previewResolution, 0);
    EXPECT_EQ(got.captureResolution, 1);
    EXPECT_EQ(got.showChannel, 3);
    EXPECT_EQ(std::uint32_t(got.cur.exposureUs), camera.MinExposureUs());
    EXPECT_EQ(got.cur.gamma, info.gammaMax);
    EXPECT_EQ(got.cur.redGain, info.redGainMax);
    EXPECT_EQ(got.cur.flipH, 1);
    EXPECT_EQ(got.cur.frameSpeed, 1);
    // The settings' group id is taken from the group's own id, 7.
    EXPECT_EQ(got.cur.groupId, 7);
    EXPECT_EQ(got.levelsLow[0], 0);
    EXPECT_EQ(got.levelsGamma[2], 150);
    EXPECT_EQ(got.dye.red, 255);
    EXPECT_EQ(got.longExposureValue, info.longExpMin);

    // Reading the group applies the checked settings.
    ASSERT_TRUE(camera.ReadGroup(0));
    EXPECT_EQ(camera.Settings().showChannel, 3);
    EXPECT_EQ(camera.Settings().cur.groupId, 7);
}

TEST_F(ParameterGroupFile, GroupsOutliveTheManagerThroughTheFacade)
{
    NoticeWindow page;
    // Each call resets the simulation with the same group file and initialises the camera again,
    // as a new run of the program would.
    const auto start = [&](const std::string& cameras) {
        VlxSimReset({cameras, false, true, File().string()});
        VlxCameraInit(0, nullptr, page.GetSafeHwnd(), 1);
    };
    start("colour");
    std::string first = "Day light", second = "Dark field = 2";
    ASSERT_EQ(VlxCameraAddParamterTeam(&first), 1);
    ASSERT_EQ(VlxCameraAddParamterTeam(&second), 1);
    VlxCameraSetGammaValue(14);
    // Saving into group 1 stores the current settings, with gamma 14, under "Dark field = 2".
    ASSERT_EQ(VlxCameraSaveParamterTeam(1), 1);

    start("colour"); // as the next run of the program
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.groupNames, (std::vector<std::string> {first, second}));
    VlxCameraSetGammaValue(6);
    // Reading group 1 after gamma was set to 6 brings back the stored 14.
    ASSERT_EQ(VlxCameraReadParamterTeam(1), 1);
    CameraCurParameter cur;
    VlxCameraGetCurParameter(&cur);
    EXPECT_EQ(cur.gamma, 14);
    std::string renamed = "Dark field";
    ASSERT_EQ(VlxCameraSetParamterTeamName(1, &renamed), 1);
    // After group 0 is deleted, only the renamed group is left, and it is what the next start
    // finds.
    ASSERT_EQ(VlxCameraDelParamterTeam(0), 1);

    start("colour");
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.groupNames, (std::vector<std::string> {renamed}));

    // The mono camera has its own id, so it finds none of the colour camera's groups.
    start("mono"); // another camera has groups of its own
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.groupCount, 0);
    VlxSimReset({"none", false, true, {}});
}

// Serials are per model: unplugging COLOUR-1 frees serial 1 for the next colour camera, and the
// next one after that takes 3 because 2 is still in use.
TEST(SimulatedDevices, SerialsAreTheSmallestFreeOnePerModel)
{
    VlxSimReset({"none", false, true, {}});
    const struct
    {
        bool plug;
        const char* what; // a model key to plug, or a path to unplug
        const char* path; // the path the plugged device gets
    } steps[] = {
        {true, "colour", "USB#VID_F0E2&PID_0001#SIM-COLOUR-1"},
        {true, "colour", "USB#VID_F0E2&PID_0001#SIM-COLOUR-2"},
        {true, "mono", "USB#VID_F0E2&PID_0002#SIM-MONO-1"},
        {false, "USB#VID_F0E2&PID_0001#SIM-COLOUR-1", ""},
        {true, "colour", "USB#VID_F0E2&PID_0001#SIM-COLOUR-1"},
        {true, "colour", "USB#VID_F0E2&PID_0001#SIM-COLOUR-3"},
        {false, "USB#VID_F0E2&PID_0002#SIM-MONO-1", ""},
        {true, "mono", "USB#VID_F0E2&PID_0002#SIM-MONO-1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.plug)
            EXPECT_EQ(VlxSimPlugCamera(step.what), step.path);
        else
            EXPECT_EQ(VlxSimUnplugCamera(step.what), 1);
    }
    VlxSimReset({"none", false, true, {}});
}

TEST_F(ParameterGroupFile, GroupsComeBackWithARepluggedCamera)
{
    const auto groupNames = [] {
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        return record.groupNames;
    };
    const auto cameraCount = [] {
        int count = 0;
        VlxGetCameraCount(&count);
        return count;
    };
    const std::vector<std::string> kept {"Day light"};
    NoticeWindow page;
    // The current camera leaves and comes back either after the program removed it or
    // before (then the entry still listed for it is the one the program removes).
    for (const bool backBeforeRemoval : {false, true}) {
        SCOPED_TRACE(backBeforeRemoval);
        VlxSimReset({"colour", false, true, File().string()});
        // The listener's part: every device change goes to the manager at once.
        VlxSimSetPlugHandler([](const std::string& path, bool arrived) {
            int index = -1;
            VlxChangeCamera(&index, path.c_str(), arrived ? 1 : 0);
        });
        ASSERT_EQ(VlxSimPlugCamera("colour"), "USB#VID_F0E2&PID_0001#SIM-COLOUR-2");
        ASSERT_EQ(VlxCameraInit(0, nullptr, page.GetSafeHwnd(), 1), 1);
        std::string name = kept[0];
        // The file is kept across both rounds, so only the first round adds the group.
        if (groupNames().empty()) { // the second round finds the first round's group
            ASSERT_EQ(VlxCameraAddParamterTeam(&name), 1);
        }
        ASSERT_EQ(groupNames(), kept);

        ASSERT_EQ(VlxSimUnplugCamera("USB#VID_F0E2&PID_0001#SIM-COLOUR-1"), 1);
        // After the unplug the manager still lists two cameras, because the removed entry stays
        // until VlxRemoveCurrentCamera.
        ASSERT_EQ(cameraCount(), 2); // still listed until the program removes it
        if (backBeforeRemoval) {
            ASSERT_EQ(VlxSimPlugCamera("colour"), "USB#VID_F0E2&PID_0001#SIM-COLOUR-1");
        }
        ASSERT_EQ(VlxCameraUnInit(), 1);
        ASSERT_EQ(VlxRemoveCurrentCamera(), 1);
        if (!backBeforeRemoval) {
            ASSERT_EQ(VlxSimPlugCamera("colour"), "USB#VID_F0E2&PID_0001#SIM-COLOUR-1");
        }

        // Both cameras are listed once, and the one that came back has its groups.
        ASSERT_EQ(cameraCount(), 2);
        // After the removal the other camera is current, so the list shows none of the kept group;
        // choosing index 1 selects the camera that came back, and its group is read from the file.
        EXPECT_TRUE(groupNames().empty()); // the other camera is current now
        ASSERT_EQ(VlxChoiceCamera(1), 1);
        EXPECT_EQ(groupNames(), kept);
        EXPECT_EQ(VlxCameraInit(0, nullptr, page.GetSafeHwnd(), 1), 1);
        VlxCameraUnInit();
    }
    VlxSimReset({"none", false, true, {}});
}

} // namespace
