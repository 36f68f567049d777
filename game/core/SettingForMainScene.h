#pragma once
// The tweening library's global settings, applied once by the main scene; all tweens are cleared at quit.

#include "engine/core/Component.h"

class SettingForMainScene : public engine::Component {
public:
    void OnCreate() override;
    void OnAppQuit() override;

    static inline bool isInited = false;
};
