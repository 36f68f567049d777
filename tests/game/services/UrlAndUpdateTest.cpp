// Store links for the device, the platform tag and system version they are picked by, the update prompt's
// version rule, and the menu's link buttons and version text.

#include "../persistence/PersistFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"
#include "game/services/DialogM.h"
#include "game/services/MenuLinks.h"
#include "game/services/PlzUpdate.h"
#include "game/services/ServiceDialogs.h"
#include "game/services/UrlDataM.h"

#include <gtest/gtest.h>
#include <limits>
#include <type_traits>

using Setting = AppSettingM::AppSetting;
using UrlTyp = AppSettingM::UrlTyp;

namespace {
// Three entries cover the choices of the lookup: two for "ggla", from system versions 0 and 8, and
// one for "aios" from version 10. URLForErr is the page a failed lookup falls back to.
Setting WithUrls() {
    Setting s;
    s.CmnURL.URLForErr = "https://maker.example/";
    AppSettingM::UrlData old, newer, ios;
    old.OSID = "ggla", old.OSVer = 0, old.Review = "https://play/r?id=[STORE_ID]",
    old.Update = "https://play/u", old.Apps = "https://play/apps";
    // Copied before the overrides, so the two "ggla" entries differ just in OSVer and Review.
    // Update and OtherApp lookups therefore give the same link whichever of the two is chosen.
    newer = old;
    newer.OSVer = 8, newer.Review = "https://play/new/[STORE_ID]/[STORE_ID]";
    ios.OSID = "aios", ios.OSVer = 10, ios.Review = "https://apps/id[STORE_ID]?action=write-review";
    s.URLs = {old, newer, ios};
    return s;
}
} // namespace

// An entry fits when its OSVer is not above the system version. Version 7.1 fits only the "ggla"
// entry from 0, while 10.0 fits those from 0 and 8 and takes 8.
TEST(UrlDataM, TheEntryWithTheLargestFittingSystemVersionWinsAndStoreIdIsFilledIn) {
    const Setting s = WithUrls();
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Review, "ggla", 7.1f, "jp.x"), "https://play/r?id=jp.x");
    // This Review link holds the store id mark twice, so the line also shows that every occurrence
    // is replaced and not just the first.
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Review, "ggla", 10.0f, "jp.x"), "https://play/new/jp.x/jp.x");
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Update, "ggla", 10.0f, "jp.x"), "https://play/u");
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::OtherApp, "ggla", 10.0f, "jp.x"), "https://play/apps");
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Review, "aios", 12.0f, "123"),
              "https://apps/id123?action=write-review");
    // No entry for the platform, or the system is older than every entry.
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Review, "other", 10.0f, "x"), "https://maker.example/");
    // The one "aios" entry starts at 10, so version 9.0 fits nothing and the error page is
    // returned, the same as for an unknown platform.
    EXPECT_EQ(UrlDataM::GetURLFor(s, UrlTyp::Review, "aios", 9.0f, "x"), "https://maker.example/");
    EXPECT_EQ(UrlDataM::GetURLFor(Setting{}, UrlTyp::Update, "ggla", 10.0f, "x"), "");
}

TEST(UrlDataM, PlatformTagAndSystemVersionComeFromIdentifierAndSystemText) {
    // The tag is found as a part inside the identifier. One without a known tag gives "other",
    // which matches no entry in WithUrls and so leads to the error page.
    EXPECT_EQ(Useful::OSIDOf("jp.ruvo.ggla.dripdale"), "ggla");
    EXPECT_EQ(Useful::OSIDOf("jp.ruvo.aios.dripdale"), "aios");
    EXPECT_EQ(Useful::OSIDOf("dripdale"), "other");
    // Just major and minor are read: "7.1.2" becomes 7.1, and neither the patch number nor the
    // later "API-25" adds to it.
    EXPECT_FLOAT_EQ(Useful::SysVerFOf("Android OS 7.1.2 / API-25"), 7.1f);
    EXPECT_FLOAT_EQ(Useful::SysVerFOf("Linux 6.1.0-18-amd64"), 6.1f);
    // Text without a number gives the largest float, so under the lookup rule every OSVer fits and
    // the newest entry for the platform is taken.
    EXPECT_EQ(Useful::SysVerFOf("Linux"), std::numeric_limits<float>::max());
}

