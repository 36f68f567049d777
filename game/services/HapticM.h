#pragma once
// Short vibrations. Desktop has no haptics device: the calls are counted (tests read the log) and nothing
// vibrates. Game impacts are suppressed while a canceller exists.

#include "engine/core/Object.h"

#include <string>
#include <vector>

class HapticM {
public:
    static void ImpactGmWeak(float delay) { gm("weak", delay); }
    static void ImpactGmLight(float delay) { gm("light", delay); }
    static void ImpactGmMedium(float delay) { gm("medium", delay); }
    static void ImpactUiWeak(float delay) { ui("weak", delay); }
    static void ImpactUiLight(float delay) { ui("light", delay); }
    static void ImpactUiMedium(float delay) { ui("medium", delay); }
    // An impact scaled by a power 0..1: nothing below 0.001 or while a canceller exists.
    static void impactPw(float pw);

    // Cancellers are held by handle: one destroyed without removing itself no longer cancels.
    static void AddCanceller(const engine::Object* c);
    static void RemCanceller(const engine::Object* c);
    static bool ExistCanceller();

    // Impacts that would have been given, oldest first ("gm light", "pw 0.25"); cleared by ResetStatics.
    static const std::vector<std::string>& Log() { return s_log; }
    static void ResetStatics();

private:
    static void gm(const char* kind, float delay);
    static void ui(const char* kind, float delay);
    static inline std::vector<engine::ObjectHandle> s_cList;
    static inline std::vector<std::string> s_log;
};
