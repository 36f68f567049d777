// The economy played headless: the first level cleared through all its gems pays them and earns every
// crown, the same level with a death on the way earns fewer, and a player without lives waits until a run
// started half an hour later (same data folder, a later --now) brings a life back.

#include "RunGame.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/PrefsM.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
const std::string FIXTURES = std::string(DRIPDALE_TEST_DIR) + "/fixtures/";
const std::string RUN = "--headless --size 180x320 --fixed-dt 0.0166667 --trace --seed 3 ";

std::vector<TraceLine> Only(const std::vector<TraceLine>& all, const std::string& event) {
    std::vector<TraceLine> v;
    for (const TraceLine& t : all)
        if (t.event == event) v.push_back(t);
    return v;
}

std::vector<std::string> Fields(const std::vector<TraceLine>& all, const std::string& event) {
    std::vector<TraceLine> v = Only(all, event);
    return v.empty() ? std::vector<std::string>{} : v.front().fields;
}

int Count(const std::vector<TraceLine>& all, const std::string& event, const std::string& first) {
    int n = 0;
    for (const TraceLine& t : all)
        if (t.event == event && !t.fields.empty() && t.fields[0] == first) ++n;
    return n;
}

// The counts `life <count>` traced, in order (not its `life wait` and `life log` lines).
std::vector<std::string> LifeCounts(const std::vector<TraceLine>& all) {
    std::vector<std::string> v;
    for (const TraceLine& t : all)
        if (t.event == "life" && t.fields.size() == 1) v.push_back(t.fields[0]);
    return v;
}

// Level 1 (three gems: one, then a stack of two) played with the touch script `input`.
std::vector<TraceLine> PlayFirstLevel(const std::string& input, int frames) {
    GameOutput r = RunGame(RUN + "--level 0 --frames " + std::to_string(frames) + " --input " + input);
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
    return ParseTrace(r.out);
}

} // namespace

TEST(EconomyRun, ClearingTheFirstLevelWithAllItsGemsPaysThemAndEarnsEveryCrown) {
    std::vector<TraceLine> all = PlayFirstLevel(FIXTURES + "solutions/level-01.txt", 760);
    EXPECT_EQ(Only(all, "gem").size(), 3u) << "the route runs through every gem";
    EXPECT_EQ(Count(all, "star", "arrive"), 3);
    EXPECT_EQ(Fields(all, "award"), (std::vector<std::string>{"0", "3", "3"}))
        << "level 0: 3 gems, crowns for clearing, for no death and for all gems";
    std::vector<TraceLine> wallet = Only(all, "wallet");
    ASSERT_GE(wallet.size(), 2u);
    EXPECT_EQ(std::stoi(wallet.back().fields.at(0)) - std::stoi(wallet.front().fields.at(0)), 3);
}

TEST(EconomyRun, ADeathOnTheWayCostsALifeAndTheNoDeathCrownButNotTheGems) {
    std::vector<TraceLine> all = PlayFirstLevel(FIXTURES + "economy/level-01-death.txt", 1900);
    EXPECT_EQ(Count(all, "ball", "dead"), 1);
    EXPECT_EQ(LifeCounts(all), (std::vector<std::string>{"5", "4"}));
    EXPECT_EQ(Fields(all, "award"), (std::vector<std::string>{"0", "3", "2"})) << "cleared with all gems";
}

namespace {

struct NoLifeRun : ::testing::Test {
    fs::path data;
    void SetUp() override {
        data = fs::temp_directory_path() / ("dd-nolife-run-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }
    // The save a first short run leaves, edited to hold one life (the count in both copies: the file copy
    // wins a tie of dates).
    void LeaveOneLife() const {
        const fs::path file = data / PrefsM::DVCF_NAME;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::string json = EncStr::DecDataFrByte(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            PrefsM::ENC_HEAD_DVCF);
        const size_t at = json.find("\"Life\":");
        ASSERT_NE(at, std::string::npos) << json;
        const size_t end = json.find_first_of(",}", at);
        json.replace(at, end - at, "\"Life\":1");
        EncStr::Bytes b = EncStr::EncDataToByte(json, PrefsM::ENC_HEAD_DVCF);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(b.begin(), b.end());
    }
    std::vector<TraceLine> Play(const std::string& now, int frames) const {
        GameOutput r =
            RunGame("--headless --size 90x160 --fixed-dt 0.0166667 --trace --seed 3 --level-order " +
                    FIXTURES + "gravity/order-off.json --frames " + std::to_string(frames) + " --now " + now +
                    " --data-dir " + data.string());
        EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
        return ParseTrace(r.out);
    }
};

} // namespace

TEST_F(NoLifeRun, WithoutLivesTheBallWaitsAndARunHalfAnHourLaterHasALifeBack) {
    Play("2026-03-01T11:59:00Z", 60);
    LeaveOneLife();
    // The ball rolls off its slope and dies: the last life is gone and the wait starts.
    std::vector<TraceLine> first = Play("2026-03-01T12:00:00Z", 1000);
    ASSERT_EQ(Count(first, "ball", "dead"), 1) << "the fixture's ball rolls off";
    EXPECT_EQ(LifeCounts(first), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Count(first, "life", "wait"), 1) << "the ball waits for a life";
    EXPECT_EQ(Count(first, "nolife", "show"), 1);
    EXPECT_EQ(Count(first, "state", "MakingBall"), 2) << "the level wants the ball back...";
    EXPECT_EQ(Count(first, "ball", "appear"), 1) << "...but without a life it does not come";

    // Half an hour after the last save (one bonus life per 30 minutes away in the shipped settings).
    std::vector<TraceLine> second = Play("2026-03-01T12:31:00Z", 420);
    std::vector<std::string> welcome = Fields(second, "welcome");
    ASSERT_EQ(welcome.size(), 3u);
    EXPECT_EQ(welcome[0], "30") << "whole minutes since the quit save";
    EXPECT_EQ(welcome[1], "1") << "one life back";
    EXPECT_GE(Count(second, "ball", "appear"), 1) << "and the ball comes";
}
