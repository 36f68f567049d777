#pragma once
// The player's lives. Each death of the ball costs one; with none left the ball stays away until a life
// comes back: after a wait that grows with the player's progress (the settings' NoLife.Wait* and
// NoLife.Unlock*), for gems (RefillLifeWithGem), for a rewarded ad, after a long absence (the welcome-back
// bonus) or with a new application version. The count is kept masked in memory and written to the save
// data on every save; its remaining wait (To1UP) lives in the save data, so a wait resumes across runs.
//
// The no-life dialog drives the wait: it asks ShowNoLifeDialog and, while IsCounting, the manager counts
// the wait down in game time and grants one life when it runs out. Until the screens exist the manager
// runs that count itself and announces the dialog through its events (and the trace: `nolife show <special>`,
// `nolife close`). Traces: `life <count>` on each change, `life wait <seconds>` when the ball has to wait.

#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <cstdint>
#include <string>

namespace engine {
class CanvasGroup;
}

class LifeM : public StonComponent<LifeM> {
public:
    static constexpr int DEFAULT_LIFE_CNT_5 = 5;
    static constexpr int MAX_LIFE_CNT_99 = 99;
    static constexpr int32_t key = 0x6D2E83B5;

    int LifeCnt() const { return lifeCnt_ ^ key; }
    // Clamped to 0 .. MAX_LIFE_CNT_99.
    void SetLifeCnt(int value);
    // A life to spend on a ball, and no grant still filling the hearts.
    bool CanAppearBall() const { return LifeCnt() > 0 && !_isStoppingBallRevive; }

    // A death (cnt 1). Nothing without lives; the last life starts a new wait and asks for the dialog.
    void LoseLife(int cnt);
    // Grants cnt lives; the display reacts after delayGT seconds (real time) and shows log ("" for none); a
    // waiting ball comes back 1.2 s (game time) after that.
    void AddLife(int cnt, float delayGT, const std::string& log);
    // The lives part of the welcome-back bonus: one per Life.BonusSpan minutes away, up to five.
    void WelcomeBackBonus(int min, bool isLaunch);

    // Seconds of the wait for one life with `unlocked` levels unlocked, from the settings.
    static int CalcWaitTime(int unlockMin, int unlockMax, int waitMin, int waitMax, int unlocked);
    // The same from the running settings and the catalogue.
    static int CalcWaitTime();

    // The no-life dialog is asked to show (special: its entrance after the last life was lost). With no
    // life and the wait already over, a life is granted at once; otherwise the wait starts counting.
    void ShowNoLifeDialog(bool special);
    bool IsCounting() const { return _isCounting; }
    // The wait's progress 0..1 (the dialog's bar).
    float WaitProgress() const;

    // The text a life log shows for its key ("Log.Life.Bonus", "Log.Life.WithGem", "Log.Life.AdReward").
    static std::string LogText(const std::string& key, int n);
    // The last message shown by the life log ("" none yet).
    const std::string& LastLog() const { return _lastLog; }

    // Seams for the screens: the hearts display (animate), the life log (text), the dialog (open: special
    // entrance; close).
    void AddEvtDisplay(const HCallback<bool>::Entry& cb) { _evtDisplay.AddUnique(cb); }
    void AddEvtLog(const HCallback<std::string>::Entry& cb) { _evtLog.AddUnique(cb); }
    void AddEvtDialogShow(const HCallback<bool>::Entry& cb) { _evtDialogShow.AddUnique(cb); }
    void AddEvtDialogClose(const HCallback<>::Entry& cb) { _evtDialogClose.AddUnique(cb); }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<LifeM>&) {}

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    void saveStep();
    void confirmation(bool anim);
    void showLifeGetLog(const std::string& log);
    void closeDialog();
    float& to1UP();

    int32_t lifeCnt_ = DEFAULT_LIFE_CNT_5 ^ key;
    bool _isStoppingBallRevive = false;
    bool _isCounting = false;
    float _waitTime = 0.0f;
    float _to1UPFallback = 15.0f; // the wait when there is no save data (a new record's)
    std::string _lastLog;
    HCallback<bool> _evtDisplay = HCallback<bool>::WithEmptyEntry();
    HCallback<std::string> _evtLog = HCallback<std::string>::WithEmptyEntry();
    HCallback<bool> _evtDialogShow = HCallback<bool>::WithEmptyEntry();
    HCallback<> _evtDialogClose = HCallback<>::WithEmptyEntry();
};

// The no-life dialog's button that trades gems for a full set of lives; greyed out (alpha 0.4, no touches)
// while fewer gems than the price are held.
class RefillLifeWithGem : public engine::Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    // The press: takes the price from the wallet and adds five lives.
    void OnBtnPressed();

    static void Reflect(engine::TypeBuilder<RefillLifeWithGem>&) {}

private:
    engine::Ref<engine::CanvasGroup> _cg;
};
