/*
 * Creating the component applies the settings once per process, guarded by a static flag, so later
 * instances change nothing. Physical screen size decides on upside-down portrait, and the
 * installed low-memory handler unloads unused assets.
 */
#include "game/core/SettingForWholeGame.h"

#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<SettingForWholeGame>("SettingForWholeGame");
}

bool SettingForWholeGame::AllowPortraitUpsideDown(int widthPx, int heightPx, float dpi) {
    if (dpi == 0.0f) return true;
    // Pixels over dots per inch give inches, times 25.4 millimetres: 1080 px at 420 dpi is about
    // 65 mm, refused; 1536 px at 264 dpi is about 148 mm, allowed.
    float shortMm = static_cast<float>(std::min(widthPx, heightPx)) / dpi * 25.4f;
    return shortMm >= 90.0f;
}

void SettingForWholeGame::OnLowMemory() {
    Application::UnloadUnusedAssets();
}

void SettingForWholeGame::OnCreate() {
    if (isInited) return;
    isInited = true;
    Application::SetTargetFrameRate(60);
    Screen::autorotateToPortrait = true;
    Screen::autorotateToLandscapeLeft = true;
    Screen::autorotateToLandscapeRight = true;
    Screen::autorotateToPortraitUpsideDown =
        AllowPortraitUpsideDown(Screen::Width(), Screen::Height(), Screen::Dpi());
    Application::SetLowMemoryHandler(&SettingForWholeGame::OnLowMemory);
    Log::SetEnabled(false);
}
