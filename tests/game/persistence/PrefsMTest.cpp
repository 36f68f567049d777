/*
 * Drives the manager's load and save paths end to end: a test plants, damages or removes the two
 * encrypted copies, starts the manager, and compares the loaded tree, the traced lines and the
 * bytes in storage. Copies have to be planted before Launch() or Restart(), since loading happens
 * while the manager registers. SaveFile() is the soft save and reaches the file alone, while the
 * pause and quit events save hard to file and preference store. Restart() destroys the manager, so
 * pointers taken earlier are dead and each test takes the returned one. Saved values are read back
 * from storage through FileCopy(), because the live tree would show them even if nothing had been
 * written.
 */
#include "PersistFixture.h"
#include "game/persistence/PrefsSaveOnDeactivate.h"
#include "game/persistence/Useful.h"

#include <random>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The standard fixes the output of mt19937 for a given seed, so one seed gives the same bytes on
// every run and platform and a failing case can be repeated.
std::string RandomBytes(unsigned seed, size_t n) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// What the file copy holds, decrypted.
PrefsM::AppData FileCopy(const std::string& path) {
    // The head count must be the one the file was written with; another count moves the start of
    // the text and the JSON no longer parses.
    return Useful::JsonToData<PrefsM::AppData>(Useful::readJsonFromFile(path, PrefsM::ENC_HEAD_DVCF));
}

} // namespace

TEST_F(PersistFixture, FirstLaunchStartsAFreshPlayerAndWritesNothing) {
    PrefsM* p = Launch();
    ASSERT_TRUE(p->Dat);
    const PrefsM::DeviceData& d = p->Dat->dvc;
    EXPECT_EQ(d.ID.size(), 36u);
    EXPECT_EQ(p->Dat->cmn.ID.size(), 36u);
    EXPECT_NE(d.ID, p->Dat->cmn.ID);
    EXPECT_EQ(d.Model, "Pixel 7");
    EXPECT_EQ(d.LchCnt, 1);
    EXPECT_EQ(d.LchCntV, 1);
    EXPECT_EQ(d.Life, 5);
    EXPECT_EQ(d.To1UP, 15.0f);
    EXPECT_EQ(d.MvSpd, 1.0f);
    EXPECT_EQ(d.MvAcc, 0.5f);
    EXPECT_EQ(d.VolSE, 1.0f);
    EXPECT_EQ(d.VolBG, 1.0f);
    EXPECT_TRUE(d.Haptic);
    EXPECT_EQ(d.GemCnt, 0);
    EXPECT_TRUE(p->Dat->cmn.LvDic.empty());
    EXPECT_TRUE(Traced("load default")) << trace;
    // Loading defaults must not create either copy: storage stays empty until the first save
    // moment.
    EXPECT_FALSE(fs::exists(FilePath()));
    EXPECT_FALSE(fs::exists(PrefStore::FilePath()));
    EXPECT_EQ(p->filePath(), FilePath());
}

TEST_F(PersistFixture, NextLaunchReadsTheSaveKeepsTheIdentifiersAndCountsTheLaunch) {
    PrefsM* p = Launch();
    // Taken as string copies, because Restart() destroys the manager that holds the originals.
    const std::string device = p->Dat->dvc.ID, progress = p->Dat->cmn.ID;
    p->Dat->cmn.LvDic.emplace("lv-1", LvData("lv-1", 0));
    p->SaveFile();
    EXPECT_TRUE(Traced("save soft"));
    EXPECT_EQ(FileCopy(FilePath()).cmn.WrID, device) << "the progress names the device that wrote it";

    p = Restart();
    EXPECT_TRUE(Traced("load file")) << trace;
    EXPECT_EQ(p->Dat->dvc.ID, device);
    EXPECT_EQ(p->Dat->cmn.ID, progress);
    // The first launch counted 1 and saved it; this launch loads 1 and adds one. The per-version
    // count follows to 2 because the version is unchanged.
    EXPECT_EQ(p->Dat->dvc.LchCnt, 2);
    EXPECT_EQ(p->Dat->dvc.LchCntV, 2);
    EXPECT_EQ(p->Dat->cmn.LvDic.count("lv-1"), 1u);
}

