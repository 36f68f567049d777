// The settings record's JSON rules, the shipped default as the build encrypts it, and the manager's start-up
// and download merge against a fresh data folder and content folder.

#include "game/services/AppSettingM.h"

#include "../core/GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/Useful.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Setting = AppSettingM::AppSetting;

namespace {

// Binary mode keeps encrypted bytes unchanged. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // a caller starts the manager or the tool. Earlier contents are replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Takes a copy so that constants and temporaries can be passed although ToJson wants an address.
// The tests compare records through this text, which covers all the keys at once.
std::string Text(Setting s) {
    return Useful::ToJson(&s);
}

// The authored default in the source tree.
std::string SourceDefault() {
    return ReadAll(fs::path(DRIPDALE_SOURCE_CONTENT_DIR) / "settings" / "AppSetting.json");
}

// Every key in order, at its "not provided" value.
constexpr const char* EMPTY_DOC =
    R"({"Update":{"NewestVer":"0.0.0","IgnoreUpdateList":null,"IgnoreUpdateUnder":"0.0.0"},)"
    R"("Loading2":{"FadeinDur":-1.0,"WorkTime":-1.0,"ProgBarSpd":-1.0,"QCPassTime":-1.0},"Tutorial":{},)"
    R"("Review":{"LchCntVer":-1,"UnlockCnt":-1,"TodayLvCnt":-1,"SpanDays":-1},)"
    R"("NoLife":{"UnlockMin":0,"UnlockMax":0,"WaitMin":0,"WaitMax":0,"NeedGemCnt":0,"AdRewardCnt":0},)"
    R"("Life":{"BonusSpan":0},"Gem":{"DefCnt":-1,"BonusSapn":-1,"BonusCnt":-1},)"
    R"("Ads":{"LvUnlockRange":-1,"LoadRetryCnt":-1,"LoadRetrySpan":-1.0,"LoadRetryCoolTime":-1.0,)"
    R"("IStitialSpanFirst":-1.0,"IStitialSpan":-1.0,"IStitialSpanComeback":-1.0,"RewerdSpanShow":-1.0,)"
    R"("RewerdSpanShowed":-1.0,"IsShowAtStageClear":-1,"IsShowAtDead":-1,"IsShowAtRefillByGem":-1,)"
    R"("IsShowAtMenuClose":-1},"CmnURL":{"URLForErr":"","Twitter":"-"},"URLs":[]})";

} // namespace

// ---- the record ------------------------------------------------------------------------------------------

TEST(AppSettingRecord, NewRecordWritesEveryKeyInOrderAtItsNotProvidedValue) {
    EXPECT_EQ(Text(Setting{}), EMPTY_DOC);
    // A record at its defaults is not complete, so the defaults can be told apart from real
    // settings.
    EXPECT_FALSE(Setting{}.IsAllOK());
}

TEST(AppSettingRecord, MissingKeysKeepTheirSentinelsAndUnknownKeysAreIgnored) {
    // Three kinds of noise are mixed in: unknown keys at several depths, a text where a number
    // belongs, and a bare 7 among the objects of a list. None of them may make the whole read
    // fail.
    const Setting s = Useful::JsonToData<Setting>(
        R"({"Nope":{"x":1},"Ads":{"IsShowAtDead":1,"Bogus":5,"IStitialSpan":90},"Gem":{},)"
        R"("Loading2":{"FadeinDur":"fast","WorkTime":2},"URLs":[{"OSID":"ggla","Extra":true},7]})");
    // Starts from a new record, so fields not set here are expected at their \"not provided\"
    // values.
    Setting want;
    want.Ads.IsShowAtDead = 1;
    want.Ads.IStitialSpan = 90.0f;
    want.Loading2.WorkTime = 2.0f; // an integer is a fine float; a text is not, so FadeinDur stays unset
    want.URLs.resize(1);
    want.URLs[0].OSID = "ggla"; // the element of the wrong type is skipped
    EXPECT_EQ(Text(s), Text(want));
}

