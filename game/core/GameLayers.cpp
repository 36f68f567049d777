#include "game/core/GameLayers.h"

#include "engine/core/Layers.h"

using engine::Layers;

void GameLayers::Define() {
    // The world camera draws CamBG, Ground, PlayerBall, Items and Effects; sculpt objects and the thumb's
    // figure sit on layers only the sculpt camera draws.
    Layers::Define(0, "Default");
    Layers::Define(1, "CamBG");
    Layers::Define(2, "Ground");
    Layers::Define(3, "PlayerBall");
    Layers::Define(4, "Items");
    Layers::Define(5, "Effects");
    Layers::Define(8, "Sculpt");
    Layers::Define(9, "SculptThumb");
    Layers::Define(10, "UI");
    Layers::Define(11, "MenuBG");
}

namespace {
// Before any static template loading in tests or tools.
const bool s_defined = (GameLayers::Define(), true);
} // namespace