TEST_F(PersistFixture, CopyWithTheLaterSaveDateWinsAndATieGoesToTheFile) {
    // The fourth row is decided by the year alone: month, day and time are all greater on the
    // losing side. In the last row a date without seconds loses to a full one, although both name
    // the same minute.
    struct Case {
        const char* fileDt;
        const char* prefsDt;
        const char* winner;
    } cases[] = {
        {"2020-05-01T10:00:05", "2020-05-01T10:00:05", "file"},
        {"2020-05-01T10:00:04", "2020-05-01T10:00:05", "prefs"}, // the last soft save was lost
        {"2020-05-01T10:00:06", "2020-05-01T10:00:05", "file"},
        {"2021-01-01T00:00:00", "2020-12-31T23:59:59", "file"},
        {"2020/05/01 10:00", "2019-01-01T00:00:00", "prefs"}, // another date layout loses any comparison
        {"2020-05-01T10:00:05", "2020-05-01T10:00", "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileDt) + " against " + c.prefsDt);
        // The copies differ in gems and last level, so the loaded tree shows which one was taken,
        // and that both parts came from the same copy.
        PutFileJson(Doc(c.fileDt, 1, "lv-file"));
        PutPrefsJson(Doc(c.prefsDt, 2, "lv-prefs"));
        // The manager of the previous row is still alive while the copies are planted. Restart()
        // ends it without a save, so it cannot overwrite them.
        PrefsM* p = Restart();
        const bool file = std::string(c.winner) == "file";
        EXPECT_EQ(p->Dat->dvc.GemCnt, file ? 1 : 2);
        EXPECT_EQ(p->Dat->cmn.LstLv, file ? "lv-file" : "lv-prefs");
        EXPECT_TRUE(Traced(std::string("load ") + c.winner)) << trace;
    }
}

TEST_F(PersistFixture, DeletedFileIsRecoveredFromThePreferenceCopyOfTheLastBackgrounding) {
    PrefsM* p = Launch();
    p->Dat->dvc.GemCnt = 33;
    LvData lv("lv-1", 0);
    lv.GT = 2;
    p->Dat->cmn.LvDic.emplace("lv-1", lv);
    // The hard save puts 33 gems into both copies. The 40 set afterwards goes to the file only, so
    // deleting the file leaves 33 as the newest surviving value.
    World::SendAppPause(true);
    p->Dat->dvc.GemCnt = 40;
    p->SaveFile(); // reaches only the file, which is then lost
    fs::remove(FilePath());

    p = Restart();
    EXPECT_TRUE(Traced("load prefs")) << trace;
    EXPECT_EQ(p->Dat->dvc.GemCnt, 33);
    ASSERT_EQ(p->Dat->cmn.LvDic.count("lv-1"), 1u);
    EXPECT_EQ(p->Dat->cmn.LvDic.at("lv-1").GT, 2);
}

TEST_F(PersistFixture, SoftSaveLeavesThePreferenceCopyAndHardSaveWritesBothWithOneText) {
    PrefsM* p = Launch();
    World::SendAppPause(true);
    // Memory and disk are kept separately, because an entry set without a flush would change only
    // the first.
    const std::string prefsInMemory = PrefStore::GetString(PrefsM::PREFS_KEY);
    const std::string prefsOnDisk = PrefsFileBytes();
    ASSERT_FALSE(prefsInMemory.empty());

    p->Dat->dvc.GemCnt = 12;
    p->SaveFile();
    // Encrypting the same text twice gives different ciphertext, so an equal string proves the
    // entry was not rewritten at all, not merely that its data is the same.
    EXPECT_EQ(PrefStore::GetString(PrefsM::PREFS_KEY), prefsInMemory);
    EXPECT_EQ(PrefsFileBytes(), prefsOnDisk);
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 12);

    World::SendAppPause(true);
    // The copies are compared after decryption, since their ciphertexts differ even when the text
    // is one and the same.
    const std::string fromFile = Useful::readJsonFromFile(FilePath(), PrefsM::ENC_HEAD_DVCF);
    const std::string fromPrefs =
        EncStr::DecData(PrefStore::GetString(PrefsM::PREFS_KEY), PrefsM::ENC_HEAD_PRFS);
    EXPECT_FALSE(fromFile.empty());
    EXPECT_EQ(fromFile, fromPrefs);
    EXPECT_NE(PrefsFileBytes(), prefsOnDisk) << "going to the background flushes the preference store";
}

