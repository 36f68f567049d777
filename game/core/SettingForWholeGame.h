#pragma once
// Process-wide settings applied once, before the first scene: frame rate, screen rotation, low-memory
// handling and the engine's logger.

#include "engine/core/Component.h"

class SettingForWholeGame : public engine::Component {
public:
    void OnCreate() override;

    // Whether the screen may turn upside down in portrait: always when the density is unknown (0), else only
    // on screens whose shorter side is at least 90 mm.
    static bool AllowPortraitUpsideDown(int widthPx, int heightPx, float dpi);
    static void OnLowMemory();

    static inline bool isInited = false;
};
