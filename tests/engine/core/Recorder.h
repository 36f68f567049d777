/*
 * Gives engine tests a component that reports its hooks and a fixture that runs frames by hand.
 * Hook calls pass through Rec into one log shared by the whole process, and tests read it back
 * with TakeLog. Frame moves a manual clock and runs the phases in a fixed order, so results do not
 * depend on real time. The fixture resets the engine and the log around each test.
 */
#pragma once
// A component that logs every hook it receives as "<object>.<hook>", for checking the order of calls.

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine::test {

// The static inside an inline function is one vector for all sources that include this header,
// built on first use.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

struct Recorder : Component {
    std::string label; // defaults to the object's name
    // Runs after the hook's own entry is logged, so whatever the callback sets off appears behind
    // it in the log.
    std::function<void(Recorder&, const std::string&)> onHook;

    std::string Who() const { return label.empty() ? gameObject()->name : label; }
    void Rec(const std::string& hook) {
        Log().push_back(Who() + "." + hook);
        if (onHook) onHook(*this, hook);
    }
    void OnAfterLoad() override { Rec("AfterLoad"); }
    void OnCreate() override { Rec("Create"); }
    void OnEnable() override { Rec("Enable"); }
    void Start() override { Rec("Start"); }
    void FixedUpdate() override { Rec("Fixed"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("Late"); }
    void OnDisable() override { Rec("Disable"); }
    void OnDestroy() override { Rec("Destroy"); }
    void OnAppPause(bool p) override { Rec(p ? "Pause" : "Resume"); }
    void OnAppFocus(bool f) override { Rec(f ? "Focus" : "Blur"); }
    void OnAppQuit() override { Rec("Quit"); }

    static void Reflect(TypeBuilder<Recorder>& b) { b.Field("label", &Recorder::label); }
};

// Registers the type as the variable is initialized; inline keeps it a single variable however
// many sources include the header.
inline const bool s_recorderRegistered = RegisterComponent<Recorder>("Recorder");

// Resets every engine table between tests.
struct EngineFixture : ::testing::Test {
    // Resets on both sides, so a test neither inherits state nor leaves any behind.
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        World::Reset();
        Routines::Clear();
        Time::Reset();
        Log().clear();
    }
    // One frame of the component phases with a manual clock.
    static void Frame(double dt = 1.0 / 60.0) {
        Time::Advance(dt);
        int steps = Time::TakeFixedSteps();
        // Components must have started before their first fixed step. Without a step in this
        // frame, the start pass further down is enough.
        if (steps > 0) World::RunStarts();
        Time::SetInFixedStep(true);
        for (int i = 0; i < steps; ++i) World::RunFixedUpdates();
        Time::SetInFixedStep(false);
        // Picks up components that were added or enabled during the fixed steps, so they start
        // before their first Update.
        World::RunStarts();
        World::RunUpdates();
        Routines::Update();
        World::RunLateUpdates();
        // Comes last, so an object marked for destruction during the frame still gets the frame's
        // remaining hooks.
        World::RunEndOfFrame();
    }
    // Copies the log and empties it, so each call returns the entries since the previous one.
    static std::vector<std::string> TakeLog() {
        auto l = Log();
        Log().clear();
        return l;
    }
};

} // namespace engine::test
