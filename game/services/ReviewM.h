#pragma once
// The review prompt, in the main scene: at most once per application version, when the player is engaged
// enough by the remote thresholds (Review: launches of this version, levels loaded since start or return,
// unlocked levels, days since the last prompt) and the network is there, the "Review" dialog asks for a
// rating. Also the menu's rate button. The version and date of the last prompt or rating live in the save
// data.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/persistence/RuvoDate.h"

#include <string>

class ReviewM : public engine::Component {
public:
    // Prompts are enabled.
    static inline bool s_IsValid = true;

    // The rate button: the store's review page (or the no-network message); counts as a rating.
    void InfoRateBtnPressed();

    int LvCnt() const { return _lvCnt; }
    const std::string& LastAppVer() const { return _lastAppVer; }
    DateTime LastDate() const { return _lastDate; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;
    static void Reflect(engine::TypeBuilder<ReviewM>&) {}

    void onNewLvLoaded(int lvIdx);
    void savePrefs();

private:
    void showPleaseReviewDialog();
    void markRated();
    static void openReviewPage();

    int _lvCnt = 0;
    int _launchCntThisVer = 0;
    std::string _lastAppVer;
    DateTime _lastDate = RuvoDate::MinDate();
};
