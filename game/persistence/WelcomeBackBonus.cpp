/*
 * Turns the time a player was away into whole minutes and passes them to LifeM and HoldGem.
 * _bonusBaseDt marks the start of the absence: OnCreate sets it from the saved record, setAway
 * moves it when the player leaves, and bonusStep subtracts it from the current time. OnCreate must
 * run before Start, which launches the first bonus step.
 */
#include "game/persistence/WelcomeBackBonus.h"

#include "engine/app/Trace.h"
#include "game/persistence/HoldGem.h"
#include "game/persistence/LifeM.h"
#include "game/persistence/PrefsM.h"

#include <algorithm>
#include <chrono>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<WelcomeBackBonus>("WelcomeBackBonus") && RegisterComponent<NtpTime>("NtpTime");
}

void WelcomeBackBonus::OnCreate() {
    PrefsM* p = PrefsM::ST();
    _bonusBaseDt = p ? p->LoadedDvcDate() : RuvoDate::MinDate();
    // Without a saved date the absence starts now; otherwise a first run would count minutes since
    // year 1.
    if (_bonusBaseDt == RuvoDate::MinDate()) _bonusBaseDt = RuvoDate::UtcNow();
}

void WelcomeBackBonus::Start() {
    calcLaunchBonus(true);
}

void WelcomeBackBonus::OnAppPause(bool paused) {
    setAway(paused, _unfocused);
}

void WelcomeBackBonus::OnAppFocus(bool focused) {
    setAway(_paused, !focused);
}

// Acts only on changes of the combined state, so overlapping events make one absence. Focus lost,
// paused, resumed, focus regained sets the base at the first event and starts the step at the
// last.
void WelcomeBackBonus::setAway(bool paused, bool unfocused) {
    const bool wasAway = _paused || _unfocused;
    _paused = paused;
    _unfocused = unfocused;
    const bool away = _paused || _unfocused;
    if (away && !wasAway) _bonusBaseDt = RuvoDate::UtcNow();
    if (!away && wasAway) calcLaunchBonus(false);
}

void WelcomeBackBonus::calcLaunchBonus(bool isLaunch) {
    StartRoutine(bonusStep(isLaunch));
}

Routine WelcomeBackBonus::bonusStep(bool isLaunch) {
    // The managers and the screens are ready after a few frames.
    for (int i = 0; i < 3; ++i) co_await WaitFrame();
    const auto away = RuvoDate::UtcNow() - _bonusBaseDt;
    // Whole minutes, truncated toward zero; a clock set backwards gives a negative count and no bonus.
    const long long m = std::chrono::duration_cast<std::chrono::minutes>(away).count();
    // The clamp comes before the narrowing so that the count always fits an int.
    const int min = static_cast<int>(std::clamp<long long>(m, -(1LL << 30), 1LL << 30));
    LifeM* life = LifeM::ST();
    HoldGem* wallet = HoldGem::ST();
    // Counts are taken before and after, so the trace shows what was really added under the
    // managers' own rules.
    const int lives0 = life ? life->LifeCnt() : 0;
    const int gems0 = wallet ? wallet->HoldGemCnt() : 0;
    if (life) life->WelcomeBackBonus(min, isLaunch);
    if (wallet) wallet->WelcomeBackBonus(min, isLaunch);
    Trace::Emit("welcome", min, (life ? life->LifeCnt() : 0) - lives0,
                (wallet ? wallet->HoldGemCnt() : 0) - gems0);
}
