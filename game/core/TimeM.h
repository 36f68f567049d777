#pragma once
// The game's time scale: the product of the menu, pause and fast-forward factors and a base of 0.9. All
// state is static; a TimeM component in a scene holds nothing.

#include "engine/core/Component.h"
#include "game/core/HCallback.h"

class TimeM : public engine::Component {
public:
    using Evt = HCallback<float, float>;

    static constexpr float DEFAULT_SCALE = 0.9f;
    static constexpr float REV_DEFAULT_SCALE = 1.0f / 0.9f;

    static float ScaleMenu() { return _scaleMenu; }
    static void SetScaleMenu(float v);
    static float ScalePause() { return _scalePause; }
    static void SetScalePause(float v);
    static float ScaleFF() { return _scaleFF; }
    static void SetScaleFF(float v);
    // The product last applied to the engine.
    static float CurScale() { return _cur; }
    // The pause factor: 1 normally, 0 while the pause screen holds the game.
    static float GlobalScale() { return _scalePause; }

    // Listeners get (previous engine time scale, new scale).
    static void AddEvtTimeScaleChanged(const Evt::Entry& h) { s_evtTimeScaleChanged.AddUnique(h); }
    static void RemEvtTimeScaleChanged(const Evt::Entry& h) { s_evtTimeScaleChanged.Remove(h); }

    static void ResetStatics();

private:
    static void Recompute();

    static inline float _scaleMenu = 1.0f;
    static inline float _scalePause = 1.0f;
    static inline float _scaleFF = 1.0f;
    static inline float _cur = DEFAULT_SCALE;
    static inline Evt s_evtTimeScaleChanged = Evt::WithEmptyEntry();
};
