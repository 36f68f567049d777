#pragma once
// The menu background maker: renders the world once into a screen-sized texture and a blurred, darkened copy
// for the menus to show behind them. Stand-in until the menu background lands: drawing does nothing.
// Layering: game/rendering builds on game/core and the engine.

#include "game/core/StonBase.h"

class MenuBGTexMaker : public StonComponent<MenuBGTexMaker> {
public:
    // Renders "_MenuBGNonBlur" and makes "_MenuBGBlur" from it.
    void DrawRTs() {}

    static void Reflect(engine::TypeBuilder<MenuBGTexMaker>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
