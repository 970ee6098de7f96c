// Configuration slots: the files' bytes, saving and loading a camera's settings, and the
// cases a load meets (no files, foreign resolutions, auto exposure, bad slot numbers).
#include "DeviceTestSupport.h"

#include "slots/ConfigSlotFile.h"

#include <filesystem>
#include <iterator>

namespace {

using device_test::CameraTest;
using device_test::ReadBytes;
using device_test::SensorWrite;
using device_test::TemporaryFolder;
using device_test::WriteBytes;
using ostrelin::ConfigSlotFiles;
using ostrelin::ConfigSlotRecord;
using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<SensorWrite>;

// Fixture for the slot tests: every test gets its own empty temporary folder, and all files are
// named from the prefix folder/"cam" inside it.
class ConfigSlots : public CameraTest
{
public:
    // The main file is the prefix itself. A slot file adds a letter for the slot and ".txt" to the
    // prefix: slot 2 gives "camc.txt" and slot 3 gives "camd.txt".
    std::string Prefix() const { return (folder.path / "cam").string(); }
    std::filesystem::path File(const char* name) const { return folder.path / name; }
    // Writes a record straight into a slot file, bypassing SaveConfiguration, so that a load meets
    // exactly these bytes. The ConfigSlotFiles built here only names the slot file; nothing is
    // written to the main file.
    void WriteRecord(int slot, const ConfigSlotRecord& record)
    {
        const auto bytes = record.Serialize();
        WriteBytes(ConfigSlotFiles(Prefix(), "").SlotFile(slot), Bytes(bytes.begin(), bytes.end()));
    }
    // A record as a camera of the other resolution with its own values would save it.
    static ConfigSlotRecord Stored()
    {
        // Every field differs from the camera's defaults (contrast 8, saturation 6, exposure 2.0,
        // gain 20), so a load shows which fields it applied. Exposure 123 reads back as 12.3.
        ConfigSlotRecord r;
        r.gammaMode = 2;
        r.contrast = 4;
        r.aeTarget = 9;
        r.saturation = 11;
        r.channelGainA = 60;
        r.channelGainB = 50;
        r.channelGainC = 40;
        r.flipFlags = 3;
        r.resolution = 0;
        r.exposure = 123;
        r.regionOn = 1;
        // The region 100, 50, 640 x 480 lies inside the 1920 x 1080 frame of resolution 0, so the
        // load can keep it unclamped.
        r.regionX = 100;
        r.regionY = 50;
        r.regionWidth = 640;
        r.regionHeight = 480;
        r.formatMask = 0x1E;
        r.analogGain = 77;
        return r;
    }

    // Removed after each test. The directory checks below count on it starting empty.
    TemporaryFolder folder;
};

TEST_F(ConfigSlots, SaveWritesTheMainFileAndTheSlotRecord)
{
    // Slot 2 goes into the main file as four little-endian bytes, and the camera's current
    // settings, here its defaults, go into camc.txt.
    EXPECT_EQ(0, camera.SaveConfiguration(2, Prefix()));
    EXPECT_EQ(ReadBytes(File("cam")), (Bytes {2, 0, 0, 0}));
    EXPECT_EQ(ReadBytes(File("camc.txt")),
        (Bytes {0, 0, 0, 0, 1, 8, 12, 6, 50, 50, 50, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0x80, 0x07, 0x38,
            0x04, 8, 0, 20, 0}));
    // The slot number is read back from the main file just written.
    EXPECT_EQ(2, camera.GetCurrentConfiguration(Prefix()));
    // Lists every name in the folder other than the two expected files, so any scratch file left
    // by the save makes the list non-empty.
    EXPECT_EQ(std::vector<std::string> {}, [&] {
        std::vector<std::string> leftovers;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            const auto name = entry.path().filename().string();
            if (name != "cam" && name != "camc.txt")
                leftovers.push_back(name);
        }
        return leftovers;
    }()) << "no temporary files stay behind";
}

