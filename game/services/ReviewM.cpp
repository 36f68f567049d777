/*
 * Counts level loads and asks for a rating once launches, levels, unlocks, version and elapsed
 * days all satisfy the settings. The version and date of the last request are copied from the save
 * data at creation, changed in memory by markRated, and written back when the save event calls
 * savePrefs. The menu's rate button skips the conditions but marks the version in the same way.
 */
#include "game/services/ReviewM.h"

#include "engine/app/Trace.h"
#include "engine/platform/Application.h"
#include "game/ads/AdIStitialM.h"
#include "game/core/GLevelM.h"
#include "game/persistence/PrefsM.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"
#include "game/services/ServiceDialogs.h"
#include "game/services/UrlDataM.h"

namespace {
const bool s_registered = engine::RegisterComponent<ReviewM>("ReviewM");
} // namespace

void ReviewM::OnCreate() {
    _lvCnt = 0;
    GLevelM::AddEventNewLvLoaded(HCallback<int>::Make(this, &ReviewM::onNewLvLoaded));
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) {
        _launchCntThisVer = p->Dat->dvc.LchCntV;
        _lastAppVer = p->Dat->dvc.ReviewVer;
        _lastDate = p->Dat->dvc.ReviewDate;
    }
    PrefsM::AddEvtSaveData(HCallback<>::Make(this, &ReviewM::savePrefs));
}

void ReviewM::OnDestroy() {
    GLevelM::RemEventNewLvLoaded(HCallback<int>::Make(this, &ReviewM::onNewLvLoaded));
    PrefsM::RemEvtSaveData(HCallback<>::Make(this, &ReviewM::savePrefs));
}

void ReviewM::OnAppPause(bool paused) {
    // Coming back starts the count at 1, not 0: with TodayLvCnt at 3, two more loads are enough,
    // while after creation three are needed.
    if (!paused) _lvCnt = 1;
}

void ReviewM::savePrefs() {
    PrefsM* p = PrefsM::ST();
    if (!p || !p->Dat) return;
    p->Dat->dvc.ReviewVer = _lastAppVer;
    p->Dat->dvc.ReviewDate = _lastDate;
}

void ReviewM::onNewLvLoaded(int) {
    // Counted before the checks, so loads add up even while s_IsValid is off.
    ++_lvCnt;
    if (!s_IsValid) return;
    const AppSettingM* s = AppSettingM::ST();
    if (!s) return;
    const AppSettingM::ReviewData& r = s->Dat.Review;
    if (_launchCntThisVer < r.LchCntVer || _lvCnt < r.TodayLvCnt) return;
    const GLevelM* g = GLevelM::ST();
    if (!g || g->UnlockedCnt() < r.UnlockCnt) return;
    // One prompt per version: markRated stores this same string.
    if (_lastAppVer == engine::Application::Version()) return;
    // Days are fractional, so 36 hours count as 1.5 and do not reach a SpanDays of 2.
    const double days =
        std::chrono::duration<double, std::ratio<86400>>(RuvoDate::UtcNow() - _lastDate).count();
    if (days < r.SpanDays || Useful::NotNetAvailable()) return;
    showPleaseReviewDialog();
}

void ReviewM::showPleaseReviewDialog() {
    // No interstitial may cover the prompt.
    if (AdIStitialM* ads = AdIStitialM::ST()) ads->EscapeWhile(5.0f);
    // Desktop has no in-app rating request of the system: the dialog is used on every platform here.
    engine::Trace::Emit("review_prompt", _lvCnt);
    ServiceDialogs::Show("Review", ServiceDialogs::Haptic::None, [](bool ok) {
        if (!ok) return;
        // Tested again because the connection may have gone between the prompt and the answer.
        if (Useful::NotNetAvailable()) {
            DialogNoNetwork::Show();
            return;
        }
        openReviewPage();
    });
    // Does not depend on the answer, so declining also uses up the prompt for this version and
    // restarts the day count.
    markRated();
}

void ReviewM::InfoRateBtnPressed() {
    if (Useful::NotNetAvailable()) {
        DialogNoNetwork::Show();
        // Returns before markRated, so a press without network does not count as a rating.
        return;
    }
    openReviewPage();
    markRated();
}

void ReviewM::markRated() {
    _lastAppVer = engine::Application::Version();
    _lastDate = RuvoDate::UtcNow();
}

void ReviewM::openReviewPage() {
    if (const UrlDataM* m = UrlDataM::ST())
        engine::Application::OpenUrl(m->GetURL(AppSettingM::UrlTyp::Review));
}
