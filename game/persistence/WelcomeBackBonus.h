#pragma once
// The welcome-back bonus: measures how long the player was away, across a restart (from the last save of
// the device record) and across a stay in the background or in another window, and hands the whole minutes
// to the lives manager and the gem wallet, which apply their own rules. Traced as
// `welcome <minutes> <lives added> <gems added>`. A component of the main scene.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/time/Routine.h"
#include "game/persistence/RuvoDate.h"

class WelcomeBackBonus : public engine::Component {
public:
    void OnCreate() override;
    void Start() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;

    // Runs the bonus step now (controls, tests).
    void calcLaunchBonus(bool isLaunch);
    DateTime BonusBaseDt() const { return _bonusBaseDt; }

    static void Reflect(engine::TypeBuilder<WelcomeBackBonus>&) {}

private:
    engine::Routine bonusStep(bool isLaunch);
    // Away while in the background or without focus; the bonus step runs when both are back.
    void setAway(bool paused, bool unfocused);

    DateTime _bonusBaseDt = RuvoDate::MinDate();
    bool _paused = false;
    bool _unfocused = false;
};

// A component with no behaviour of its own: no network time is read.
class NtpTime : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<NtpTime>&) {}
};
