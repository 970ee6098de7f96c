// A cancel raised while a stitch of many tiles runs ends it within the unit of work under way,
// in every stage where the time goes: the cancel is raised from inside a chosen unit, and
// every unit looked at after it must be refused and left undone.
#include "platform/stitch/StitchWork.h"
#include "platform/stitch/TileStitcher.h"
#include "platform/stitch/ZqStitch.h"

#include "SyntheticTiles.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using stitch::StitchStatus;
using stitch::WorkEvent;
using stitch::WorkUnit;
using stitch_test::MakeGrid;
using stitch_test::Scene;

const char* NameOf(WorkUnit unit)
{
    switch (unit) {
    case WorkUnit::ReadTile:
        return "tile read";
    case WorkUnit::FindFeatures:
        return "features found";
    case WorkUnit::MatchFeatures:
        return "features matched";
    case WorkUnit::RefinePair:
        return "pair refined";
    case WorkUnit::PrepareTile:
        return "tile prepared";
    case WorkUnit::SearchPair:
        return "pair searched";
    case WorkUnit::BlendTile:
        return "tile blended";
    case WorkUnit::ComposeRow:
        return "row composed";
    }
    return "?";
}

// Watches the units of one stitch, raises the cancel in the `at`-th unit of kind `unit` to
// begin, and keeps what each unit after it was told and whether its work began. OpenCV runs
// on one thread meanwhile: the units then come one after another, so "after" is exact,
// whatever the machine's load.
class CancelInside
{
public:
    CancelInside(WorkUnit unit, int at)
    {
        unit_ = unit;
        at_ = at;
        seen_ = 0;
        before_.clear();
        after_.clear();
        raised_ = false;
        cancel_ = false;
        threads_ = cv::getNumThreads();
        cv::setNumThreads(1);
        // OpenCV's matching draws from the thread's generator; as a fresh process has it,
        // so each stitch takes the same way whatever ran before.
        cv::theRNG() = cv::RNG();
        stitch::ObserveWorkForTest(&Observe);
    }
    ~CancelInside()
    {
        stitch::ObserveWorkForTest(nullptr);
        cv::setNumThreads(threads_);
    }
    CancelInside(const CancelInside&) = delete;
    CancelInside& operator=(const CancelInside&) = delete;

    const std::atomic<bool>* Cancel() const { return &cancel_; }
    bool Raised() const { return raised_; }
    int CountAfter(WorkEvent event) const
    {
        int count = 0;
        for (const auto& [unit, events] : after_)
            count += events[std::size_t(event)];
        return count;
    }
    // The units begun before the cancel, by kind.
    std::string Before() const
    {
        std::string text;
        for (const auto& [unit, count] : before_)
            text += std::string(NameOf(unit)) + ": " + std::to_string(count) + "; ";
        return text;
    }
    // The units looked at or begun after the cancel, by kind.
    std::string After() const
    {
        std::string text;
        for (const auto& [unit, events] : after_)
            text += std::string(NameOf(unit)) + ": "
                + std::to_string(events[std::size_t(WorkEvent::Refused)]) + " refused, "
                + std::to_string(events[std::size_t(WorkEvent::Allowed)]) + " allowed, "
                + std::to_string(events[std::size_t(WorkEvent::Begun)]) + " begun; ";
        return text;
    }

private:
    static void Observe(WorkUnit unit, WorkEvent event)
    {
        if (raised_) {
            ++after_[unit][std::size_t(event)];
            return;
        }
        if (event != WorkEvent::Begun)
            return;
        ++before_[unit];
        if (unit == unit_ && ++seen_ == at_) {
            raised_ = true;
            cancel_ = true;
        }
    }

    static inline WorkUnit unit_ {};
    static inline int at_ = 0;
    static inline int seen_ = 0;
    static inline bool raised_ = false;
    static inline std::map<WorkUnit, int> before_;
    static inline std::map<WorkUnit, std::array<int, 3>> after_;
    static inline std::atomic<bool> cancel_ {false};
    int threads_ = 1;
};