TEST_F(PersistFixture, BackgroundAndQuitSaveHardAndComingBackSavesNothing) {
    Launch();
    World::SendAppPause(true);
    EXPECT_EQ(CountTraced("save hard"), 1);
    World::SendAppPause(false);
    EXPECT_EQ(CountTraced("save hard") + CountTraced("save soft"), 1);
    // With the store's file gone, finding it again after the quit proves that the quit save
    // flushed, which a leftover from the pause could not.
    fs::remove(PrefStore::FilePath());
    World::SendAppQuit();
    EXPECT_EQ(CountTraced("save hard"), 2);
    EXPECT_TRUE(fs::exists(PrefStore::FilePath())) << "the quit save reaches storage";
}

TEST_F(PersistFixture, SaveEventLetsWorkingCopiesReachTheTreeFirst) {
    PrefsM* p = Launch();
    int calls = 0;
    int heldGems = 77; // a manager's working copy
    // The callback reaches the tree through ST() and captures the locals by reference, so they
    // must outlive the subscription. The tree holds 0 gems before the save; finding 77 in the file
    // shows the callback ran before the tree was turned into text.
    auto entry = HCallback<>::Make(nullptr, 1, [&] {
        ++calls;
        PrefsM::ST()->Dat->dvc.GemCnt = heldGems;
    });
    PrefsM::AddEvtSaveData(entry);
    PrefsM::AddEvtSaveData(entry);
    p->SaveFile();
    EXPECT_EQ(calls, 1) << "adding twice leaves one subscription";
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 77);

    PrefsM::RemEvtSaveData(entry);
    PrefsM::RemEvtSaveData(entry);
    // A subscription that survived the removal would raise the call count and write 5.
    heldGems = 5;
    p->SaveFile();
    EXPECT_EQ(calls, 1);

    PrefsM::AddEvtSaveData(entry);
    p = Restart(); // releasing the manager drops every subscriber
    p->SaveFile();
    EXPECT_EQ(calls, 1);
}

TEST_F(PersistFixture, AnotherDeviceModelKeepsOnlyTheGems) {
    // Every device value here differs from its default (Life 2 against 5, MvSpd 0.3 against 1,
    // Haptic false against true), so a value that failed to reset would show.
    PutFileJson(
        R"({"dt":"2020-05-01T10:00:00","dvc":{"ID":"dev-1","Model":"Pixel 7","Ver":")" +
        Application::Version() +
        R"(","LchCnt":30,"LchCntV":3,"Life":2,"GemCnt":120,"MvSpd":0.3,"Haptic":false,"Lang":"English"},
                "cmn":{"ID":"prog-1","LstLv":"lv-2","ld":[{"LV":1,"ID":"lv-2","GT":1}]}})");
    // Must be set before Launch(), because the load compares the saved model with the current one.
    Application::SetDeviceModel("iPhone 15");
    PrefsM* p = Launch();
    const PrefsM::DeviceData& d = p->Dat->dvc;
    EXPECT_EQ(d.GemCnt, 120);
    EXPECT_EQ(d.Life, 5);
    EXPECT_NE(d.ID, "dev-1");
    EXPECT_EQ(d.ID.size(), 36u);
    EXPECT_EQ(d.Model, "iPhone 15");
    EXPECT_EQ(d.LchCnt, 1);
    EXPECT_EQ(d.MvSpd, 1.0f);
    EXPECT_TRUE(d.Haptic);
    EXPECT_EQ(d.Lang, "");
    EXPECT_EQ(p->Dat->cmn.ID, "prog-1");
    EXPECT_EQ(p->Dat->cmn.LstLv, "lv-2");
    EXPECT_EQ(p->Dat->cmn.LvDic.at("lv-2").GT, 1);
}

