// Dialogs: showing, answers on a later frame, closing by id, a newer dialog closing the open one, the back
// key cancelling the top dialog, the application going to the background, texts and haptics.

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/services/DialogM.h"
#include "game/services/HapticM.h"
#include "game/services/InGameDialog.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Shows dialogs through DialogM, acts on them through InGameDialog, the view on the same object,
// and compares the answers that Answers records. What the player does (confirm, cancel, back key)
// reaches the callback on a later frame with close false. A close by the program arrives within
// the call, with ok false and close true. That is why some tests run frames before they compare
// and others do not.
struct Answers {
    struct A {
        int id;
        bool ok, close;
        bool operator==(const A&) const = default;
    };
    std::vector<A> got;
    // The callback holds a pointer to this object, so an Answers must outlive each dialog it was
    // given to and must not be moved meanwhile.
    DialogM::Callback Cb() {
        return DialogM::Callback(DialogM::Callback::Make(nullptr, 1, [this](int id, bool ok, bool close) {
            got.push_back({id, ok, close});
        }));
    }
};

struct Dialogs : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        // With no text source the built-in English texts show, and with no plug-in the dialogs
        // appear in the in-game view that View() returns.
        DialogM::SetTextSource(nullptr);
        DialogM::SetPlugin(nullptr);
    }
    void TearDown() override {
        DialogM::SetTextSource(nullptr);
        GameFixture::TearDown();
    }
    static InGameDialog* View() { return DialogM::ST()->gameObject()->GetComponent<InGameDialog>(); }
    static std::string TextOf(int id, const char* path) {
        GameObject* d = View()->DialogObject(id);
        Transform* tr = d ? d->transform()->Find(path) : nullptr;
        Text* t = tr ? tr->gameObject()->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

TEST_F(Dialogs, ConfirmAndCancelArriveOnALaterFrameOnce) {
    Answers a;
    DialogM* dm = DialogM::ST();
    EXPECT_EQ(dm->gameObject()->name, "DialogM");
    const int id = dm->Show2Btn("PlzUpdate", DialogM::Hap::Warn, a.Cb());
    ASSERT_GT(id, 0);
    EXPECT_TRUE(dm->IsOpen(id));
    EXPECT_EQ(TextOf(id, "Panel/Title"), "A new version is here");
    EXPECT_EQ(TextOf(id, "Panel/Yes/Label"), "Update");
    EXPECT_EQ(TextOf(id, "Panel/No/Label"), "Later");
    EXPECT_EQ(HapticM::Log(), std::vector<std::string>{"notif warning"});

    View()->Press(id, true);
    EXPECT_TRUE(a.got.empty()) << "answers come on a later frame";
    EXPECT_EQ(View()->OpenCount(), 0) << "the dialog is gone at once";
    Frames(1);
    EXPECT_EQ(a.got, (std::vector<Answers::A>{{id, true, false}}));
    // The dialog is already answered, so a late submit, cancel or close with its id must add
    // nothing. OnSubmit and OnCancel take the id as text, Close as a number.
    dm->OnSubmit(std::to_string(id));
    dm->OnCancel(std::to_string(id));
    dm->Close(id);
    Frames(2);
    EXPECT_EQ(a.got.size(), 1u) << "answered once";

    const int id2 = dm->Show1Btn("NoNet", DialogM::Hap::None, a.Cb());
    EXPECT_EQ(TextOf(id2, "Panel/Yes/Label"), "OK") << "spare button key";
    EXPECT_EQ(View()->DialogObject(id2)->transform()->Find("Panel/No"), nullptr) << "one button";
    View()->Press(id2, false);
    Frames(1);
    EXPECT_EQ(a.got.back(), (Answers::A{id2, false, false}));
    // Empty, not a number, digits followed by letters, negative, and a number no dialog has: none
    // names an open dialog.
    for (const char* bad : {"", "x", "12abc", "-1", "999"}) dm->OnSubmit(bad); // ignored
    EXPECT_EQ(a.got.size(), 2u);
}

TEST_F(Dialogs, ANewDialogClosesTheOpenOneAndCloseByIdReportsClosed) {
    Answers update, noNet;
    DialogM* dm = DialogM::ST();
    const int up = dm->Show2Btn("PlzUpdate", DialogM::Hap::Warn, update.Cb());
    const int nn = dm->Show1Btn("NoNet", DialogM::Hap::Warn, noNet.Cb());
    // No frame has run since the second dialog was asked for, so the first one was answered inside
    // Show1Btn.
    EXPECT_EQ(update.got, (std::vector<Answers::A>{{up, false, true}})) << "closed by the program first";
    EXPECT_NE(nn, up);
    EXPECT_EQ(dm->OpenCount(), 1);
    EXPECT_EQ(View()->OpenCount(), 1);
    dm->Close(nn);
    // Closing the same id again, or 0, which the Show calls return when nothing is shown, must not
    // report a second answer.
    dm->Close(nn);
    dm->Close(0);
    EXPECT_EQ(noNet.got, (std::vector<Answers::A>{{nn, false, true}}));
    EXPECT_EQ(View()->OpenCount(), 0);
}

TEST_F(Dialogs, TheBackKeyCancelsOnlyTheTopDialog) {
    // Two dialogs on screen at once (the plug-in stacks them; the manager itself keeps one open).
    InGameDialog* v = View();
    // Shown on the view directly, because a second dialog through the manager would close the
    // first. The newer one, b, is on top, so the first back key takes b and the second takes a.
    const int a = v->ShowDialog("A", "first", "OK", std::nullopt);
    const int b = v->ShowDialog("B", "second", "Yes", std::string("No"));
    EXPECT_TRUE(DialogM::ST()->BackKey());
    EXPECT_NE(v->DialogObject(a), nullptr);
    EXPECT_EQ(v->DialogObject(b), nullptr);
    EXPECT_TRUE(DialogM::ST()->BackKey());
    EXPECT_EQ(v->DialogObject(a), nullptr);
    EXPECT_FALSE(DialogM::ST()->BackKey()) << "nothing left to cancel";

    Answers ans;
    const int id = DialogM::ST()->Show2Btn("Exit", DialogM::Hap::Warn, ans.Cb());
    EXPECT_TRUE(DialogM::ST()->BackKey());
    Frames(1);
    // The back key counts as the player's cancel, so close is false.
    EXPECT_EQ(ans.got, (std::vector<Answers::A>{{id, false, false}}));
}

TEST_F(Dialogs, GoingToTheBackgroundClosesEveryDialog) {
    Answers a;
    const int id = DialogM::ST()->Show2Btn("Review", DialogM::Hap::None, a.Cb());
    Frames(1);
    // The pause closes the dialog within this call; the answer is there before another frame runs.
    World::SendAppPause(true);
    EXPECT_EQ(a.got, (std::vector<Answers::A>{{id, false, true}}));
    EXPECT_TRUE(HapticM::Log().empty()) << "Hap.None gives nothing";
}

TEST_F(Dialogs, TextsComeFromTheTableAndAnEmptyMessageShowsNothing) {
    // The table has three outcomes here: a text is used, an empty text counts as an answer and
    // means no dialog, and nullopt falls back to the English text if there is one.
    DialogM::SetTextSource([](const std::string& key) -> std::optional<std::string> {
        if (key == "Dlog.NoNet.Msg") return std::string("Keine Verbindung.");
        if (key == "Dlog.Quiet.Msg") return std::string();
        return std::nullopt;
    });
    Answers a;
    const int id = DialogM::ST()->Show1Btn("NoNet", DialogM::Hap::Fail, a.Cb());
    EXPECT_EQ(TextOf(id, "Panel/Message"), "Keine Verbindung.");
    EXPECT_EQ(TextOf(id, "Panel/Title"), "No connection") << "English where the table has nothing";
    EXPECT_EQ(HapticM::Log().back(), "notif error");
    EXPECT_EQ(DialogM::ST()->Show1Btn("Quiet", DialogM::Hap::Ok, a.Cb()), 0);
    EXPECT_EQ(DialogM::ST()->Show2Btn("Unknown", DialogM::Hap::Ok, a.Cb()), 0);
    EXPECT_EQ(HapticM::Log().back(), "notif success") << "the haptic comes first, even with no dialog";
    EXPECT_TRUE(DialogM::ST()->IsOpen(id)) << "a dialog not shown closes nothing";
    // The frames give a late answer time to appear. The two dialogs that were not shown must not
    // call back, and the open one has not been answered.
    Frames(2);
    EXPECT_TRUE(a.got.empty());
}

} // namespace