TEST(PlzUpdate, VersionsCompareByPartsAndOnlyAnUnexcusedOlderVersionIsPrompted) {
    using List = std::optional<std::vector<std::string>>;
    // A list that is present but empty excuses no version, so a prompt stays possible.
    // std::nullopt means there is no list, and that alone stops the prompt.
    const List empty = std::vector<std::string>{};
    // One row per rule: the running version, the newest one, the excused versions, the bound up to
    // which versions are excused, and whether a prompt is expected. Rows differ from the first in
    // as little as possible, so a failure points at one rule.
    struct Case {
        const char* app;
        const char* newest;
        List list;
        const char* under;
        bool prompt;
    } cases[] = {
        {"1.2.0", "1.3.0", empty, "1.1.9", true},
        {"1.2.0", "1.3.0", std::vector<std::string>{"1.2.0"}, "1.1.9", false}, // listed
        {"1.2.0", "1.3.0", empty, "1.2.0", false},                             // at the excused bound
        {"1.2.0", "1.3.0", std::nullopt, "1.1.9", false},                      // no list in the document
        {"1.3.0", "1.3.0", empty, "0.0.0", false},                             // already the newest
        {"1.2", "1.2.0", empty, "0.0.0", true},     // a missing part ranks below any present one
        {"1.10.0", "1.9.9", empty, "0.0.0", false}, // by number, not by text
        {"1.2.0", "1.3.x", empty, "0.0.0", false},  // a version that does not parse: no prompt
        {"1.2.0", "1.3.0.0.1", empty, "0.0.0", false},
        {"1.2.0", "2", empty, "0.0.0", false},
    };
    // Versions are compared part by part as numbers, so 1.10.0 is newer than 1.9.9. The message
    // prints the row's versions, because the rows carry no name.
    for (const Case& c : cases)
        EXPECT_EQ(PlzUpdate::ShouldPrompt(c.app, c.newest, c.list, c.under), c.prompt)
            << c.app << " vs " << c.newest << " under " << c.under;
}

// ---- the menu's link buttons and version text --------------------------------------------------------

namespace {
// Runs the menu's buttons against the table of WithUrls, with the network state forced and opened
// links collected in a list instead of leaving the test.
struct MenuLinks : PersistFixture {
    std::vector<std::string> opened;
    AppSettingM* settings = nullptr;
    void SetUp() override {
        PersistFixture::SetUp();
        engine::Application::SetReachableOverride(1);
        // The opener captures this fixture and is held outside it, so TearDown has to clear it
        // before the fixture is destroyed.
        engine::Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        ::testing::internal::CaptureStderr();
        // Whatever the component writes to stderr while it is added is swallowed by the capture
        // around this line.
        settings = Launch()->gameObject()->AddComponent<AppSettingM>();
        ::testing::internal::GetCapturedStderr();
        // Set after the component is added, so the lookups read the test's table whatever the
        // component loaded for itself.
        settings->Dat = WithUrls();
        engine::GameObject::Create("Urls")->AddComponent<UrlDataM>();
    }
    void TearDown() override {
        // The opener and the network override are static and would carry over into the next test,
        // so both are put back before the base fixture is torn down.
        engine::Application::SetUrlOpener({});
        engine::Application::SetReachableOverride(-1);
        PersistFixture::TearDown();
    }
    // A button on a row of the menu, made the way a screen's template makes it.
    template <class T>
    T* Button(engine::GameObject** row = nullptr) {
        engine::GameObject* cell = engine::GameObject::Create("Cell");
        // The row is kept inactive while it is built, so the button is not enabled until its
        // fields are filled. An active row would let UITwitterBtn decide about its row before Cell
        // is set.
        cell->SetActive(false);
        engine::GameObject* b = engine::GameObject::Create("Button");
        b->SetParent(cell);
        T* t = b->AddComponent<T>();
        // Decided at compile time, so the other button types need no Cell member.
        if constexpr (std::is_same_v<T, UITwitterBtn>) t->Cell = cell;
        cell->SetActive(true);
        if (row) *row = cell;
        return t;
    }
};
} // namespace