// The saved model differs from the current one, yet Life stays 2 instead of returning to 5:
// without a saved ID the mismatch does not reset the device part. The load still fills in the
// current model and a new ID.
TEST_F(PersistFixture, DeviceWithoutAnIdentifierIsNotAChangeOfDevice) {
    PutFileJson(R"({"dt":"2020-05-01T10:00:00","dvc":{"Model":"Old","Ver":")" + Application::Version() +
                R"(","Life":2,"GemCnt":9}})");
    PrefsM* p = Launch();
    EXPECT_EQ(p->Dat->dvc.Life, 2);
    EXPECT_EQ(p->Dat->dvc.GemCnt, 9);
    EXPECT_EQ(p->Dat->dvc.Model, "Pixel 7");
    EXPECT_EQ(p->Dat->dvc.ID.size(), 36u);
}

TEST_F(PersistFixture, NewApplicationVersionRestartsThePerVersionState) {
    PutFileJson(R"({"dt":"2020-05-01T10:00:00","dvc":{"ID":"dev-1","Model":"Pixel 7","Ver":"0.0.9",
                "LchCnt":3,"LchCntV":2,"DrawQAuto":-1,"Life":2,"GemCnt":50}})");
    PrefsM* p = Launch();
    const PrefsM::DeviceData& d = p->Dat->dvc;
    // The total goes on from 3 to 4, while the per-version count drops its 2 and counts this
    // launch as 1. Life and DrawQAuto return to their defaults; gems and ID carry over.
    EXPECT_EQ(d.LchCnt, 4);
    EXPECT_EQ(d.LchCntV, 1);
    EXPECT_EQ(d.DrawQAuto, 0);
    EXPECT_EQ(d.Life, 5);
    EXPECT_EQ(d.GemCnt, 50);
    EXPECT_EQ(d.ID, "dev-1");
}

TEST_F(PersistFixture, UnreadableFileLoadsThePreferenceCopyAndNeitherIsRewrittenBeforeTheNextSave) {
    const std::string good = [] {
        EncStr::Bytes b = EncStr::EncDataToByte(Doc("2020-05-01T10:00:00", 3), PrefsM::ENC_HEAD_DVCF);
        return std::string(b.begin(), b.end());
    }();
    // The rows fail in different ways: 256 bytes are whole cipher blocks but 23 are not, and the
    // plain JSON has a later date that would win if it were accepted unencrypted. Cutting 16 bytes
    // leaves whole blocks that now end in JSON text, whose characters are 0x20 or above and so
    // cannot be padding, which runs from 1 to 16. Cutting one byte breaks the last block.
    const std::string unreadable[] = {
        RandomBytes(1, 256),
        RandomBytes(2, 23),
        "",
        Doc("2030-01-01T00:00:00", 1),
        good.substr(0, good.size() - 16),
        good.substr(0, good.size() - 1),
    };
    for (const std::string& bytes : unreadable) {
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 24)));
        PutFile(bytes);
        PutPrefsJson(Doc("2020-05-01T10:00:00", 8));
        const std::string prefsOnDisk = PrefsFileBytes();
        PrefsM* p = Restart();
        EXPECT_EQ(p->Dat->dvc.GemCnt, 8);
        EXPECT_TRUE(Traced("load prefs")) << trace;
        // The load must leave the damaged file as it found it; only a save may replace it.
        EXPECT_EQ(FileBytes(), bytes);
        EXPECT_EQ(PrefsFileBytes(), prefsOnDisk);
    }
    PrefsM::ST()->SaveFile();
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 8) << "the next save replaces the unreadable file";
}