// A unit's work that begins after the cancel is the fault, whether its check was refused
// and not heeded or never looked at the cancel. Some unit must have been looked at after
// it, or a refusal that goes unheeded would pass unseen.
void ExpectRefusedAndNotBegun(const CancelInside& watch)
{
    EXPECT_GT(watch.CountAfter(WorkEvent::Refused), 0)
        << "no unit was looked at after the cancel; " << watch.After();
    EXPECT_EQ(watch.CountAfter(WorkEvent::Begun), 0)
        << "work went on after the cancel: " << watch.After();
}

struct StageCase
{
    WorkUnit unit;
    int at; // the unit of its kind the cancel is raised in
};

TEST(StitchCancel, TwelveTilesStopWithinTheUnitUnderWayInEveryStage)
{
    // Textured tiles go the feature layout's way, low-texture ones the pairwise search's.
    const std::vector<cv::Mat> textured
        = MakeGrid(Scene::Shapes, 3, 4, {640, 480}, 0.2, 0.3, 0.0, 1).tiles;
    const std::vector<cv::Mat> plain
        = MakeGrid(Scene::Cells, 3, 4, {240, 180}, 0.2, 0.3, 1.0, 2).tiles;
    const struct
    {
        const std::vector<cv::Mat>& tiles;
        StageCase stage;
    } cases[] = {
        {textured, {WorkUnit::FindFeatures, 5}},
        {textured, {WorkUnit::MatchFeatures, 7}},
        {textured, {WorkUnit::RefinePair, 3}},
        {plain, {WorkUnit::PrepareTile, 4}},
        {plain, {WorkUnit::SearchPair, 20}},
        {plain, {WorkUnit::RefinePair, 2}},
        {plain, {WorkUnit::ComposeRow, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NameOf(c.stage.unit));
        const CancelInside watch(c.stage.unit, c.stage.at);
        const stitch::StitchResult result = stitch::StitchTiles(c.tiles, watch.Cancel());
        ASSERT_TRUE(watch.Raised())
            << "the stitch never came to this unit; it did " << watch.Before();
        ExpectRefusedAndNotBegun(watch);
        EXPECT_EQ(result.status, StitchStatus::Cancelled);
        EXPECT_TRUE(result.panorama.empty());
    }
}

TEST(StitchCancel, RotatedTilesStopBetweenTheTilesOpenCvBlends)
{
    const CancelInside watch(WorkUnit::BlendTile, 1);
    const stitch::StitchResult result
        = stitch::StitchTiles(stitch_test::RotatedPair(), watch.Cancel());
    ASSERT_TRUE(watch.Raised()) << "the tiles were not blended by OpenCV";
    ExpectRefusedAndNotBegun(watch);
    EXPECT_EQ(result.status, StitchStatus::Cancelled);
}

TEST(StitchCancel, TheFileCallStopsBetweenTilesItReadsAndWritesNothing)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("stitch-cancel-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const stitch_test::TileGrid grid = MakeGrid(Scene::Cells, 3, 4, {160, 120}, 0.2, 0.3, 1.0, 3);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        paths.push_back((folder / ("tile" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(cv::imwrite(paths.back(), grid.tiles[i]));
    }
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    const std::string output = (folder / "StitchImage.png").string();
    {
        const CancelInside watch(WorkUnit::ReadTile, 5);
        EXPECT_EQ(zqStitch(0, int(names.size()), names.data(), output.c_str(), watch.Cancel()),
            ZQ_STITCH_CANCELLED);
        EXPECT_TRUE(watch.Raised());
        ExpectRefusedAndNotBegun(watch);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".png" || entry.path().stem().string().rfind("tile", 0))
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    std::filesystem::remove_all(folder);
}

} // namespace