// Null and a value of the wrong type count as absent, while an empty list counts as given. In the
// last case the 3 is skipped and the two texts remain, hence size 2.
TEST(AppSettingRecord, IgnoreUpdateListTellsAbsentFromEmpty) {
    struct Case {
        const char* doc;
        bool present;
        size_t size;
    } cases[] = {{R"({"Update":{}})", false, 0},
                 {R"({"Update":{"IgnoreUpdateList":null}})", false, 0},
                 {R"({"Update":{"IgnoreUpdateList":"1.0.0"}})", false, 0}, // wrong type: not provided
                 {R"({"Update":{"IgnoreUpdateList":[]}})", true, 0},
                 {R"({"Update":{"IgnoreUpdateList":["1.0.0",3,"1.1.0"]}})", true, 2}};
    for (const Case& c : cases) {
        Setting s = Useful::JsonToData<Setting>(c.doc);
        // Stops here on a mismatch; the size check below treats an absent list as an empty one and
        // could not tell them apart.
        ASSERT_EQ(s.Update.IgnoreUpdateList.has_value(), c.present) << c.doc;
        EXPECT_EQ(s.Update.IgnoreUpdateList.value_or(std::vector<std::string>{}).size(), c.size) << c.doc;
        // What was read is written back the same way.
        EXPECT_EQ(Text(Useful::JsonToData<Setting>(Text(s))), Text(s)) << c.doc;
    }
}

TEST(AppSettingRecord, AnOverwriteKeepsWhatTheNewTextIsSilentAbout) {
    // Starts from a full record, so a field wrongly reset by the overwrite would show up in the
    // comparison.
    Setting s = Useful::JsonToData<Setting>(SourceDefault());
    const Setting before = s;
    ASSERT_TRUE(Useful::JsonToDataOverwrite(R"({"Ads":{"IStitialSpan":45.5},"URLs":[]})", s));
    Setting want = before;
    want.Ads.IStitialSpan = 45.5f;
    want.URLs.clear(); // a list is replaced whole
    EXPECT_EQ(Text(s), Text(want));
    // An array and a broken document are both refused, and the last check shows that neither left
    // a partial change behind.
    EXPECT_FALSE(Useful::JsonToDataOverwrite("[1,2]", s));
    EXPECT_FALSE(Useful::JsonToDataOverwrite("{\"Ads\":", s));
    EXPECT_EQ(Text(s), Text(want));
}

TEST(AppSettingRecord, TheShippedDefaultIsCompleteAndEachMissingPartMakesItIncomplete) {
    const Setting full = Useful::JsonToData<Setting>(SourceDefault());
    // Has to hold first, or the cases below would be incomplete whatever they spoil.
    ASSERT_TRUE(full.IsAllOK());
    const struct {
        const char* what;
        // Each function breaks one field of an otherwise complete record, using that field's own
        // unset value: -1, 0, \"0.0.0\", \"-\" or an empty text. A new field that IsAllOK requires
        // needs a row here.
        void (*spoil)(Setting&);
    } cases[] = {
        {"newest version unset", [](Setting& s) { s.Update.NewestVer = "0.0.0"; }},
        {"ignore list absent", [](Setting& s) { s.Update.IgnoreUpdateList.reset(); }},
        {"ignore-under unset", [](Setting& s) { s.Update.IgnoreUpdateUnder = "0.0.0"; }},
        {"negative loading time", [](Setting& s) { s.Loading2.QCPassTime = -1; }},
        {"negative review count", [](Setting& s) { s.Review.SpanDays = -1; }},
        {"zero wait", [](Setting& s) { s.NoLife.WaitMax = 0; }},
        {"zero bonus span", [](Setting& s) { s.Life.BonusSpan = 0; }},
        {"negative gem count", [](Setting& s) { s.Gem.DefCnt = -1; }},
        {"negative ad flag", [](Setting& s) { s.Ads.IsShowAtMenuClose = -1; }},
        {"no error page", [](Setting& s) { s.CmnURL.URLForErr = ""; }},
        {"social page unset", [](Setting& s) { s.CmnURL.Twitter = "-"; }},
        {"store entry without OS", [](Setting& s) { s.URLs.back().OSID = ""; }},
        {"store entry without version", [](Setting& s) { s.URLs.front().OSVer = -1; }},
    };
    for (const auto& c : cases) {
        // A new copy each time, so that the damage of one case cannot hide a missing check in the
        // next. The two store cases also need the default to list at least one store entry.
        Setting s = full;
        c.spoil(s);
        EXPECT_FALSE(s.IsAllOK()) << c.what;
    }
    Setting hidden = full;
    // For this field \"-\" means not provided and empty is a real choice, unlike the error page,
    // where empty means missing.
    hidden.CmnURL.Twitter = ""; // an empty social page hides its button, which is complete
    EXPECT_TRUE(hidden.IsAllOK());
}

// ---- the manager
// -------------------------------------------------------------------------------------------