TEST_F(PersistFixture, BothCopiesUnreadableStartAFreshPlayerWithoutTouchingEither) {
    // The rows get further each time: text that is not Base64, Base64 of three whole blocks that
    // yields no document, a proper ciphertext of broken JSON, and valid JSON that is not an
    // object.
    struct Case {
        std::string file, prefs; // raw bytes of the file, raw text of the preference entry
    } cases[] = {
        {RandomBytes(3, 320), "not Base64 at all"},
        {RandomBytes(4, 64), EncStr::ToBase64(EncStr::Bytes(48, 0x5a))},
        {"", EncStr::EncData("{\"dt\": \"2020-05-01T10:00:00\", broken", PrefsM::ENC_HEAD_PRFS)},
        {[] {
             EncStr::Bytes b = EncStr::EncDataToByte("[1, 2, 3]", PrefsM::ENC_HEAD_DVCF);
             return std::string(b.begin(), b.end());
         }(),
         EncStr::EncData("null", PrefsM::ENC_HEAD_PRFS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs);
        PutFile(c.file);
        PutPrefsText(c.prefs);
        const std::string prefsOnDisk = PrefsFileBytes();
        PrefsM* p = Restart();
        EXPECT_TRUE(Traced("load default")) << trace;
        EXPECT_EQ(p->Dat->dvc.LchCnt, 1);
        EXPECT_EQ(p->Dat->dvc.Life, 5);
        EXPECT_EQ(p->Dat->dvc.ID.size(), 36u);
        EXPECT_EQ(p->Dat->cmn.ID.size(), 36u);
        EXPECT_EQ(FileBytes(), c.file);
        EXPECT_EQ(PrefsFileBytes(), prefsOnDisk);
    }
}

TEST_F(PersistFixture, CopyOfTheWrongTypesLoadsWithDefaultsForThoseValues) {
    // A value of the wrong type costs only itself: Life falls back to 5 and Haptic to true while
    // the gems stay 17, and the array in place of "cmn" gives fresh progress with a new ID.
    PutFileJson(R"({"dt":"2020-05-01T10:00:00","dvc":{"ID":"dev-1","Model":"Pixel 7","Ver":")" +
                Application::Version() + R"(","Life":"many","GemCnt":17,"Haptic":"yes"},"cmn":[]})");
    PrefsM* p = Launch();
    EXPECT_TRUE(Traced("load file"));
    EXPECT_EQ(p->Dat->dvc.GemCnt, 17);
    EXPECT_EQ(p->Dat->dvc.Life, 5);
    EXPECT_TRUE(p->Dat->dvc.Haptic);
    EXPECT_EQ(p->Dat->cmn.ID.size(), 36u);
}

TEST_F(PersistFixture, TemporaryLeftByAKilledSaveNeverReplacesTheGoodCopy) {
    PrefsM* p = Launch();
    p->Dat->dvc.GemCnt = 5;
    p->SaveFile();
    const std::string tmp = FilePath() + std::string(DataFolder::TEMP_SUFFIX);
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // restart.
    std::ofstream(tmp, std::ios::binary) << RandomBytes(5, 40); // a save killed halfway

    p = Restart();
    EXPECT_TRUE(Traced("load file")) << trace;
    EXPECT_EQ(p->Dat->dvc.GemCnt, 5);
    EXPECT_FALSE(fs::exists(tmp)) << "the stale temporary is removed at start";
    p->Dat->dvc.GemCnt = 6;
    p->SaveFile();
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 6);
    EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(PersistFixture, FailedFileWriteKeepsTheOldCopyAndTheNextSaveTriesAgain) {
    PrefsM* p = Launch();
    p->Dat->dvc.GemCnt = 1;
    p->SaveFile();
    const std::string blocker = FilePath() + std::string(DataFolder::TEMP_SUFFIX);
    fs::create_directory(blocker); // the write cannot create its temporary file
    p->Dat->dvc.GemCnt = 2;
    p->SaveFile();
    // The write fails at the temporary, before the real file is touched, so storage keeps 1 while
    // the tree in memory keeps 2 for the next attempt.
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 1);
    EXPECT_EQ(p->Dat->dvc.GemCnt, 2);
    fs::remove(blocker);
    p->SaveFile();
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 2);
}

