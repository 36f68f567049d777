#pragma once
// Components that put translated texts into text elements: LocalizeText (a key, followed across language
// changes), FixTxtNum (two fixed numbers), LocalizePrefBtnReceiver (the language buttons of the settings
// screen).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <string>

namespace engine {
class Text;
}

class LocalizeText : public engine::Component {
public:
    std::string LocalizationKey;
    // The text is a format of two numbers: the gem price of a refill and the lives it brings.
    bool m_IsFormat_RefillGemCnt = false;

    // Shows the key's text in the current language; a key without text keeps what is shown.
    void Localize();
    // Localize() now (after the key was changed).
    void ApplyForce() { Localize(); }

    void Start() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<LocalizeText>& b) {
        b.Field("LocalizationKey", &LocalizeText::LocalizationKey);
        b.Field("m_IsFormat_RefillGemCnt", &LocalizeText::m_IsFormat_RefillGemCnt);
    }
};

class FixTxtNum : public engine::Component {
public:
    bool m_LifeCntWithGem = false;      // the text becomes the lives of a refill with gems (5)
    bool m_LifeCntWithAdReward = false; // the text becomes the lives of a rewarded ad (remote setting)

    // The decimal text of n, clamped to 0..210, from a table made once.
    static const std::string& NumText(int n);

    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<FixTxtNum>& b) {
        b.Field("m_LifeCntWithGem", &FixTxtNum::m_LifeCntWithGem);
        b.Field("m_LifeCntWithAdReward", &FixTxtNum::m_LifeCntWithAdReward);
    }
};

class LocalizePrefBtnReceiver : public engine::Component {
public:
    // Back to the system's language.
    void PrefBtnReset();
    void PrefBtnL();
    void PrefBtnR();
    static void Reflect(engine::TypeBuilder<LocalizePrefBtnReceiver>&) {}
};
