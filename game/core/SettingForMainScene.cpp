#include "game/core/SettingForMainScene.h"

#include "engine/core/Reflect.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<SettingForMainScene>("SettingForMainScene");
}

void SettingForMainScene::OnCreate() {
    if (isInited) return;
    isInited = true;
    // Finished tweens are recycled and destroyed; new ones play at once. The library has no safe mode or
    // log of its own and always steps with the raw frame time, which covers the remaining settings.
    TweenSettings s;
    s.recycle = true;
    s.tweenCapacity = 150;
    s.sequenceCapacity = 100;
    s.autoPlay = true;
    s.autoKill = true;
    Tweens::Setup(s);
}

void SettingForMainScene::OnAppQuit() {
    Tweens::Clear();
}