TEST_F(ConfigSlots, LoadRestoresWhatWasSavedAndResendsItToTheSensor)
{
    // First set of values, which the slot keeps. The middle channel gain passed as 0 is not taken:
    // it stays at its default 50, which is what comes back after the load.
    camera.SetContrast(5);
    camera.SetSaturation(9);
    camera.SetExposure(12.3f);
    camera.SetAnaloggain(64);
    camera.SetChannelGain(70, 0, 30);
    camera.SetFlip(1);
    camera.SetImageFormat(0x14);
    ASSERT_EQ(0, camera.SaveConfiguration(1, Prefix()));

    // Second set of values, different from the first in every field, so that nothing read back
    // after the load can be left over from the save.
    camera.SetContrast(6);
    camera.SetSaturation(2);
    camera.SetExposure(3.0f);
    camera.SetAnaloggain(5);
    camera.SetChannelGain(10, 0, 20);
    camera.SetFlip(2);
    camera.SetImageFormat(8);
    // Drains the chip's transaction log so that only the writes made by the load are compared.
    TakeWrites();
    // The clock is virtual: the time passed across the load is exactly the sum of its waits.
    const auto before = clock.Now();

    EXPECT_EQ(0, camera.LoadConfiguration(1, Prefix()));
    // The load resends every setting in this fixed order. Register 7 carries auto exposure (0,
    // off), exposure goes in tenths (12.3 becomes 123), and the two non-zero channel gains appear
    // as 70 and 30.
    EXPECT_EQ(TakeWrites(),
        (Writes {{68, 12}, {72, 1}, {67, 5}, {69, 30}, {71, 70}, {66, 9}, {7, 0}, {12, 0},
            {13, 123}, {14, 0}, {15, 64}}));
    EXPECT_EQ(std::chrono::milliseconds(230), clock.Now() - before) << "200 + 10 + 20 ms";
    EXPECT_EQ(5, camera.GetContrast());
    EXPECT_EQ(9, camera.GetSaturation());
    EXPECT_FLOAT_EQ(12.3f, camera.GetExposure());
    EXPECT_EQ(64, camera.GetAnaloggain());
    int a = 0, b = 0, c = 0;
    camera.GetChannelGain(&a, &b, &c);
    // The restored gains are 70, 50, 30: the middle one is the default 50 that the save recorded.
    EXPECT_EQ(std::make_tuple(70, 50, 30), std::make_tuple(a, b, c));
    EXPECT_EQ(1, camera.GetFlip());
    int mask = 0;
    camera.GetImageFormat(&mask);
    EXPECT_EQ(0x14, mask);
    // A successful load also makes slot 1 the current configuration in the main file.
    EXPECT_EQ(1, camera.GetCurrentConfiguration(Prefix()));
}

