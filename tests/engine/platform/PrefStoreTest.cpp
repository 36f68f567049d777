/*
 * Checks that a store of text values keeps its changes in memory until Save writes them to a file
 * in the data folder, and how it copes with damaged files and failed writes. The store is static,
 * so each test starts by pointing the data folder at a directory of its own and resetting the
 * store. The usual path is to set values, save, reset and read again, where the first read after a
 * reset loads the file. Tests of bad input write the file's bytes directly and compare them
 * afterwards.
 */
#include "engine/platform/PrefStore.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh data folder and an unloaded store per test. Reload() stands for a new run of the program.
struct PrefStoreTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("dd-prefstore-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since a stale file would
        // be loaded as this test's data.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Application::SetDataDir(dir.string());
        Log::SetEnabled(false);
        PrefStore::Reset();
    }
    void TearDown() override {
        // The store, the log switch and the data folder are shared by the whole process, so each
        // is put back before the next test.
        PrefStore::Reset();
        Log::SetEnabled(true);
        Application::SetDataDir("");
        fs::remove_all(dir);
    }
    // Drops the values in memory without saving them, so whatever can be read afterwards came from
    // the file.
    static void Reload() { PrefStore::Reset(); }
    static std::string OnDisk() { return DataFolder::ReadFile(PrefStore::FilePath()).value_or("<none>"); }
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on. Binary mode keeps newlines unchanged.
    static void PutOnDisk(const std::string& bytes) {
        std::ofstream(PrefStore::FilePath(), std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(PrefStoreTest, SavedTextsComeBackInTheNextRun) {
    const std::string awkward = "line\nbreak \"quoted\" \\ tab\t \xC3\xA9\xE6\x97\xA5 {\"json\": 1}";
    PrefStore::SetString("plain", "value");
    PrefStore::SetString("awkward", awkward);
    PrefStore::SetString("empty", "");
    ASSERT_TRUE(PrefStore::Save());
    Reload();
    EXPECT_EQ(PrefStore::GetString("plain"), "value");
    EXPECT_EQ(PrefStore::GetString("awkward"), awkward);
    EXPECT_TRUE(PrefStore::HasKey("empty"));
    // A stored empty text counts as a value, so the fallback is not used; only a missing key
    // brings it.
    EXPECT_EQ(PrefStore::GetString("empty", "fallback"), "");
    EXPECT_FALSE(PrefStore::HasKey("never"));
    EXPECT_EQ(PrefStore::GetString("never", "fallback"), "fallback");
}

TEST_F(PrefStoreTest, ChangesReachStorageOnlyThroughSave) {
    PrefStore::SetString("k", "saved");
    ASSERT_TRUE(PrefStore::Save());
    PrefStore::SetString("k", "unsaved");
    PrefStore::SetString("other", "unsaved");
    EXPECT_EQ(PrefStore::GetString("k"), "unsaved");
    Reload();
    EXPECT_EQ(PrefStore::GetString("k"), "saved");
    EXPECT_FALSE(PrefStore::HasKey("other"));
}

TEST_F(PrefStoreTest, DeletionsAreSavedLikeAnyChange) {
    PrefStore::SetString("a", "1");
    PrefStore::SetString("b", "2");
    PrefStore::Save();
    PrefStore::DeleteKey("a");
    // Deleting a key that doesn't exist must neither fail nor disturb the others.
    PrefStore::DeleteKey("absent");
    PrefStore::Save();
    Reload();
    EXPECT_FALSE(PrefStore::HasKey("a"));
    EXPECT_EQ(PrefStore::GetString("b"), "2");
    PrefStore::DeleteAll();
    PrefStore::Save();
    Reload();
    EXPECT_FALSE(PrefStore::HasKey("b"));
}

TEST_F(PrefStoreTest, ReadsLazilyFromTheFolderSetAtFirstUse) {
    PrefStore::SetString("where", "first folder");
    PrefStore::Save();
    const fs::path second = dir / "second";
    fs::create_directories(second);
    Application::SetDataDir(second.string());
    EXPECT_EQ(PrefStore::GetString("where"), "first folder") << "the loaded store stays until Reset";
    Reload();
    EXPECT_FALSE(PrefStore::HasKey("where"));
}

TEST_F(PrefStoreTest, CorruptFileStartsEmptyAndStaysUntouchedUntilTheNextSave) {
    // The explicit length of 12 keeps the bytes after the embedded zero; built from the pointer
    // alone, the string would end after one byte. The others are an object without its closing
    // brace, an array, a bare string and an empty file.
    const std::string corrupt[] = {
        std::string("\x93\x00\xff\x12garbage\x80", 12), "{\"k\": \"v\"", "[\"k\", \"v\"]", "\"k\"", "",
    };
    for (const std::string& bytes : corrupt) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        PutOnDisk(bytes);
        // Needed on each pass, because the previous one left "k" loaded in memory.
        Reload();
        EXPECT_FALSE(PrefStore::HasKey("k"));
        EXPECT_TRUE(PrefStore::Save()) << "nothing changed, nothing to write";
        EXPECT_EQ(OnDisk(), bytes);
        PrefStore::SetString("k", "new");
        ASSERT_TRUE(PrefStore::Save());
        Reload();
        EXPECT_EQ(PrefStore::GetString("k"), "new");
    }
}

TEST_F(PrefStoreTest, EntriesThatAreNotTextsAreDroppedAndTheRestKept) {
    // No Reload is needed: SetUp left the store unloaded, so the first GetString reads these
    // bytes.
    PutOnDisk(R"({"n": 5, "good": "yes", "obj": {"a": "b"}, "nul": null})");
    EXPECT_EQ(PrefStore::GetString("good"), "yes");
    EXPECT_FALSE(PrefStore::HasKey("n"));
    EXPECT_FALSE(PrefStore::HasKey("obj"));
    EXPECT_FALSE(PrefStore::HasKey("nul"));
}

TEST_F(PrefStoreTest, FailedSaveKeepsTheChangesForTheNextTry) {
    PrefStore::SetString("k", "v");
    // A folder where the store's temporary file must go blocks the write.
    const fs::path blocker = PrefStore::FilePath() + std::string(DataFolder::TEMP_SUFFIX);
    fs::create_directory(blocker);
    EXPECT_FALSE(PrefStore::Save());
    fs::remove(blocker);
    // Nothing is set again between the two saves, so the value read back below can only come from
    // the change kept after the failure.
    EXPECT_TRUE(PrefStore::Save());
    Reload();
    EXPECT_EQ(PrefStore::GetString("k"), "v");
}
