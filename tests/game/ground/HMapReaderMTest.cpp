/*
 * Checks how the read-back manager picks a reader and drives it, using scripted readers in place
 * of the GPU. Readers and listeners append to one shared log, so a single comparison covers both
 * which calls happened and their order. Each test builds the manager on an inactive object,
 * activates it so that the choice is made, then triggers refreshes by hand and compares the log.
 * Heights are finally read through the manager or through the static height queries that rely on
 * it.
 */
#include "game/ground/HMapReaderM.h"

#include "../core/GameFixture.h"
#include "CpuHMapReader.h"
#include "game/ground/HMapM.h"
#include "game/ground/HMapReader_iOS.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

using Strings = std::vector<std::string>;

// The readers hold a pointer to this log and the listeners capture the fixture, so both write into
// the same sequence.
struct ReaderM : GameFixture {
    Strings log;
    CpuHMapReader* cs = nullptr;
    CpuHMapReader* pixel = nullptr;
    HMapReaderM* mgr = nullptr;

    // A manager with a compute-like reader, the declining iOS reader and a pixel-like fallback, on an
    // inactive object so that the fields are set before its hooks run.
    GameObject* Build(bool csOk) {
        GameObject* g = GameObject::Create("HMap");
        g->SetActive(false);
        cs = g->AddComponent<CpuHMapReader>();
        cs->name = "cs";
        cs->setupOk = csOk;
        cs->log = &log;
        pixel = g->AddComponent<CpuHMapReader>();
        pixel->name = "pixel";
        pixel->log = &log;
        mgr = g->AddComponent<HMapReaderM>();
        mgr->ReaderCS = cs;
        mgr->ReaderIOS = g->AddComponent<HMapReader_iOS>();
        mgr->ReaderReadPixel = pixel;
        return g;
    }

    HCallback<>::Entry Listener(int key) {
        // With no receiver, the key alone identifies the entry. A second Listener(1) therefore
        // equals the first although its lambda is a new object, which is what lets the tests add
        // it twice or remove it.
        return HCallback<>::Make(nullptr, key,
                                 [this, key] { log.push_back("listener" + std::to_string(key)); });
    }
};

} // namespace

TEST_F(ReaderM, TheFirstReaderWhoseSetupSucceedsIsChosenOnce) {
    struct Case {
        bool csOk;
        const char* chosen;
        Strings setups;
    } cases[] = {
        {true, "cs", {"cs.Setup"}},
        {false, "pixel", {"cs.Setup", "pixel.Setup"}}, // the iOS slot declines in between
    };
    for (const Case& c : cases) {
        // The choice is made once per manager, so each case needs a fresh world and an empty log.
        GameFixture::ResetAll();
        log.clear();
        Build(c.csOk)->SetActive(true);
        auto* chosen = dynamic_cast<CpuHMapReader*>(mgr->ActiveReader());
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->name, c.chosen);
        EXPECT_EQ(log, c.setups);
        EXPECT_TRUE(mgr->NeedFillBuffers()) << "the first read also fills";
    }
}

TEST_F(ReaderM, ALookupBeforeCreationChoosesTheReaderAndCreationDoesNotChooseAgain) {
    GameObject* root = GameObject::Create("Root");
    root->SetTag("Root");
    GameObject* g = Build(false);
    g->SetParent(root);
    // The lookup finds the manager below the tagged root while it is still inactive, and has to
    // choose the reader at that moment.
    EXPECT_EQ(HMapReaderM::ST(), mgr);
    g->SetActive(true);
    // One Setup per reader in the log shows that activation kept the earlier choice.
    EXPECT_EQ(log, (Strings{"cs.Setup", "pixel.Setup"}));
    EXPECT_EQ(mgr->ActiveReader(), pixel);
}

TEST_F(ReaderM, TheIOSReaderDeclinesAndReadsNothing) {
    HMapReader_iOS* ios = GameObject::Create("iOS")->AddComponent<HMapReader_iOS>();
    EXPECT_FALSE(ios->Setup());
    ios->ReadHMap();
    ios->FillBuffers();
    EXPECT_EQ(ios->GetHeight(5, 5), 0.0f);
}

TEST_F(ReaderM, WithoutAnyUsableReaderTheGroundReadsFlatAndRefreshesDoNothing) {
    GameObject* g = GameObject::Create("HMap");
    g->SetActive(false);
    mgr = g->AddComponent<HMapReaderM>();
    mgr->ReaderIOS = g->AddComponent<HMapReader_iOS>();
    g->SetActive(true);
    EXPECT_EQ(mgr->ActiveReader(), nullptr);
    mgr->AddEventFilledBuffers(Listener(1));
    mgr->OnHMapUpdated();
    // The listener stays silent even though a refresh ran, since without a reader there is no fill
    // to report.
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(HMapM::GetH(3, 3), HMapReader::H_BEFORE_READ);
}

TEST_F(ReaderM, EachRefreshReadsAndAFillFollowsTheReadThenTellsEachListenerOnce) {
    Build(true)->SetActive(true);
    mgr->AddEventFilledBuffers(Listener(1));
    mgr->AddEventFilledBuffers(Listener(2));
    mgr->AddEventFilledBuffers(Listener(1)); // added twice: moves to the end, still called once
    // Drops the Setup entry written during activation, so that the log below holds only the
    // refresh.
    log.clear();

    mgr->OnHMapUpdated(); // the fill asked for at start
    EXPECT_EQ(log, (Strings{"cs.Read", "cs.Fill", "listener2", "listener1"}));
    EXPECT_FALSE(mgr->NeedFillBuffers());

    log.clear();
    mgr->OnHMapUpdated();
    EXPECT_EQ(log, (Strings{"cs.Read"}));

    log.clear();
    mgr->RemEventFilledBuffers(Listener(2));
    mgr->RemEventFilledBuffers(Listener(3)); // never added: harmless
    mgr->SetNeedFillBuffers();
    // Two refreshes follow one request: the first fills and clears it, the second only reads.
    mgr->OnHMapUpdated();
    mgr->OnHMapUpdated();
    EXPECT_EQ(log, (Strings{"cs.Read", "cs.Fill", "listener1", "cs.Read"}));
}

TEST_F(ReaderM, ReadsComeFromTheChosenReaderWithIndexesClampedToTheGrid) {
    Build(false)->SetActive(true);
    pixel->At(7, 9) = 0.4f;
    pixel->At(63, 0) = 0.8f;
    // A value found nowhere else in the test, so a read from the wrong reader would stand out.
    cs->Fill(5.0f); // declined: never read
    EXPECT_FLOAT_EQ(mgr->ReadH(7, 9), 0.4f);
    EXPECT_FLOAT_EQ(HMapM::GetH(7, 9), 0.4f);
    // Column 64 clamps to 63 and row -3 to 0, which is the texel set to 0.8 above.
    EXPECT_FLOAT_EQ(mgr->ReadH(64, -3), 0.8f);
}
