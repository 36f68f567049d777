#pragma once
// Builds scripted objects from template text and records what the phases of a test did.

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "game/scripting/Phase.h"
#include "game/scripting/Switch.h"

#include <string>
#include <vector>

// What the probe phases did, in order: "<memo> nom", "<memo> rev", "<memo> other", "<memo> clear".
inline std::vector<std::string>& ProbeLog() {
    static std::vector<std::string> log;
    return log;
}

// A phase kind for the flow tests: records its calls and ends only when told to.
class PHProbe : public GOAP::Phase {
public:
    float fin = 0.0f;   // finish time
    bool alone = false; // always the anchor
    bool endAtOnce = false;

    std::string DefaultMemo() const override { return "probe"; }
    bool IsAlone() const override { return alone; }
    float FinishTime() const override { return fin; }
    void End() { endAction(); }
    static void Reflect(engine::TypeBuilder<PHProbe>& b) {
        b.Field("fin", &PHProbe::fin);
        b.Field("alone", &PHProbe::alone);
        b.Field("endAtOnce", &PHProbe::endAtOnce);
    }

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { ProbeLog().push_back(_memo + " clear"); }
    void nomAction() override {
        ProbeLog().push_back(_memo + " nom");
        if (endAtOnce) endAction();
    }
    void revAction() override {
        ProbeLog().push_back(_memo + " rev");
        if (endAtOnce) endAction();
    }
    void endedPhByOther() override { ProbeLog().push_back(_memo + " other"); }
};

// A switch whose condition the test sets.
class SWProbe : public GOAP::Switch {
public:
    bool on = false;
    std::string DefaultMemo() const override { return "probe"; }
    static void Reflect(engine::TypeBuilder<SWProbe>& b) { b.Field("on", &SWProbe::on); }

protected:
    void setup() override {}
    bool isCheckFulfill() override { return on; }
};

struct ScriptFixture : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        ProbeLog().clear();
    }
    // Builds an object tree from template text (hooks run) and checks that it loaded cleanly.
    static engine::GameObject* Make(const std::string& json) {
        engine::LoadReport report;
        engine::GameObject* g = engine::Templates::InstantiateText(json, "test", nullptr, &report);
        EXPECT_TRUE(report.Ok()) << report.Joined();
        return g;
    }
    template <class T>
    static T* Nth(engine::GameObject* g, int n) {
        std::vector<T*> all;
        g->GetComponents(all);
        return n < static_cast<int>(all.size()) ? all[static_cast<size_t>(n)] : nullptr;
    }
    static std::string Log() {
        std::string s;
        for (auto& e : ProbeLog()) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
};
