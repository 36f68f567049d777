// The translation table: the parser's rules, languages and lookups, texts following a language change, the
// shipped table, and the table's download (stored, parsed on top, and hostile answers turned away).

#include "../../engine/platform/TestServer.h"
#include "../core/GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/PrefStore.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/services/Downloader.h"
#include "game/services/LocalizeM.h"
#include "game/services/LocalizeText.h"
#include "game/services/ServiceUrls.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// Feeds small CSV tables to LocalizeM and reads back its languages, texts and change events. The
// manager builds its table while it is created, from the shipped file under the content root with
// the download kept in PrefStore read on top. So a test must place the file, the stored copy and
// the system locale before it makes the component. Each test gets its own directories and puts the
// shared root, locale and store back afterwards.
struct Localize : GameFixture {
    fs::path dir;
    std::string savedRoot;
    static inline int s_changed = 0;

    void SetUp() override {
        GameFixture::SetUp();
        dir = fs::temp_directory_path() / ("dd-loc-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Ship writes with an ofstream, which creates no folders, so the folder must exist first.
        fs::create_directories(dir / "content" / "localization");
        engine::Application::SetDataDir((dir / "data").string());
        engine::PrefStore::Reset();
        // The root is shared by the whole test process; TearDown puts it back so that later tests
        // find the real content.
        savedRoot = engine::Content::Root();
        engine::Content::SetRoot((dir / "content").string());
        // A known locale, so that the start language is English unless a test sets another before
        // Start.
        engine::Application::SetSystemLocale("en-US");
        LocalizeM::ResetStatics();
        s_changed = 0;
    }
    void TearDown() override {
        GameFixture::TearDown();
        // A download still running is cancelled before the statics, the store and the directory
        // are reset, so that it cannot write into the next test.
        engine::Http::CancelAll();
        LocalizeM::ResetStatics();
        ServiceUrls::s_localizeUrl.clear();
        engine::Content::SetRoot(savedRoot);
        engine::Application::SetSystemLocale("en");
        engine::PrefStore::Reset();
        engine::Application::SetDataDir("");
        fs::remove_all(dir);
    }

    void Ship(const std::string& csv) const {
        // Binary mode keeps line ends as given; the parser test mixes CRLF and LF on purpose.
        std::ofstream(dir / "content" / LocalizeM::FILE_NAME, std::ios::binary) << csv;
    }
    // The manager as start-up makes it, on the shipped table of the test.
    LocalizeM* Start(const std::string& shipped) {
        Ship(shipped);
        // The file is already written, because the table is read during this call. The event is
        // added only afterwards, so the language chosen at the start is not counted in s_changed.
        LocalizeM* l = GameObject::Create("Manager")->AddComponent<LocalizeM>();
        LocalizeM::AddEvtLocalizeChanged(HCallback<>::Make(+[] { ++s_changed; }));
        return l;
    }
    static std::string In(LocalizeM* l, const std::string& lang, const std::string& key) {
        l->SetLang(lang);
        auto t = l->Get(key);
        return t ? *t : "<none>";
    }
};

// The first row names the languages and the second marks those in development. The three keys
// cover "-" (use the first language's text), {empty} (an empty text) and {null} (no text).
constexpr const char* BASIC = "Key,English,Japanese\n"
                              "InDevelop,FALSE,FALSE\n"
                              "T,A,-\n"
                              "M,{empty},B\n"
                              "N,{null},C\n";

} // namespace

TEST_F(Localize, TheTableRulesReadEachCellAsWritten) {
    // One table holds all the oddities: spaces around cells, a comma at the end of the header that
    // makes a column without a name, both kinds of line end, a blank line, a line without a key, a
    // quoted cell with a line break and a row with too few cells.
    LocalizeM* l = Start("Key , English,Japanese,\r\n"
                         "InDevelop,FALSE,FALSE\r\n"
                         "\r\n"
                         "T,A,-\r\n"
                         "M,{empty},B\n"
                         "N,{null},C\n"
                         ",orphan,line\n"
                         "  Q , \"a, b\nc\" ,\"x\"\n"
                         "D,say {dq}hi{dq},{br}[comma]\n"
                         "E,  spaced  ,\n"
                         "S,short\n");
    ASSERT_EQ(l->LangList(), (std::vector<std::string>{"English", "Japanese"}))
        << "an unnamed column is no language";
    struct Case {
        const char* lang;
        const char* key;
        const char* want; // "<none>": no text
    } cases[] = {
        {"Japanese", "T", "A"}, // "-" takes the first language's text
        {"English", "M", ""},   // {empty}
        {"Japanese", "M", "B"},
        {"English", "N", "<none>"}, // {null}
        {"Japanese", "N", "C"},
        {"English", "Q", "a, b\nc"}, // a quoted cell keeps its comma and line break
        {"Japanese", "Q", "x"},
        {"English", "D", "say \"hi\""}, // {dq}
        {"Japanese", "D", "\n,"},       // {br} and [comma] written in a cell
        {"English", "E", "spaced"},     // trimmed
        {"Japanese", "E", "spaced"},    // empty: the first language's text
        {"Japanese", "S", "short"},     // a missing cell reads as empty
        {"English", "", "<none>"},      // a line with an empty key is skipped
        {"English", "Missing", "<none>"},
    };
    // In sets the language for each case, so the cases do not depend on their order.
    for (const Case& c : cases) EXPECT_EQ(In(l, c.lang, c.key), c.want) << c.lang << " " << c.key;
}