TEST_F(ConfigSlots, FirstStartWithoutFilesKeepsTheDefaults)
{
    // With no main file the current slot reads as 0.
    EXPECT_EQ(0, camera.GetCurrentConfiguration(Prefix()));
    // Loading a slot whose file is missing still succeeds and changes none of the defaults.
    EXPECT_EQ(0, camera.LoadConfiguration(0, Prefix()));
    // Exposure and gain at 0 would give black frames.
    EXPECT_FLOAT_EQ(2.0f, camera.GetExposure());
    EXPECT_EQ(20, camera.GetAnaloggain());
    EXPECT_EQ(0, camera.GetResolution());
    EXPECT_EQ(8, camera.GetContrast());
    // The load writes the main file ({0,0,0,0} for slot 0) even though there was no slot file to
    // read. It does not create the missing slot file.
    EXPECT_EQ(ReadBytes(File("cam")), (Bytes {0, 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(File("cama.txt")));
}

// Each case takes Stored(), changes it, writes it to slot 4 and loads it into a new camera, then
// checks resolution, region, exposure and gain against the case's expected values.
TEST_F(ConfigSlots, LoadCases)
{
    struct Case
    {
        const char* what;
        std::function<void(ConfigSlotRecord&)> change;
        // Expected values after the load, not the values written to the file.
        int resolution;
        ostrelin::Region region;
        bool regionOn;
        float exposure;
        int gain;
    };
    // A resolution outside the table is ignored: the camera stays at 0 and keeps the file's region
    // switched on. Switching auto exposure on leaves exposure and gain at their defaults of 2.0
    // and 20.
    const Case cases[] = {
        {"same resolution: region kept on", [](auto&) {}, 0, {100, 50, 640, 480}, true, 12.3f, 77},
        {"other resolution: region off", [](auto& r) { r.resolution = 1; }, 1, {100, 50, 640, 480},
            false, 12.3f, 77},
        {"resolution outside the table: stays, region from the file",
            [](auto& r) { r.resolution = 5; }, 0, {100, 50, 640, 480}, true, 12.3f, 77},
        {"region beyond the frame is clamped",
            [](auto& r) {
                // Width 0 is raised to 8, and x is pulled back from 1919 to 1912 so that the
                // region ends at the 1920-wide frame's edge (1912 + 8 = 1920).
                r.regionX = 1919;
                r.regionWidth = 0;
            },
            0, {1912, 50, 8, 480}, true, 12.3f, 77},
        {"auto exposure on: exposure and gain not applied", [](auto& r) { r.autoExposure = 1; }, 0,
            {100, 50, 640, 480}, true, 2.0f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new camera for each case, so that no case starts from the settings an earlier load
        // left behind.
        ostrelin::CHdCamera fresh(link);
        ConfigSlotRecord record = Stored();
        c.change(record);
        // Every case reuses slot 4 and overwrites the file written by the case before.
        WriteRecord(4, record);
        // Drains earlier writes so that the search below only sees this load's writes.
        TakeWrites();
        EXPECT_EQ(0, fresh.LoadConfiguration(4, Prefix()));
        EXPECT_EQ(c.resolution, fresh.GetResolution());
        ostrelin::Region region;
        fresh.GetRoi(&region.x, &region.y, &region.width, &region.height);
        EXPECT_EQ(c.region, region);
        char on = 0;
        fresh.GetRoiState(&on);
        EXPECT_EQ(c.regionOn, on != 0);
        EXPECT_FLOAT_EQ(c.exposure, fresh.GetExposure());
        EXPECT_EQ(c.gain, fresh.GetAnaloggain());
        const Writes writes = TakeWrites();
        // The auto-exposure value is sent to register 7 whatever it is. Only its presence among
        // the writes is checked, not its position.
        const SensorWrite autoExposure {7, record.autoExposure};
        EXPECT_NE(std::find(writes.begin(), writes.end(), autoExposure), writes.end());
        // The main file is updated to slot 4 by each load.
        EXPECT_EQ(4, fresh.GetCurrentConfiguration(Prefix()));
    }
}

TEST_F(ConfigSlots, ShortSlotFileSuppliesOnlyItsFields)
{
    // Six bytes reach only the gamma and contrast fields. Everything after them keeps its default,
    // such as saturation 6 and exposure 2.0.
    WriteBytes(ConfigSlotFiles(Prefix(), "").SlotFile(0), Bytes {0, 0, 0, 0, 2, 4});
    EXPECT_EQ(0, camera.LoadConfiguration(0, Prefix()));
    EXPECT_EQ(2, camera.GetGamma());
    EXPECT_EQ(4, camera.GetContrast());
    EXPECT_EQ(6, camera.GetSaturation());
    EXPECT_FLOAT_EQ(2.0f, camera.GetExposure());
}

TEST_F(ConfigSlots, MainFileCases)
{
    struct Case
    {
        Bytes bytes;
        int slot;
    };
    // Two bytes still give slot 5, and 25 is the last slot accepted. Slot 26, the all-ones value
    // (-1) and an empty file all read as slot 0.
    for (const Case& c : {Case {{5, 0}, 5}, Case {{25, 0, 0, 0}, 25}, Case {{26, 0, 0, 0}, 0},
             Case {{0xFF, 0xFF, 0xFF, 0xFF}, 0}, Case {{}, 0}}) {
        WriteBytes(File("cam"), c.bytes);
        EXPECT_EQ(c.slot, camera.GetCurrentConfiguration(Prefix()));
    }
}

TEST_F(ConfigSlots, SlotNumbersOutsideTheLettersAreRefused)
{
    // Each of these numbers is refused by both save and load with HD_BAD_ARGUMENT.
    for (const int slot : {-1, 26, -97, 159}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(HD_BAD_ARGUMENT, camera.SaveConfiguration(slot, Prefix()));
        EXPECT_EQ(HD_BAD_ARGUMENT, camera.LoadConfiguration(slot, Prefix()));
    }
    // The refusal happens before any file is opened, so the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// Moves the process into a folder for the length of a test and back again.
class CurrentFolder
{
public:
    // Records the old working folder before switching, so that the destructor can return to it.
    explicit CurrentFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Restores the working folder even when an assertion inside the scope ends the test early.
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    // Not copyable, so the old folder is restored exactly once.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

TEST_F(ConfigSlots, RelativePrefixesAreTakenFromTheCurrentFolderAsTheyStand)
{
    {
        // The scope closes before the checks below, which use absolute paths after the working
        // folder is back.
        const CurrentFolder inside(folder.path);
        EXPECT_EQ(0, camera.SaveConfiguration(3, "cam"));
        // An empty prefix still saves slot 1, as the file "b.txt" with no main file.
        EXPECT_EQ(0, camera.SaveConfiguration(1, ""));
        EXPECT_EQ(3, camera.GetCurrentConfiguration("cam"));
        // An empty prefix names no main file, so the current slot reads as 0 although slot 1 was
        // saved.
        EXPECT_EQ(0, camera.GetCurrentConfiguration("")) << "no main file can be named";
    }
    EXPECT_EQ(ReadBytes(folder.path / "cam"), (Bytes {3, 0, 0, 0}));
    // 28 bytes, the same size as the full record written for slot 2 in the first test.
    EXPECT_EQ(28u, ReadBytes(folder.path / "camd.txt").size());
    // Without a prefix there is no main file; the slot files carry only their letter.
    EXPECT_EQ(28u, ReadBytes(folder.path / "b.txt").size());
    EXPECT_EQ(3u,
        static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.path),
            std::filesystem::directory_iterator())))
        << "the main file, camd.txt and b.txt, nothing else";
}

} // namespace
