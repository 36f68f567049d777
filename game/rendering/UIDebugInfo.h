#pragma once
// The hidden diagnostics overlay: five taps on its trigger within 1.5 s show or hide a panel with the frame
// rate, the quality level and the build. Each text is rewritten only when its value changes.
// Layering: game/rendering builds on the engine, game/core and the game's touch interfaces (game/ui).

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "game/ui/TchHandlers.h"

#include <string>
#include <vector>

class UIActivateDebugInfo : public engine::Component, public IFirstTchUpInsideHandler {
public:
    engine::Ref<engine::GameObject> debugInfo; // the panel
    std::vector<float> tchTime;                // real times of the recent taps, seconds

    void OnFirstTchUpInside(engine::PointerEventData& p) override;
    // One tap at real time t (the release handler's step; tests call it directly).
    void Tap(float t);

    static void Reflect(engine::TypeBuilder<UIActivateDebugInfo>& b) {
        b.Field("debugInfo", &UIActivateDebugInfo::debugInfo);
    }
};

// The smoothed frame rate, clamped to 0..100.
class UIDebugText_FpsCounter : public engine::Component {
public:
    engine::Ref<engine::Text> Txt; // the text it writes (its own object's when unset)
    void Update() override;
    static void Reflect(engine::TypeBuilder<UIDebugText_FpsCounter>& b) {
        b.Field("Txt", &UIDebugText_FpsCounter::Txt);
    }

private:
    int _pre = -1;
};

// "PS" with power saving, "HQ" in high mode, "LQ" in low mode, else the automatic level as a positive number.
class UIDebugText_Quality : public engine::Component {
public:
    engine::Ref<engine::Text> Txt;
    void Update() override;
    static void Reflect(engine::TypeBuilder<UIDebugText_Quality>& b) {
        b.Field("Txt", &UIDebugText_Quality::Txt);
    }

private:
    int _pre = -1; // -1 unset; 100 "PS", 101 "HQ", 102 "LQ", else -q
};

// "BuildNo." and the application's version.
class UIDebugText_Info : public engine::Component {
public:
    engine::Ref<engine::Text> Txt;
    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UIDebugText_Info>& b) { b.Field("Txt", &UIDebugText_Info::Txt); }
};