TEST_F(Localize, ALanguageInDevelopIsDroppedButNeverTheFirstOne) {
    // The second case marks all three languages and still keeps English, the first. The third
    // shows that the mark must be written TRUE: "true" in small letters drops nothing.
    struct Case {
        const char* inDevelop;
        std::vector<std::string> langs;
    } cases[] = {{"InDevelop,FALSE,TRUE,FALSE", {"English", "French"}},
                 {"InDevelop,TRUE,TRUE,TRUE", {"English"}},
                 {"InDevelop,FALSE,true,FALSE", {"English", "Japanese", "French"}}};
    for (const Case& c : cases) {
        // Removes the manager of the previous case before its statics; Start then writes the next
        // table over the old file.
        ResetAll();
        LocalizeM::ResetStatics();
        LocalizeM* l = Start(std::string("Key,English,Japanese,French\n") + c.inDevelop + "\nT,a,b,c\n");
        EXPECT_EQ(l->LangList(), c.langs) << c.inDevelop;
    }
}

TEST_F(Localize, LanguagesChangeOnlyToTableLanguagesWrapBothWaysAndFireOnce) {
    LocalizeM* l = Start("Key,English,Japanese,Korean\nInDevelop,FALSE,FALSE,FALSE\nT,a,b,c\n");
    EXPECT_EQ(l->Lang(), "English");
    l->SetLang("Japanese");
    EXPECT_EQ(s_changed, 1);
    l->SetLang("Japanese");
    EXPECT_EQ(s_changed, 1) << "no change, no event";
    l->SetLang("Klingon");
    EXPECT_EQ(l->Lang(), "English") << "a language the table lacks falls back to English";
    // Trace with three languages: down from English, the first, gives Korean; up from Korean gives
    // English again; up once more gives Japanese.
    l->ChageLang(false);
    EXPECT_EQ(l->Lang(), "Korean") << "down from the first wraps to the last";
    l->ChageLang(true);
    EXPECT_EQ(l->Lang(), "English") << "up from the last wraps to the first";
    l->ChageLang(true);
    EXPECT_EQ(l->Lang(), "Japanese");
}

TEST_F(Localize, FormatsFillNumberedPlaceholders) {
    // The two languages use the arguments in different order, so the numbers must pick them, not
    // their position: with 5 and 3, English gives "3 of 5!" and Japanese puts the 5 first.
    LocalizeM* l = Start("Key,English,Japanese\nInDevelop,FALSE,FALSE\nF,{1} of {0}!,{0}個中{1}個\n");
    EXPECT_EQ(l->Fmat("F", {"5", "3"}), "3 of 5!");
    l->SetLang("Japanese");
    EXPECT_EQ(l->Fmat("F", {"5", "3"}), "5個中3個");
    EXPECT_EQ(l->Fmat("Nope", {"1"}), std::nullopt);
    // Doubled braces become a literal "{0}" that is not filled, {0} becomes "a", and {2} without
    // an argument and {x} without a number stay as written.
    EXPECT_EQ(LocalizeM::Format("{{0}} {0} {2} {x}", {"a"}), "{0} a {2} {x}") << "braces, missing argument";
    // The first key has no text, so the second is used. The text comes back unfilled and in
    // Japanese, still the current language.
    EXPECT_EQ(l->TryGet("Nope", "F"), "{0}個中{1}個");
}

TEST_F(Localize, ALanguageChangeUpdatesEveryVisibleTextInTheSameFrameAndNullKeepsTheOldText) {
    LocalizeM* l = Start(BASIC);
    struct Shown {
        engine::Text* text;
        const char* key;
    };
    std::vector<Shown> shown;
    for (const char* key : {"T", "M", "N"}) {
        GameObject* g = GameObject::Create(key);
        auto* t = g->AddComponent<engine::Text>();
        // Marks the text the element had before any translation, so the {null} case can show that
        // it was left alone.
        t->text = "authored";
        g->AddComponent<LocalizeText>()->LocalizationKey = key;
        shown.push_back({t, key});
    }
    Frames(1); // starts: each shows its key's text
    EXPECT_EQ(shown[0].text->text, "A");
    EXPECT_EQ(shown[1].text->text, "");
    EXPECT_EQ(shown[2].text->text, "authored") << "{null} keeps what the element shows";
    // No frame runs between this and the checks, so the texts must be changed by the language
    // event itself.
    l->SetLang("Japanese");
    EXPECT_EQ(shown[0].text->text, "A");
    EXPECT_EQ(shown[1].text->text, "B");
    EXPECT_EQ(shown[2].text->text, "C");
}

