/*
 * Plays feedback as short rumbles on the first device found that can rumble. Open looks for that
 * device on the first query or rumble and keeps the result; the feedback methods each come down to
 * one Rumble call, which drives the haptic device or else the controller.
 */
#include "engine/app/SdlHaptics.h"

#include <SDL.h>
#include <algorithm>

namespace engine {

SdlHaptics::~SdlHaptics() {
    if (_haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(_haptic));
    if (_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
}

bool SdlHaptics::Open() {
    // The search runs once per object, so a device plugged in later is not picked up.
    if (_tried) return _haptic || _controller;
    _tried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) return false;
    for (int i = 0; i < SDL_NumHaptics() && !_haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            _haptic = h;
        else if (h)
            SDL_HapticClose(h);
    }
    // Controllers are tried only when no haptic device will do, so at most one of the two handles
    // is set.
    for (int i = 0; i < SDL_NumJoysticks() && !_haptic && !_controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c) == SDL_TRUE)
            _controller = c;
        else if (c)
            SDL_GameControllerClose(c);
    }
    return _haptic || _controller;
}

bool SdlHaptics::IsSupported() {
    return Open();
}

void SdlHaptics::Rumble(float strength, int ms) {
    if (!Open()) return;
    strength = std::clamp(strength, 0.0f, 1.0f);
    if (_haptic) {
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_haptic), strength, Uint32(ms));
    } else if (_controller) {
        // Both motors get the same level: 0.5 becomes 32767.
        const Uint16 s = Uint16(strength * 65535.0f);
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(_controller), s, s, Uint32(ms));
    }
}

void SdlHaptics::Notification(int kind) {
    // success, warning, error: longer and stronger in that order
    static const float strength[3] = {0.45f, 0.6f, 0.8f};
    static const int ms[3] = {60, 90, 140};
    // Keeps the index inside the tables: kind 7 plays as 2, the error.
    const int k = std::clamp(kind, 0, 2);
    Rumble(strength[k], ms[k]);
}

void SdlHaptics::Impact(int kind) {
    // light, medium, heavy, weak
    static const float strength[4] = {0.35f, 0.55f, 0.85f, 0.2f};
    static const int ms[4] = {25, 35, 50, 18};
    const int k = std::clamp(kind, 0, 3);
    Rumble(strength[k], ms[k]);
}

void SdlHaptics::Selection() {
    Rumble(0.18f, 12);
}

} // namespace engine
