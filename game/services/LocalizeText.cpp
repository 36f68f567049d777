/*
 * Fills text elements from the translation table and from settings. LocalizeText writes its text
 * at Start and again on each language change event, while FixTxtNum writes a number whenever it is
 * enabled. The button receiver only asks LocalizeM for another language; the texts then follow
 * through the event.
 */
#include "game/services/LocalizeText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/persistence/PrefsM.h"
#include "game/services/AppSettingM.h"
#include "game/services/LocalizeM.h"

#include <algorithm>
#include <array>

namespace {
const bool s_registered = engine::RegisterComponent<LocalizeText>("LocalizeText") &&
                          engine::RegisterComponent<FixTxtNum>("FixTxtNum") &&
                          engine::RegisterComponent<LocalizePrefBtnReceiver>("LocalizePrefBtnReceiver");

// Lives a refill with gems brings.
constexpr int REFILL_LIVES = PrefsM::DeviceData::DEFAULT_LIFE_CNT_5;
} // namespace

void LocalizeText::Localize() {
    const LocalizeM* l = LocalizeM::ST();
    engine::Text* text = gameObject()->GetComponent<engine::Text>();
    if (!l || !text) return;
    LocalizeM::Text t;
    if (m_IsFormat_RefillGemCnt) {
        const AppSettingM* s = AppSettingM::ST();
        const int price = s ? s->Dat.NoLife.NeedGemCnt : 0;
        // The pattern's {0} is the gem price and {1} the lives, so a translation may put them in
        // either order.
        t = l->Fmat(LocalizationKey, {std::to_string(price), std::to_string(REFILL_LIVES)});
    } else {
        t = l->Get(LocalizationKey);
    }
    // An empty text is still written; only a missing one leaves the authored text in place.
    if (t) text->text = *t;
}

void LocalizeText::Start() {
    Localize();
    LocalizeM::AddEvtLocalizeChanged(HCallback<>::Make(this, &LocalizeText::Localize));
}

void LocalizeText::OnDestroy() {
    // Removes an entry built from the same object and method as in Start, so the static event does
    // not keep calling a destroyed component.
    LocalizeM::RemEvtLocalizeChanged(HCallback<>::Make(this, &LocalizeText::Localize));
}

const std::string& FixTxtNum::NumText(int n) {
    static const auto TABLE = [] {
        std::array<std::string, 211> t;
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::to_string(i);
        return t;
    }();
    // Clamping keeps the index inside the 211 entries: -3 gives "0" and 500 gives "210".
    return TABLE[static_cast<size_t>(std::clamp(n, 0, 210))];
}

void FixTxtNum::OnEnable() {
    engine::Text* text = gameObject()->GetComponent<engine::Text>();
    if (!text) return;
    // The gem flag wins when both are set; with neither, the text is left alone.
    if (m_LifeCntWithGem) {
        text->text = NumText(REFILL_LIVES);
    } else if (m_LifeCntWithAdReward) {
        const AppSettingM* s = AppSettingM::ST();
        text->text = NumText(s ? s->Dat.NoLife.AdRewardCnt : 0);
    }
}

void LocalizePrefBtnReceiver::PrefBtnReset() {
    if (LocalizeM* l = LocalizeM::ST()) l->SetLang(l->SysLang());
}

void LocalizePrefBtnReceiver::PrefBtnL() {
    if (LocalizeM* l = LocalizeM::ST()) l->ChageLang(true);
}

void LocalizePrefBtnReceiver::PrefBtnR() {
    if (LocalizeM* l = LocalizeM::ST()) l->ChageLang(false);
}