struct AppSettingFixture : GameFixture {
    fs::path dir;
    // The content root is shared by the whole process, and TearDown puts it back for the tests
    // that follow.
    std::string savedRoot;
    // Static because the callback is a plain function with no fixture to reach; SetUp sets it back
    // to zero for each test.
    static inline int s_fired = 0;
    static void OnNewData() { ++s_fired; }
    static void Subscribe() { AppSettingM::AddEventNewDataLoaded(HCallback<>::Make(&OnNewData)); }

    void SetUp() override {
        GameFixture::SetUp();
        // The process id and the test's name together give each test its own folder, even when
        // several run at once.
        dir = fs::temp_directory_path() / ("dd-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // The data folder and the cleared statics must be in place before a test creates the
        // manager, which reads the stored copy as it starts.
        engine::Application::SetDataDir((dir / "data").string());
        savedRoot = engine::Content::Root();
        AppSettingM::ResetStatics();
        s_fired = 0;
    }
    void TearDown() override {
        GameFixture::TearDown();
        AppSettingM::ResetStatics();
        engine::Content::SetRoot(savedRoot);
        engine::Application::SetDataDir("");
        fs::remove_all(dir);
    }

    // Reads shipped content from a folder of the test's own.
    fs::path UseOwnContent() {
        const fs::path content = dir / "content";
        const fs::path shipped = content / AppSettingM::IncludePath();
        fs::create_directories(shipped.parent_path());
        engine::Content::SetRoot(content.string());
        return shipped;
    }

    // Creates the manager as start-up does; its registration assembles the settings. stderr is captured.
    AppSettingM* Start(std::string* err = nullptr) {
        ::testing::internal::CaptureStderr();
        // Adding the component runs the whole start-up, so the settings are ready, and its
        // messages captured, when this returns.
        AppSettingM* m = engine::GameObject::Create("Manager")->AddComponent<AppSettingM>();
        const std::string e = ::testing::internal::GetCapturedStderr();
        if (err) *err = e;
        return m;
    }
    // Only releases the current manager, and does nothing if there is none; the caller must call
    // Start for a new one. The object is destroyed at once so that the old instance is gone by
    // then.
    void Restart() {
        if (AppSettingM::IsExistSton()) engine::World::DestroyImmediate(AppSettingM::ST()->gameObject());
    }

    fs::path StoredPath() const { return dir / "data" / AppSettingM::FILE_NAME; }
    std::string Stored() const {
        // Stored files use their own head byte count, separate from the one for the shipped
        // default; reading and writing here must use the same one.
        return Useful::readJsonFromFile(StoredPath().string(), AppSettingM::ENC_HEAD_FILE);
    }
    void PutStored(const std::string& json) const {
        Useful::saveJsonToFile(json, StoredPath().string(), AppSettingM::ENC_HEAD_FILE);
    }

    // Runs the build's settings tool; its exit status.
    static int RunTool(const fs::path& src, const fs::path& out) {
        // Each path is wrapped in single quotes for the shell, so spaces are fine but a path
        // containing a single quote would break the command.
        const std::string cmd = std::string("'") + DRIPDALE_BINARY_DIR + "/enc_settings' '" + src.string() +
                                "' '" + out.string() + "' 2>/dev/null";
        // Returns the raw status from the system call; the tests only ask whether it is zero.
        return std::system(cmd.c_str());
    }
};

TEST_F(AppSettingFixture, StartReadsTheBuildsEncryptedDefaultAndNothingElse) {
    // The build's content folder, beside the test program.
    const fs::path shipped = fs::path(engine::Content::Root()) / AppSettingM::IncludePath();
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    EXPECT_FALSE(fs::exists(shipped.parent_path() / "AppSetting.json")) << "the plain document must not ship";
    // A key name that occurs in the plain document must not be readable in the shipped bytes.
    EXPECT_EQ(ReadAll(shipped).find("IsShowAtDead"), std::string::npos) << "the shipped default is encrypted";

    std::string err;
    AppSettingM* m = Start(&err);
    EXPECT_EQ(err, "");
    // The expected record comes from the source tree, so this also shows that encrypting lost
    // nothing on the way.
    EXPECT_EQ(Text(m->Dat), Text(Useful::JsonToData<Setting>(SourceDefault())));
    EXPECT_TRUE(m->Dat.IsAllOK());
    EXPECT_EQ(m->Dat.Ads.IsShowAtStageClear, 1);
    EXPECT_EQ(m->Dat.Ads.IsShowAtDead, 1);
    EXPECT_EQ(m->Dat.Loading2.FadeinDur, 0.5f);
    EXPECT_EQ(AppSettingM::ST(), m);
    EXPECT_FALSE(fs::exists(StoredPath())) << "a first start without a download writes nothing";
}

TEST_F(AppSettingFixture, TheToolsOutputReadsBackThroughTheManager) {
    const fs::path out = UseOwnContent();
    const fs::path src = dir / "src.json";
    WriteAll(src, R"({"Gem":{"DefCnt":40,"BonusSapn":90,"BonusCnt":25},"Ads":{"IsShowAtDead":0},)"
                  R"("Update":{"IgnoreUpdateList":["0.0.9"]}})");
    ASSERT_EQ(RunTool(src, out), 0) << "an incomplete document is only warned about";
    // Three head bytes: the 16-byte block count fits 3 + the document's length.
    const std::string bytes = ReadAll(out);
    // The length is taken from the decrypted text, not from the source document, so the check does
    // not depend on the tool keeping the layout.
    const std::string json = EncStr::DecDataFrByte(EncStr::Bytes(bytes.begin(), bytes.end()), 3);
    // Padding adds at least one byte, so an exact fit grows by a whole block: 12 characters and 3
    // head bytes make 15 and fill 16, while 13 make 16 and need 32.
    EXPECT_EQ(bytes.size(), 16 * ((3 + json.size()) / 16 + 1));

    AppSettingM* m = Start();
    EXPECT_EQ(m->Dat.Gem.DefCnt, 40);
    EXPECT_EQ(m->Dat.Gem.BonusCnt, 25);
    EXPECT_EQ(m->Dat.Ads.IsShowAtDead, 0);
    // The document leaves this key out, and the build's own default is not consulted while the
    // content root points elsewhere, so it stays unset.
    EXPECT_EQ(m->Dat.Ads.IsShowAtStageClear, -1);
    ASSERT_TRUE(m->Dat.Update.IgnoreUpdateList.has_value());
    EXPECT_EQ(*m->Dat.Update.IgnoreUpdateList, std::vector<std::string>{"0.0.9"});
}

TEST_F(AppSettingFixture, TheToolRefusesDocumentsTheGameWouldMisread) {
    const fs::path out = UseOwnContent();
    const char* bad[] = {
        R"({"Ads":{"IsShowAtDaed":1}})",          // a misspelt key
        R"({"Adds":{}})",                         // a misspelt record
        R"({"Gem":{"DefCnt":"100"}})",            // a number as text
        R"({"Gem":{"DefCnt":1.5}})",              // not a whole number
        R"({"URLs":[{"OSID":"ggla"},"x"]})",      // an element of the wrong type
        R"({"Update":{"IgnoreUpdateList":"a"}})", // a list as text
        R"([1,2])",
        R"({"Gem":)",
    };
    // The output path is shared by all the cases and must not appear after a single one of them: a
    // refusal leaves no file behind.
    for (const char* doc : bad) {
        const fs::path src = dir / "bad.json";
        WriteAll(src, doc);
        EXPECT_NE(RunTool(src, out), 0) << doc;
        EXPECT_FALSE(fs::exists(out)) << doc;
    }
}

TEST_F(AppSettingFixture, AnUnusableShippedDefaultSaysSoAndLeavesEverySettingUnset) {
    // The last three cases are filled in below by index, so their order in the table must match.
    const fs::path shipped = UseOwnContent();
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"missing", false, "", "cannot open"},
        {"empty", true, "", "cannot be decrypted"},
        {"plain JSON", true, SourceDefault(), "cannot be decrypted"},
        {"truncated", true, "", "cannot be decrypted"},
        {"encrypted with other head bytes", true, "", "not a JSON object"},
        {"encrypted non-object", true, "", "not a JSON object"},
    };
    {
        const EncStr::Bytes good = EncStr::EncDataToByte(SourceDefault(), AppSettingM::ENC_HEAD_DEFT);
        // Forty bytes are two and a half blocks of 16, so the cut text cannot be decrypted at all.
        cases[3].bytes.assign(good.begin(), good.begin() + 40);
        // Written with one head byte fewer than the reader skips. It still decrypts, so the
        // failure shows later, when the text is parsed.
        const EncStr::Bytes shifted = EncStr::EncDataToByte(SourceDefault(), AppSettingM::ENC_HEAD_DEFT - 1);
        cases[4].bytes.assign(shifted.begin(), shifted.end()); // the reader drops the '{'
        // Correctly encrypted and valid JSON, but an array, so it gets past decryption and is
        // turned down for its shape.
        const EncStr::Bytes list = EncStr::EncDataToByte("[1,2,3]", AppSettingM::ENC_HEAD_DEFT);
        cases[5].bytes.assign(list.begin(), list.end());
    }
    for (const Case& c : cases) {
        // Clears the previous case's file, so a missing one is really missing.
        fs::remove(shipped);
        if (c.present) WriteAll(shipped, c.bytes);
        std::string err;
        AppSettingM* m = Start(&err);
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find("every setting stays unset"), std::string::npos) << c.what;
        EXPECT_EQ(Text(m->Dat), EMPTY_DOC) << c.what;
        // Releases this manager so that the next case starts a new one and reads the file again.
        Restart();
    }
}