TEST_F(PersistFixture, SaveThatCannotWriteSaysSoOnceTracesWhyAndKeepsBothCopies) {
    PrefsM* p = Launch();
    p->Dat->dvc.GemCnt = 1;
    World::SendAppPause(true);
    World::SendAppPause(false);
    const std::string fileBefore = FileBytes(), prefsBefore = PrefsFileBytes();
    // Folders where both temporaries must go: every write fails, for root too.
    const std::string fileBlock = FilePath() + std::string(DataFolder::TEMP_SUFFIX);
    const std::string prefsBlock = PrefStore::FilePath() + std::string(DataFolder::TEMP_SUFFIX);
    fs::create_directory(fileBlock);
    fs::create_directory(prefsBlock);
    p->Dat->dvc.GemCnt = 2;
    // Drops the successful hard save made above, so that the counts below cover the failing saves
    // only.
    trace.clear();
    ::testing::internal::CaptureStderr();
    // Three saves fail in a row: hard, soft, hard. That gives the two hard and one soft failure
    // lines counted below; coming back from the background adds none.
    World::SendAppPause(true);
    World::SendAppPause(false);
    p->SaveFile();
    World::SendAppPause(true);
    World::SendAppPause(false);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountTraced("save failed hard Is_a_directory"), 2) << trace;
    EXPECT_EQ(CountTraced("save failed soft Is_a_directory"), 1) << trace;
    EXPECT_EQ(CountTraced("save hard") + CountTraced("save soft"), 0) << trace;
    // The first failure names both copies; the ones after it stay quiet.
    const size_t first = err.find("could not be saved");
    // The message reaches stderr although the fixture has switched the log off.
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find("preference store"), std::string::npos) << err;
    EXPECT_NE(err.find(PrefsM::DVCF_NAME), std::string::npos) << err;
    EXPECT_EQ(err.find("could not be saved", first + 1), std::string::npos) << err;
    EXPECT_EQ(FileBytes(), fileBefore);
    EXPECT_EQ(PrefsFileBytes(), prefsBefore);

    // Once the folder can be written again, the next save moment writes both.
    fs::remove(fileBlock);
    fs::remove(prefsBlock);
    trace.clear();
    World::SendAppPause(true);
    EXPECT_TRUE(Traced("save hard")) << trace;
    EXPECT_EQ(FileCopy(FilePath()).dvc.GemCnt, 2);
    EXPECT_NE(PrefsFileBytes(), prefsBefore);
}

TEST_F(PersistFixture, NoTreeMeansNoSave) {
    PrefsM* p = Launch();
    // Without a tree there is nothing to write, so all three save routes, soft, pause and quit,
    // must skip instead of replacing a copy with an empty one.
    p->Dat.reset();
    p->SaveFile();
    World::SendAppPause(true);
    World::SendAppQuit();
    EXPECT_FALSE(fs::exists(FilePath()));
    EXPECT_EQ(CountTraced("save soft") + CountTraced("save hard"), 0);
}

TEST_F(PersistFixture, SettingsScreenClosingAfterChangesMakesOneSoftSave) {
    Launch();
    GameObject* screen = GameObject::Create("Settings");
    auto* saver = screen->AddComponent<PrefsSaveOnDeactivate>();
    Frames(1);
    screen->SetActive(false);
    EXPECT_EQ(CountTraced("save soft"), 0) << "nothing changed";

    screen->SetActive(true);
    saver->SetSaveFlag(); // two moves of a slider
    saver->SetSaveFlag();
    screen->SetActive(false);
    EXPECT_EQ(CountTraced("save soft"), 1);
    // Closing the screen clears the flag with the save, which is why opening and closing it again
    // saves nothing.
    EXPECT_FALSE(saver->SaveFlag());
    screen->SetActive(true);
    screen->SetActive(false);
    EXPECT_EQ(CountTraced("save soft"), 1);

    screen->SetActive(true);
    saver->SetSaveFlag();
    World::SendAppQuit();
    EXPECT_FALSE(saver->SaveFlag()) << "the quit save covers the change";
    // Tears down the screen while it is still active. A flag left set by the quit could cause a
    // second soft save here, so the count must stay at 1.
    World::Reset();
    EXPECT_EQ(CountTraced("save soft"), 1);
}
