#pragma once
// The game's named layers (0..31), defined before any template is loaded.

struct GameLayers {
    static void Define();
};
