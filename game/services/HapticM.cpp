/*
 * Decides whether a vibration may be given, then passes it to the plug-in, the trace and a bounded
 * log. Each request first goes through CanUse, which joins the cached support answer with the
 * player's setting; game impacts also ask ExistCanceller. impact hands its work to a tagged
 * real-time delay that ends in give, while impactPw calls give at once. The state is static and
 * shared by all callers, and ResetStatics puts it back to the start.
 */
#include "game/services/HapticM.h"

#include "engine/app/Trace.h"
#include "engine/platform/Haptics.h"
#include "game/core/TwHelper.h"
#include "game/persistence/PrefsM.h"

#include <algorithm>
#include <cstdio>

namespace {
const bool s_registered = engine::RegisterComponent<HapticGmCanceller>("HapticGmCanceller");
const bool s_registeredBtn = engine::RegisterComponent<UIHapticFeedbackBtn>("UIHapticFeedbackBtn");

// The tag of every delayed impact.
constexpr int HAPTIC_TW_ID = -7301;

const char* ImpactName(HapticM::ImpactType t) {
    switch (t) {
    case HapticM::ImpactType::Light:
        return "light";
    case HapticM::ImpactType::Medium:
        return "medium";
    case HapticM::ImpactType::Heavy:
        return "heavy";
    case HapticM::ImpactType::Weak:
        return "weak";
    }
    return "light";
}

const char* NotifName(HapticM::NType t) {
    switch (t) {
    case HapticM::NType::Success:
        return "success";
    case HapticM::NType::Warning:
        return "warning";
    case HapticM::NType::Error:
        return "error";
    }
    return "success";
}

void push(std::vector<std::string>& log, std::string line) {
    // At 1024 lines the oldest 512 go in one step, so the log does not shift on every later push.
    if (log.size() >= 1024) log.erase(log.begin(), log.begin() + 512);
    log.push_back(std::move(line));
}
} // namespace

engine::Haptics* HapticM::plugin() {
    return s_plugin ? s_plugin : engine::Haptics::Installed();
}

void HapticM::SetPlugin(engine::Haptics* h) {
    s_plugin = h;
    // The cached support answer belonged to the previous plug-in, so the next IsSupport must ask
    // again.
    didSupportCheck_ = false;
}

bool HapticM::IsSupport() {
    if (!didSupportCheck_) {
        // A negative answer is kept too, including the one given when there is no plug-in.
        didSupportCheck_ = true;
        engine::Haptics* p = plugin();
        isSupport_ = p && p->IsSupported();
    }
    return isSupport_;
}

bool HapticM::CanUse() {
    if (!IsSupport()) return false;
    PrefsM* prefs = PrefsM::ST();
    // Without loaded preferences haptics count as on, the same default GetToggleVal returns.
    return !prefs || !prefs->Dat || prefs->Dat->dvc.Haptic;
}

void HapticM::Notification(NType type) {
    if (!CanUse()) return;
    if (engine::Haptics* p = plugin()) p->Notification(static_cast<int>(type));
    engine::Trace::Emit("haptic", NotifName(type));
    push(s_log, std::string("notif ") + NotifName(type));
}

void HapticM::Selection() {
    if (!CanUse()) return;
    if (engine::Haptics* p = plugin()) p->Selection();
    engine::Trace::Emit("haptic", "selection");
    push(s_log, "sel");
}

void HapticM::give(ImpactType type, std::string line) {
    if (engine::Haptics* p = plugin()) p->Impact(static_cast<int>(type));
    engine::Trace::Emit("haptic", ImpactName(type));
    push(s_log, std::move(line));
}

void HapticM::impact(ImpactType type, bool isGame, float delay) {
    if (!CanUse() || (isGame && ExistCanceller())) return;
    std::string line = std::string(isGame ? "gm " : "ui ") + ImpactName(type);
    // The lambda copies type and line because it runs after this call has returned. The shared tag
    // lets ResetStatics kill the waiting impacts together.
    TwHelper::DelayActRT(HAPTIC_TW_ID, delay, [type, line] { give(type, line); });
}

void HapticM::impactPw(float pw) {
    if (!CanUse() || pw < 0.001f || ExistCanceller()) return;
    // The upper bounds are inclusive: 0.25 is weak, 0.6 is medium and is logged as "pw 0.6", and
    // anything above 0.75 is heavy.
    const ImpactType type = pw <= 0.25f   ? ImpactType::Weak
                            : pw <= 0.5f  ? ImpactType::Light
                            : pw <= 0.75f ? ImpactType::Medium
                                          : ImpactType::Heavy;
    char buf[32];
    std::snprintf(buf, sizeof buf, "pw %g", double(pw));
    give(type, buf);
}

void HapticM::AddCanceller(const engine::Object* c) {
    const engine::ObjectHandle h = c->Handle();
    // An object is listed once however often it is added, so a single RemCanceller is enough to
    // release it.
    if (std::find(s_cList.begin(), s_cList.end(), h) == s_cList.end()) s_cList.push_back(h);
}

void HapticM::RemCanceller(const engine::Object* c) {
    std::erase(s_cList, c->Handle());
}

bool HapticM::ExistCanceller() {
    // Handles of destroyed objects are dropped whenever the question is asked, so a canceller that
    // never removed itself cannot silence the game for good.
    std::erase_if(s_cList, [](engine::ObjectHandle h) { return !h.Alive(); });
    return !s_cList.empty();
}

void HapticM::ResetStatics() {
    // Waiting impacts are killed as well; otherwise they would write to the cleared log later.
    TwHelper::AllKillByID(HAPTIC_TW_ID);
    s_cList.clear();
    s_log.clear();
    s_plugin = nullptr;
    didSupportCheck_ = false;
    isSupport_ = false;
}

bool UIHapticFeedbackBtn::GetToggleVal(int) const {
    PrefsM* prefs = PrefsM::ST();
    return prefs && prefs->Dat ? prefs->Dat->dvc.Haptic : true;
}

void UIHapticFeedbackBtn::SetToggleVal(int, bool value) {
    // Changes the same field CanUse reads, so the next request follows it. Without preferences the
    // value is dropped.
    if (PrefsM* prefs = PrefsM::ST(); prefs && prefs->Dat) prefs->Dat->dvc.Haptic = value;
}

void UIHapticFeedbackBtn::OnEnable() {
    if (!HapticM::IsSupport()) gameObject()->SetActive(false);
}