TEST_F(Localize, StartPicksTheSystemLanguageAndANewDownloadedLanguageOnce) {
    engine::Application::SetSystemLocale("ko-KR");
    LocalizeM* l = Start(BASIC);
    EXPECT_EQ(l->SysLang(), "Korean");
    EXPECT_EQ(l->Lang(), "English") << "Korean is not in the table";
    // Korean is new with this download and is the system language, so the manager switches to it.
    l->onDownloaded("Key,English,Japanese,Korean\nInDevelop,FALSE,FALSE,FALSE\nT,A,-,가\n");
    EXPECT_EQ(l->Lang(), "Korean");
    EXPECT_NE(engine::PrefStore::GetString(LocalizeM::PKEY_NAME).find("Korean"), std::string::npos)
        << "the download is stored";
    l->SetLang("Japanese");
    // The same languages with another Korean text. The player's choice of Japanese stays, since
    // the switch happens only when the system language first appears.
    l->onDownloaded("Key,English,Japanese,Korean\nInDevelop,FALSE,FALSE,FALSE\nT,A,-,나\n");
    EXPECT_EQ(l->Lang(), "Japanese") << "Korean was there before this download: no switch";

    // The next start builds the table from the shipped one and the stored download.
    engine::World::DestroyImmediate(l->gameObject());
    LocalizeM::ResetStatics();
    l = Start(BASIC);
    // The text of the second download: the later one took the place of the earlier in the store.
    EXPECT_EQ(In(l, "Korean", "T"), "나");
}

TEST(LocalizeNames, LocalesMapToThePlatformsLanguageNames) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {{"en-US", "English"},
                 {"ja", "Japanese"},
                 {"ko_KR", "Korean"},
                 {"zh-CN", "ChineseSimplified"},
                 {"zh-Hans", "ChineseSimplified"},
                 {"zh-TW", "ChineseTraditional"},
                 {"zh-Hant-HK", "ChineseTraditional"},
                 {"es-MX", "Spanish"},
                 {"fr", "French"},
                 {"DE-de", "German"},
                 {"", "Unknown"},
                 {"xx", "Unknown"}};
    // Both "-" and "_" separate the parts, and case does not matter ("DE-de"). Chinese needs its
    // second part, where a script (Hans, Hant) or a region (CN, TW) decides; an empty or unknown
    // code gives "Unknown".
    for (const Case& c : cases) EXPECT_EQ(LocalizeM::LanguageName(c.locale), c.name) << c.locale;
}

TEST(LocalizeShipped, TheShippedTableHasEveryTextInSevenLanguages) {
    // Read from the source folder to check the encoding of the file as it ships. The manager below
    // reads its table through the content root.
    std::ifstream in(fs::path(DRIPDALE_SOURCE_CONTENT_DIR) / LocalizeM::FILE_NAME, std::ios::binary);
    ASSERT_TRUE(in) << "the table ships";
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string csv = ss.str();
    ASSERT_TRUE(Downloader::IsUtf8(csv));
    // This test has no fixture, so it clears the world and the statics itself, here and again at
    // its end.
    GameFixture::ResetAll();
    LocalizeM::ResetStatics();
    LocalizeM* l = GameObject::Create("Manager")->AddComponent<LocalizeM>();
    const std::vector<std::string> langs{"English", "Japanese", "ChineseSimplified", "Korean", "Spanish",
                                         "French",  "German"};
    ASSERT_EQ(l->LangList(), langs);
    for (const char* key : {"Dlog.OK.Btn", "Dlog.NoNet.Msg", "Dlog.PlzUpdate.BtnY", "Dlog.Review.Msg",
                            "Dlog.Exit.BtnN", "Dlog.PowSave.Msg", "Log.Life.Bonus", "Loading.Tagline"}) {
        std::set<std::string> texts;
        for (const std::string& lang : langs) {
            l->SetLang(lang);
            auto t = l->Get(key);
            ASSERT_TRUE(t && !t->empty()) << lang << " " << key;
            // The font is picked by the text, so Latin, Japanese, Chinese and Korean texts may
            // each get another one; a character without a glyph would fail here and not on screen.
            const engine::Font* font = engine::Font::ForText(engine::FontStyle::Normal, *t);
            EXPECT_TRUE(font && font->HasAll(*t)) << lang << " " << key << ": every character has a glyph";
            texts.insert(*t);
        }
        if (std::string(key) != "Dlog.OK.Btn") {
            // Seven languages need six different texts, which lets two of them share a wording.
            // The OK button is left out because many languages write it the same way.
            EXPECT_GE(texts.size(), 6u) << key << ": translated, not copied";
        }
    }
    l->SetLang("French");
    EXPECT_EQ(l->Fmat("Log.Life.Bonus", {"3"}), "Bon retour ! +3 vies");
    GameFixture::ResetAll();
    LocalizeM::ResetStatics();
}