TEST_F(AppSettingFixture, TheStoredCopyOverridesTheDefaultWhereItSpeaks) {
    PutStored(R"({"Ads":{"IStitialSpan":300,"IsShowAtDead":0},"Gem":{"DefCnt":7}})");
    AppSettingM* m = Start();
    // The shipped default forms the base and the stored values go on top; keys the stored copy
    // leaves out keep the default.
    Setting want = Useful::JsonToData<Setting>(SourceDefault());
    want.Ads.IStitialSpan = 300.0f;
    want.Ads.IsShowAtDead = 0;
    want.Gem.DefCnt = 7;
    EXPECT_EQ(Text(m->Dat), Text(want));

    // A damaged stored copy is ignored.
    Restart();
    // The previous stored values must be gone as well: the result is the plain default, with no
    // trace of the 300 or the 7.
    WriteAll(StoredPath(), "not encrypted");
    m = Start();
    EXPECT_EQ(Text(m->Dat), Text(Useful::JsonToData<Setting>(SourceDefault())));
}

TEST_F(AppSettingFixture, ADownloadThatChangesSomethingIsStoredMergedAndAnnounced) {
    AppSettingM* m = Start();
    // Subscribed after start-up, so the count covers just the download.
    Subscribe();
    m->onDownloaded(R"({"Ads":{"IStitialSpan":75},"Unknown":1})");
    EXPECT_EQ(m->Dat.Ads.IStitialSpan, 75.0f);
    EXPECT_EQ(s_fired, 1);
    EXPECT_EQ(Stored(), Text(m->Dat)) << "the stored copy is the merged settings, not the raw download";

    // The next start runs on the stored copy, and the same download again changes nothing.
    Restart();
    // The release above dropped the subscriber too, hence the new subscription; without it the
    // zero counts below would prove nothing.
    m = Start();
    Subscribe();
    EXPECT_EQ(m->Dat.Ads.IStitialSpan, 75.0f);
    const auto written = fs::last_write_time(StoredPath());
    s_fired = 0;
    // The same value again, an empty object, no text, broken text and a list: each leaves the
    // settings as they are, so there is no announcement.
    for (const char* same : {R"({"Ads":{"IStitialSpan":75}})", "{}", "", "not json", "[]"}) {
        m->onDownloaded(same);
        EXPECT_EQ(s_fired, 0) << same;
    }
    // An unchanged time shows that the file was not even rewritten with equal contents.
    EXPECT_EQ(fs::last_write_time(StoredPath()), written);
    EXPECT_EQ(m->Dat.Ads.IStitialSpan, 75.0f);
}

TEST_F(AppSettingFixture, TheNewDataEventHoldsOneEntryPerCallbackAndForgetsThemOnRelease) {
    AppSettingM* m = Start();
    // Each call builds a new callback around the same function. The two count as equal, so one
    // download fires once, not twice.
    Subscribe();
    Subscribe();
    m->onDownloaded(R"({"Gem":{"DefCnt":1}})");
    EXPECT_EQ(s_fired, 1);
    // Despite its name, this removes the callback from the new-data event that Subscribe adds to.
    AppSettingM::RemEventNewLvLoaded(HCallback<>::Make(&OnNewData));
    // Each download in this test carries a different value, since one that changes nothing would
    // be silent anyway and hide a subscriber that was still there.
    m->onDownloaded(R"({"Gem":{"DefCnt":2}})");
    EXPECT_EQ(s_fired, 1);

    // Registered with the manager that is released next and not again afterwards, so the count
    // stays at 1 although the value goes from the stored 2 to 3.
    Subscribe();
    Restart();
    m = Start();
    m->onDownloaded(R"({"Gem":{"DefCnt":3}})");
    EXPECT_EQ(s_fired, 1) << "the released manager's subscribers are gone";
}
