/*
 * Checks how data files are located, read, atomically replaced and cleaned up, using the real file
 * system. Each test gets its own folder, set as the application's data folder, which
 * DataFolder::Path puts in front of names. Writes go through a temporary file beside the target,
 * so several tests place a file, folder or link under that temporary name to imitate a killed or
 * failing write, then check that the previous copy can still be read. The expected error texts and
 * the device files are those of Linux.
 */
#include "engine/platform/DataFolder.h"

#include "engine/platform/Application.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh data folder per test, removed afterwards.
struct DataFolderTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("dd-datafolder-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run skips TearDown, and a later process may get the same id, so leftovers are
        // cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Application::SetDataDir(dir.string());
    }
    void TearDown() override {
        // The data folder is application-wide state that would otherwise still point at a removed
        // folder.
        Application::SetDataDir("");
        fs::remove_all(dir);
    }
    // Writes straight to the path, bypassing the atomic write, so tests can stage any state. The
    // unnamed stream closes at the end of the statement, so the bytes are in the file on return.
    static void Put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(DataFolderTest, PathJoinsTheFolderAndTheNameWithOneSlash) {
    struct Case {
        // An empty folder must give the bare name; a slash in front would point at the file system
        // root.
        std::string dir, expected;
    } cases[] = {{"/data/dd", "/data/dd/save"}, {"/data/dd/", "/data/dd/save"}, {"", "save"}};
    for (const Case& c : cases) {
        // Only the application's setting changes here; TearDown still removes the folder held in
        // the fixture's own dir.
        Application::SetDataDir(c.dir);
        EXPECT_EQ(DataFolder::Path("save"), c.expected) << "folder '" << c.dir << "'";
    }
}

TEST_F(DataFolderTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string path = DataFolder::Path("f");
    // The length is explicit because a plain literal would end at the zero byte: 15 + 1 + 11 = 27.
    // The second copy is shorter, so any tail left from the first would show.
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string("long first copy\0with a zero", 27)));
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "short"));
    EXPECT_EQ(DataFolder::ReadFile(path), "short");
    EXPECT_FALSE(fs::exists(path + std::string(DataFolder::TEMP_SUFFIX)));
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string("a\0b", 3)));
    EXPECT_EQ(DataFolder::ReadFile(path), std::string("a\0b", 3)) << "bytes are kept exactly";
}

TEST_F(DataFolderTest, TemporaryLeftByAKilledWriteIsNeverReadAndTheNextWriteReplacesIt) {
    const std::string path = DataFolder::Path("f");
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "good"));
    // Imitates a process that died before its temporary replaced the target.
    Put(path + std::string(DataFolder::TEMP_SUFFIX), "half a new co");
    EXPECT_EQ(DataFolder::ReadFile(path), "good");
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "newer"));
    EXPECT_EQ(DataFolder::ReadFile(path), "newer");
    EXPECT_FALSE(fs::exists(path + std::string(DataFolder::TEMP_SUFFIX)));
}

TEST_F(DataFolderTest, WriteCreatesMissingFolders) {
    const std::string path = (dir / "a" / "b" / "f").string();
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "x"));
    EXPECT_EQ(DataFolder::ReadFile(path), "x");
}

TEST_F(DataFolderTest, FailedWriteSaysWhyAndKeepsThePreviousCopy) {
    const std::string path = DataFolder::Path("f");
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "good"));
    // A folder where the temporary file must go makes the write fail after the target was found.
    fs::create_directory(path + std::string(DataFolder::TEMP_SUFFIX));
    DataFolder::WriteError error;
    EXPECT_FALSE(DataFolder::WriteFileAtomic(path, "new", &error));
    // The message names the temporary file, the one that could not be opened, while cause holds
    // only the system's error text.
    EXPECT_NE(error.message.find("f.tmp"), std::string::npos) << error.message;
    EXPECT_EQ(error.cause, "Is a directory");
    EXPECT_EQ(DataFolder::ReadFile(path), "good");

    // A regular file in place of the folder.
    EXPECT_FALSE(DataFolder::WriteFileAtomic((fs::path(path) / "inner").string(), "x", &error));
    // The failed write needed f to be a folder; it must not remove or replace the file to make
    // one.
    EXPECT_EQ(DataFolder::ReadFile(path), "good");
}

TEST_F(DataFolderTest, ReadingAMissingFileOrAFolderGivesNothing) {
    // A missing file gives nullopt, not an empty string, so callers can tell it from a file
    // without bytes.
    EXPECT_EQ(DataFolder::ReadFile(DataFolder::Path("missing")), std::nullopt);
    EXPECT_EQ(DataFolder::ReadFile(dir.string()), std::nullopt);
    Put(dir / "empty", "");
    EXPECT_EQ(DataFolder::ReadFile((dir / "empty").string()), "") << "an empty file is there, with no bytes";
}

TEST_F(DataFolderTest, WriteToAFullDiskFailsWithItsCauseAndKeepsThePreviousCopy) {
    // The temporary file is a link to /dev/full, where every write runs out of space (for root too).
    const std::string path = DataFolder::Path("f");
    // Must come before the link is placed, since this write uses the same temporary name.
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "good"));
    fs::create_symlink("/dev/full", path + std::string(DataFolder::TEMP_SUFFIX));
    DataFolder::WriteError error;
    EXPECT_FALSE(DataFolder::WriteFileAtomic(path, "new", &error));
    EXPECT_EQ(error.cause, "No space left on device") << error.message;
    EXPECT_EQ(DataFolder::ReadFile(path), "good");
    // Had the link stayed, this write would go to the full device again and fail too.
    EXPECT_TRUE(DataFolder::WriteFileAtomic(path, "new")) << "the failed write took its temporary with it";
    EXPECT_EQ(DataFolder::ReadFile(path), "new");
}

TEST_F(DataFolderTest, StaleTemporariesAreRemovedAtStartAndNothingElse) {
    Put(dir / "save.tmp", "half");
    fs::create_directories(dir / "sub");
    Put(dir / "sub" / "prefs.json.tmp", "half");
    fs::create_symlink("/dev/null", dir / "link.tmp");
    Put(dir / "save", "whole");
    fs::create_directory(dir / "folder.tmp");
    // The three are save.tmp, prefs.json.tmp in the subfolder and the link; folder.tmp has the
    // suffix but is a directory, so it is not counted.
    EXPECT_EQ(DataFolder::RemoveStaleTemps(), 3);
    EXPECT_FALSE(fs::exists(dir / "save.tmp"));
    EXPECT_FALSE(fs::exists(dir / "sub" / "prefs.json.tmp"));
    // Looks at the link itself, where exists would follow it to its target.
    EXPECT_FALSE(fs::is_symlink(dir / "link.tmp"));
    EXPECT_TRUE(fs::exists("/dev/null")) << "a link goes, never its target";
    EXPECT_EQ(DataFolder::ReadFile((dir / "save").string()), "whole");
    EXPECT_TRUE(fs::is_directory(dir / "folder.tmp")) << "only files a write leaves are removed";
}
