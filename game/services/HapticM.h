#pragma once
// Short vibrations through the haptics plug-in (engine/platform/Haptics.h), gated by device support and the
// player's setting (CanUse); game impacts are also silenced while a canceller exists (a screen that wants
// quiet hands, fast-forward). Each feedback given is traced as "haptic <kind>" and kept in Log for tests.
// Delays count real time.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace engine {
class Haptics;
}

class HapticM {
public:
    enum class NType : int32_t { Success = 0, Warning = 1, Error = 2 };
    enum class ImpactType : int32_t { Light = 0, Medium = 1, Heavy = 2, Weak = 3 };

    // Asked of the plug-in once and kept.
    static bool IsSupport();
    // IsSupport and the player's haptics setting.
    static bool CanUse();

    static void Notification(NType type);
    static void Selection();

    // Game impacts: nothing while a canceller exists.
    static void ImpactGmWeak(float delay) { impact(ImpactType::Weak, true, delay); }
    static void ImpactGmLight(float delay) { impact(ImpactType::Light, true, delay); }
    static void ImpactGmMedium(float delay) { impact(ImpactType::Medium, true, delay); }
    static void ImpactGmSwOn() {
        ImpactGmWeak(0.05f);
        ImpactGmMedium(0.3f);
    }
    // Interface impacts: never silenced by cancellers.
    static void ImpactUiWeak(float delay) { impact(ImpactType::Weak, false, delay); }
    static void ImpactUiLight(float delay) { impact(ImpactType::Light, false, delay); }
    static void ImpactUiMedium(float delay) { impact(ImpactType::Medium, false, delay); }
    static void ImpactUiLifeUp(float delay) {
        ImpactUiLight(delay);
        ImpactUiMedium(delay + 0.15f);
    }
    // An impact scaled by a power 0..1 (the ball's knocks): weak up to 0.25, light up to 0.5, medium up to
    // 0.75, heavy above. Nothing below 0.001 or while a canceller exists.
    static void impactPw(float pw);

    // Cancellers are held by handle: one destroyed without removing itself no longer cancels.
    static void AddCanceller(const engine::Object* c);
    static void RemCanceller(const engine::Object* c);
    static bool ExistCanceller();

    // The plug-in used (null: the one the shell installed). Support is asked again after a change.
    static void SetPlugin(engine::Haptics* h);

    // Feedback given, oldest first: "gm light", "ui medium", "pw 0.25", "notif warning", "sel".
    static const std::vector<std::string>& Log() { return s_log; }
    // Cancellers, log, support answer and pending delayed impacts back to the start; the plug-in to the
    // shell's.
    static void ResetStatics();

private:
    static void impact(ImpactType type, bool isGame, float delay);
    static void give(ImpactType type, std::string line);
    static engine::Haptics* plugin();

    static inline std::vector<engine::ObjectHandle> s_cList;
    static inline std::vector<std::string> s_log;
    static inline engine::Haptics* s_plugin = nullptr;
    static inline bool didSupportCheck_ = false;
    static inline bool isSupport_ = false;
};

// Silences game haptics while enabled.
class HapticGmCanceller : public engine::Component {
public:
    void OnEnable() override { HapticM::AddCanceller(this); }
    void OnDisable() override { HapticM::RemCanceller(this); }
    static void Reflect(engine::TypeBuilder<HapticGmCanceller>&) {}
};

// The data of the haptics toggle on the settings screen: the player's setting, on by default; the toggle's
// object hides itself on a device without haptics.
class UIHapticFeedbackBtn : public engine::Component {
public:
    bool GetToggleVal(int id) const;
    void SetToggleVal(int id, bool value);
    bool GetToggleDefault(int) const { return true; }

    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UIHapticFeedbackBtn>&) {}
};