TEST_F(MenuLinks, LinksOpenWithNetworkAndOtherwiseTellThePlayer) {
    // Has to be set before the button is made, because the row is shown or hidden when it becomes
    // active.
    settings->Dat.CmnURL.Twitter = "https://social.example/dripdale";
    engine::GameObject* row = nullptr;
    UITwitterBtn* social = Button<UITwitterBtn>(&row);
    EXPECT_TRUE(row->ActiveSelf()) << "a page is set: the row stays";
    Button<UIOtherAppBtn>()->ButtonPressed();
    social->OpenTwitter();
    // The expected store link is asked from UrlDataM, since it depends on the platform the test
    // runs on. The social page is a fixed setting and is compared as text.
    EXPECT_EQ(opened, (std::vector<std::string>{UrlDataM::ST()->GetURL(UrlTyp::OtherApp),
                                                "https://social.example/dripdale"}));

    opened.clear();
    engine::Application::SetReachableOverride(0);
    Frames(1); // the reachability answer is kept for the frame
    social->OpenTwitter();
    // Without network the press opens no link and shows the NoNet dialog in its place, which is
    // seen through the trace.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Traced("dialog open NoNet")) << trace;
}

TEST_F(MenuLinks, NoSocialPageHidesItsRowAndTheVersionTextShowsTheVersion) {
    settings->Dat.CmnURL.Twitter = "";
    engine::GameObject* row = nullptr;
    Button<UITwitterBtn>(&row);
    EXPECT_FALSE(row->ActiveSelf());

    engine::GameObject* g = engine::GameObject::Create("Version");
    // Inactive until both components are on it, so the version setter finds the Text beside it
    // when it is enabled.
    g->SetActive(false);
    engine::Text* text = g->AddComponent<engine::Text>();
    g->AddComponent<UISetTextVersion>();
    g->SetActive(true);
    EXPECT_EQ(text->text, engine::Application::Version());
}

// The services' dialogs go through the dialog manager: its texts, its plug-in, and the answer back to the
// caller (confirm true; cancel false).
TEST_F(MenuLinks, ServiceDialogsShowThroughTheDialogManagerAndAnswerTheirCaller) {
    // Records what the dialog manager asks for. ShowDialog returns a running number from 1, and
    // the test answers a dialog by posting that number.
    struct Plugin : IDialogPlugin {
        std::vector<std::string> titles;
        std::vector<bool> twoButtons;
        int ShowDialog(const std::string& title, const std::string&, const std::string&,
                       const std::optional<std::string>& no) override {
            titles.push_back(title);
            // A "no" text is optional, and its presence is what makes a dialog a two-button one.
            twoButtons.push_back(no.has_value());
            return static_cast<int>(titles.size());
        }
        void CloseDialog(int) override {}
        bool CancelTop() override { return false; }
        int OpenCount() const override { return 0; }
    } plugin;
    // The manager is given the address of a local object, so the plug-in is taken out again at the
    // end of the test.
    DialogM::SetPlugin(&plugin);
    std::vector<bool> answers;
    auto ask = [&] {
        ServiceDialogs::Show("PlzUpdate", ServiceDialogs::Haptic::Warning,
                             [&](bool ok) { answers.push_back(ok); });
    };
    ask();
    // The posted answer reaches the caller during the following frames and not inside Post, hence
    // the Frames call before the next question.
    DialogM::ST()->Post(1, true);
    Frames(2);
    ask();
    DialogM::ST()->Post(2, false);
    Frames(2);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // A newer dialog closes the one open, which answers false.
    ask();
    // Shown while the third question is still open and without a callback, so the extra false in
    // answers can come from the replaced question alone.
    ServiceDialogs::Show("NoNet", ServiceDialogs::Haptic::Warning);
    Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    ASSERT_EQ(plugin.titles.size(), 4u);
    EXPECT_EQ(plugin.titles[0], DialogM::Get("Dlog.PlzUpdate.Ttl"));
    // Three PlzUpdate questions with two buttons, then the NoNet notice with one, which makes the
    // four dialogs counted above.
    EXPECT_EQ(plugin.twoButtons, (std::vector<bool>{true, true, true, false}));
    DialogM::SetPlugin(nullptr);
}
