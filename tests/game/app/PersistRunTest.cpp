// Progress through kills and broken copies: the game run headless on the gravity fixture levels with one data
// folder across runs, the way a player's phone would keep it.

#include "RunGame.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <unistd.h>

// Handed to posix_spawn so that the child inherits the variables set with setenv. It is declared
// outside the unnamed namespace because there it would name a different variable from the C
// library's.
extern char** environ;

namespace {

namespace fs = std::filesystem;
const std::string ORDER = std::string(DRIPDALE_TEST_DIR) + "/fixtures/gravity/order.json";
// These two names must match the files the game keeps in its data folder, because the tests
// overwrite and compare them directly.
const char* SAVE_FILE = "qI6lfXy2Zv029cPCJf7E";
const char* PREFS_FILE = "prefs.json";

// The data path must not contain spaces: RunAndKill splits this string at white space, and RunGame
// hands it to a shell.
std::string Args(const fs::path& data, int frames) {
    return "--headless --size 90x160 --fixed-dt 0.0166667 --trace --level-order " + ORDER + " --frames " +
           std::to_string(frames) + " --data-dir " + data.string();
}

// Runs the game and kills it with SIGKILL as soon as a trace line starts with `killAfter` following the
// line `after`; returns what it printed until then.
std::string RunAndKill(const fs::path& data, const std::string& after, const std::string& killAfter) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<std::string> words;
    std::istringstream in(Args(data, 3000));
    for (std::string w; in >> w;) words.push_back(w);
    // The pointers refer into `exe` and `words`, so `words` is filled completely first: growing it
    // could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    std::string exe = DRIPDALE_EXE;
    argv.push_back(exe.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write end, or fgets would never see the end of the output after
    // the game exits.
    close(fds[1]);
    std::string out;
    if (rc != 0) {
        close(fds[0]);
        return out;
    }
    FILE* f = fdopen(fds[0], "r");
    char buf[1024];
    bool armed = false;
    while (fgets(buf, sizeof buf, f)) {
        out += buf;
        std::istringstream ls(buf);
        std::string frame, seconds, event, field;
        ls >> frame >> seconds >> event;
        // The frame and seconds are dropped and the event is joined with its first field: "812
        // 13.5 save soft" becomes "save soft", which the prefix tests below can match.
        std::string rest = event;
        if (ls >> field) rest += " " + field;
        // Arming comes first, so a save before the goal does not trigger the kill, while a line
        // that matches both prefixes arms and kills at once.
        if (rest.rfind(after, 0) == 0) armed = true;
        if (armed && rest.rfind(killAfter, 0) == 0) {
            kill(pid, SIGKILL);
            break;
        }
    }
    fclose(f);
    int st = 0;
    // Waiting reaps the child and makes sure it is gone before the next run opens the same data
    // folder.
    waitpid(pid, &st, 0);
    return out;
}

int FirstLevelLoaded(const std::string& out) {
    for (const TraceLine& t : ParseTrace(out))
        if (t.event == "level" && !t.fields.empty()) return std::stoi(t.fields[0]);
    return -1;
}

// Names the copy that progress was read from, taken from the first load line; empty if there is
// none.
std::string LoadSource(const std::string& out) {
    for (const TraceLine& t : ParseTrace(out))
        if (t.event == "load" && !t.fields.empty()) return t.fields[0];
    return "";
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The same seed gives the same 700 bytes on every run, so a failure can be repeated.
void WriteRandom(const fs::path& p, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(700, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

struct PersistRun : ::testing::Test {
    fs::path data;
    void SetUp() override {
        // The process id and test name keep parallel tests apart. The folder is removed first so
        // that no progress left by an earlier process with the same id is picked up.
        data = fs::temp_directory_path() / ("dd-persist-run-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }
};

} // namespace

TEST_F(PersistRun, AKillRightAfterTheGoalsSaveResumesAtTheNextLevel) {
    std::string first = RunAndKill(data, "goal", "save soft");
    // RunAndKill also returns when the game ends by itself, so these two checks prove that the
    // kill point was reached before the resume is judged.
    ASSERT_NE(first.find(" goal"), std::string::npos) << first;
    ASSERT_NE(first.find("save soft"), std::string::npos) << first;
    GameOutput again = RunGame(Args(data, 200));
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(LoadSource(again.out), "file");
    EXPECT_EQ(FirstLevelLoaded(again.out), 1) << again.out;
}

TEST_F(PersistRun, ARandomSaveFileResumesFromThePreferenceCopyAndTwoFreshPlayer) {
    // A cleared level, then a normal quit: the hard save writes both copies.
    std::string cleared = RunAndKill(data, "goal", "save soft");
    ASSERT_NE(cleared.find("save soft"), std::string::npos);
    GameOutput quit = RunGame(Args(data, 200));
    ASSERT_NE(quit.out.find("save hard"), std::string::npos) << quit.out;
    ASSERT_TRUE(fs::exists(data / PREFS_FILE));

    WriteRandom(data / SAVE_FILE, 1);
    // Both copies are read before the run, so that the comparisons afterwards show whether the
    // game touched them.
    std::string brokenFile = ReadAll(data / SAVE_FILE);
    std::string prefs = ReadAll(data / PREFS_FILE);
    // Killed at the first state line after the level loads, early enough to look at the files
    // before a later save.
    std::string resumed = RunAndKill(data, "level", "state");
    EXPECT_EQ(LoadSource(resumed), "prefs") << resumed;
    EXPECT_EQ(FirstLevelLoaded(resumed), 1) << resumed;
    EXPECT_EQ(ReadAll(data / SAVE_FILE), brokenFile) << "nothing is rewritten before the next save";
    EXPECT_EQ(ReadAll(data / PREFS_FILE), prefs);

    // Now both copies are broken, so the load falls through to the defaults and play starts at
    // level 0 instead of 1.
    WriteRandom(data / PREFS_FILE, 2);
    std::string brokenPrefs = ReadAll(data / PREFS_FILE);
    std::string fresh = RunAndKill(data, "level", "state");
    EXPECT_EQ(LoadSource(fresh), "default") << fresh;
    EXPECT_EQ(FirstLevelLoaded(fresh), 0) << fresh;
    EXPECT_EQ(ReadAll(data / SAVE_FILE), brokenFile);
    EXPECT_EQ(ReadAll(data / PREFS_FILE), brokenPrefs);
}

TEST_F(PersistRun, ADataFolderThatCannotBeWrittenIsReportedOnceAndThePlayGoesOn) {
    // Folders stand where both copies' temporaries must go: no copy can be written, for root too.
    fs::create_directories(data / (std::string(SAVE_FILE) + ".tmp"));
    fs::create_directories(data / (std::string(PREFS_FILE) + ".tmp"));
    GameOutput r = RunGame(Args(data, 30));
    EXPECT_EQ(r.status, 0) << r.out;
    // The reason is the system's text for EISDIR with underscores for spaces, which keeps it a
    // single trace field.
    EXPECT_NE(r.out.find("save failed hard Is_a_directory"), std::string::npos) << r.out;
    const size_t said = r.out.find("could not be saved");
    EXPECT_NE(said, std::string::npos) << r.out;
    // The search restarts one character after the first hit, so it finds only a second message.
    EXPECT_EQ(r.out.find("could not be saved", said + 1), std::string::npos) << r.out;
}