// ---- the download ------------------------------------------------------------------------------------

namespace {
// Adds a server to the fixture above, so the download that the manager sends at its start gets the
// status and body set by the test.
struct LocalizeDownload : Localize {
    TestServer server;
    std::string body;
    int status = 200;
    void SetUp() override {
        Localize::SetUp();
        server.S().Get("/export", [this](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/csv");
        });
        ASSERT_TRUE(server.Start());
        // The address already has a query, so the cache-busting part is joined to it with an
        // ampersand.
        ServiceUrls::s_localizeUrl = server.Base() + "/export?format=csv&gid=0";
        Downloader::s_timeoutSec = 2.0;
    }
    void TearDown() override {
        // Puts the shared timeout back; the base class then cancels requests and clears the
        // address.
        Downloader::s_timeoutSec = 10.0;
        Localize::TearDown();
    }
    LocalizeM* StartAndSettle(std::string* err) {
        ::testing::internal::CaptureStderr();
        LocalizeM* l = Start(BASIC);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Works like the loop of the settings download: the downloader is asked before any frame
        // runs, frames move a quarter second each, and the sleep gives the server real time. Ten
        // real seconds are the limit.
        while (Downloader::IsExist() && Downloader::ST()->Running() > 0 &&
               std::chrono::steady_clock::now() < until) {
            Frames(1, 0.25);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        *err = ::testing::internal::GetCapturedStderr();
        return l;
    }
};
} // namespace

TEST_F(LocalizeDownload, AGoodTableIsStoredAndReadOnTop) {
    body = "Key,English,Japanese\nInDevelop,FALSE,FALSE\nT,Fresh,\"新しい,テキスト\"\n";
    std::string err;
    LocalizeM* l = StartAndSettle(&err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(In(l, "Japanese", "T"), "新しい,テキスト");
    EXPECT_EQ(In(l, "Japanese", "M"), "B") << "keys the download lacks stay from the shipped table";
    // The table is stored exactly as served, before any parsing.
    EXPECT_EQ(engine::PrefStore::GetString(LocalizeM::PKEY_NAME), body);
    EXPECT_GE(s_changed, 1);
}

TEST_F(LocalizeDownload, BadAnswersLeaveTheTableAndTheStoredCopyAlone) {
    // "Kept" differs from the shipped "A" and the served "Bad", so the English text tells which
    // table was used.
    const std::string stored = "Key,English,Japanese\nInDevelop,FALSE,FALSE\nT,Kept,-\n";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string url; // "" the test server's table
    } cases[] = {{"404", 404, "Key,English\nInDevelop,FALSE\nT,Bad\n", ""},
                 {"500", 500, "Key,English\nInDevelop,FALSE\nT,Bad\n", ""},
                 {"5 MiB", 200, "Key,English\nInDevelop,FALSE\nT," + std::string(5 << 20, 'x') + "\n", ""},
                 {"not UTF-8", 200, "Key,English\nInDevelop,FALSE\nT,\xFF\xFE\n", ""},
                 {"a sign-in page", 200, "<html><body>Sign in</body></html>", ""},
                 {"file URL", 200, "", "file:///etc/hostname?format=csv"}};
    // Remembered because the file URL case overwrites the address and the others need the server's
    // own.
    const std::string served = ServiceUrls::s_localizeUrl;
    // The 404 and 500 bodies are well-formed tables, so the status alone must turn them away. The
    // sign-in page is the opposite: status 200 and valid UTF-8, but not a table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        LocalizeM::ResetStatics();
        ServiceUrls::s_localizeUrl = c.url.empty() ? served : c.url;
        // Stored before the manager is created, since that is when it reads the copy.
        engine::PrefStore::SetString(LocalizeM::PKEY_NAME, stored);
        status = c.status;
        body = c.body;
        std::string err;
        LocalizeM* l = StartAndSettle(&err);
        EXPECT_EQ(In(l, "English", "T"), "Kept");
        EXPECT_EQ(engine::PrefStore::GetString(LocalizeM::PKEY_NAME), stored);
        // Each refused answer leaves exactly one line on stderr.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}
