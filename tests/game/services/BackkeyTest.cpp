// The back key: a dialog first, then the newest handler (a menu over play), then the exit dialog.

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "game/services/AndroidBackkey.h"
#include "game/services/DialogM.h"
#include "game/services/InGameDialog.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Plays the back key against AndroidBackkey one frame at a time and reads what heard it. Handlers
// write their name into calls, so both order and count show. A press goes to an open dialog first,
// then to the newest active handler, and with neither it opens the exit dialog. AndroidBackkey and
// Application keep static state, so SetUp and TearDown both reset it and no test inherits handlers
// or a quit request.
struct Backkey : GameFixture {
    AndroidBackkey* keys = nullptr;
    std::vector<std::string> calls;
    void SetUp() override {
        GameFixture::SetUp();
        AndroidBackkey::ResetStatics();
        Application::Reset();
        keys = GameObject::Create("Manager")->AddComponent<AndroidBackkey>();
    }
    void TearDown() override {
        AndroidBackkey::ResetStatics();
        Application::Reset();
        GameFixture::TearDown();
    }
    // The flag is up for exactly one frame, so a second Press is a new key-down and not a held
    // key. An answer that comes a frame later needs one more Frames call from the test.
    void Press() {
        Application::SetBackKeyDown(true);
        Frames(1);
        Application::SetBackKeyDown(false);
    }
    AndroidBackkeyAction* Handler(const char* name) {
        GameObject* g = GameObject::Create(name);
        auto* a = g->AddComponent<AndroidBackkeyAction>();
        // The lambda keeps the pointer name, not a copy of the text, so the name must outlive the
        // handler. String literals do.
        a->BackkeyActions.Append(HCallback<>::Make(nullptr, 1, [this, name] { calls.push_back(name); }));
        return a;
    }
};

TEST_F(Backkey, ADialogThenTheNewestHandlerThenTheOneBelow) {
    AndroidBackkeyAction* play = Handler("Play");
    AndroidBackkeyAction* menu = Handler("Menu");
    int answers = 0;
    DialogM::ST()->Show2Btn(
        "Review", DialogM::Hap::None,
        DialogM::Callback(DialogM::Callback::Make(nullptr, 2, [&](int, bool ok, bool close) {
            // Both flags false means the player cancelled; close would be true if the program had
            // closed the dialog.
            EXPECT_FALSE(ok);
            EXPECT_FALSE(close);
            ++answers;
        })));
    Press();
    Frames(1);
    EXPECT_EQ(answers, 1) << "the dialog is cancelled";
    EXPECT_TRUE(calls.empty()) << "and nothing below it hears the key";
    Press();
    EXPECT_EQ(calls, std::vector<std::string>{"Menu"});
    menu->gameObject()->SetActive(false); // the menu closes and takes its handler away
    Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"Menu", "Play"}));
    menu->gameObject()->SetActive(true); // back on top when enabled again
    Press();
    EXPECT_EQ(calls.back(), "Menu");
    (void)play;
}

TEST_F(Backkey, WithNoHandlerTheExitDialogQuitsOneFrameAfterConfirmOrEndsThePause) {
    int endPause = 0;
    AndroidBackkey::EndPause = [&] { ++endPause; };
    Press();
    ASSERT_EQ(DialogM::ST()->OpenCount(), 1);
    InGameDialog* view = DialogM::ST()->gameObject()->GetComponent<InGameDialog>();
    ASSERT_EQ(view->OpenCount(), 1);
    // Cancel: keep playing.
    EXPECT_TRUE(DialogM::ST()->BackKey());
    Frames(2);
    EXPECT_EQ(endPause, 1);
    EXPECT_FALSE(Application::QuitRequested());
    // Confirm: quit, one frame later.
    Press();
    GameObject* d = nullptr;
    // The key opened this dialog, so no call returned its id. The cancelled dialog is gone, so the
    // first id with an object belongs to the new one.
    for (int id = 1; id < 10 && !d; ++id) d = view->DialogObject(id);
    ASSERT_NE(d, nullptr);
    auto* yes = d->transform()->Find("Panel/Yes")->gameObject()->GetComponent<InGameDialogBtn>();
    view->Press(yes->Id, true);
    Frames(1); // the answer arrives
    // Confirming also calls EndPause, in the frame of the answer; the quit request follows one
    // frame later.
    EXPECT_EQ(endPause, 2);
    EXPECT_FALSE(Application::QuitRequested());
    Frames(1);
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(Backkey, HandlersMoveToTheTopWhenSetAgainAndAreRemovedOnce) {
    HCallback<>::Entry a = HCallback<>::Make(nullptr, 10, [this] { calls.push_back("A"); });
    HCallback<>::Entry b = HCallback<>::Make(nullptr, 11, [this] { calls.push_back("B"); });
    AndroidBackkey::setCallback(a);
    AndroidBackkey::setCallback(b);
    // The order goes from A, B to B, A, and the count stays 2 because A is moved, not added again.
    AndroidBackkey::setCallback(a);
    EXPECT_EQ(AndroidBackkey::CallbackCount(), 2);
    Press();
    AndroidBackkey::RemCallback(a);
    // The second removal finds nothing and must leave B in place, which the next press shows.
    AndroidBackkey::RemCallback(a);
    Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
}

} // namespace
