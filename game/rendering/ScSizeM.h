#pragma once
// Screen measurements kept in one static set, read by everything that sizes render targets or UI from the
// screen, and three ordered phases of listeners told when the size changes (rotation, split screen,
// resizing). The values come from engine::Screen.
//
// Entry points for the application shell: ResetScrnData() once before the first scene loads, and
// CheckSize() once per frame before the components' updates.
//
// Layering: game/rendering builds on the engine, game/core, game/ground, game/persistence and
// game/services. It never includes gameplay, scripting, ui or screens.

#include "engine/core/Component.h"
#include "game/core/HCallback.h"

#include <array>
#include <glm/glm.hpp>

class ScSizeM : public engine::Component {
public:
    using Evt = HCallback<>;

    static bool OK() { return s_OK; }
    static int ScrnW_I() { return s_scrnW_I; }
    static int ScrnH_I() { return s_scrnH_I; }
    static float ScrnW() { return s_scrnW; }
    static float ScrnH() { return s_scrnH; }
    static float RevScrnW() { return s_revScrnW; }
    static float RevScrnH() { return s_revScrnH; }
    static float ScrnShort() { return s_scrnShort; }
    static float ScrnLong() { return s_scrnLong; }
    static float RevScrnShort() { return s_revScrnShort; }
    static float AspectWH() { return s_aspectWH; }
    static float AspectHW() { return s_aspectHW; }
    static float AspectWShort() { return s_aspectWShort; }
    static float AspectHShort() { return s_aspectHShort; }
    static float AspectLongShort() { return s_aspectLongShort; }
    static float AspectShortLong() { return s_aspectShortLong; }
    static bool IsLandscape() { return s_isLandscape; }
    static int ScrnPixels() { return s_scrnPixels; }
    // UI reference resolution of the short side: 1000 up to a short side of 80 mm, rising to 1500 at
    // 250 mm; 1000 when the density is unknown.
    static float CanvRefRes() { return s_canvRefRes; }

    // Recomputes every value from the screen; does nothing while the screen reports no size.
    static void ResetScrnData();
    // Computes the values if they never were.
    static void CheckOK();
    // The per-frame check: on a new size (0 x 0 aside), recompute, then raise phases 0, 1 and 2 in order.
    static void CheckSize();

    static void AddEventSizeChanged0(const Evt::Entry& h) { EventScrnSizeChanged0.AddUnique(h); }
    static void AddEventSizeChanged1(const Evt::Entry& h) { EventScrnSizeChanged1.AddUnique(h); }
    static void AddEventSizeChanged2(const Evt::Entry& h) { EventScrnSizeChanged2.AddUnique(h); }
    static void RemEventSizeChanged0(const Evt::Entry& h) { EventScrnSizeChanged0.Remove(h); }
    static void RemEventSizeChanged1(const Evt::Entry& h) { EventScrnSizeChanged1.Remove(h); }
    static void RemEventSizeChanged2(const Evt::Entry& h) { EventScrnSizeChanged2.Remove(h); }

    // Screen pixels to UI units of the reference resolution, and back.
    static glm::vec2 ScrnPxToUISpace(glm::vec2 pos) { return pos * s_revScrnShort * s_canvRefRes; }
    static float ScrnPxToUISpace(float val) { return val * s_revScrnShort * s_canvRefRes; }
    static float UISpaceToScrnPx(float val) { return val / s_canvRefRes * s_scrnShort; }

    // Back to the process-start values, listeners dropped (tests).
    static void ResetStatics();

    void OnCreate() override { CheckOK(); }
    void OnEnable() override { CheckOK(); }
    // All listeners are dropped with the scene's ScSizeM.
    void OnDestroy() override { ResetEvents(); }

private:
    static void ResetEvents();

    static inline bool s_OK = false;
    static inline int s_scrnW_I = 0, s_scrnH_I = 0;
    static inline float s_scrnW = 0, s_scrnH = 0;
    static inline float s_revScrnW = 0, s_revScrnH = 0;
    static inline float s_scrnShort = 0, s_scrnLong = 0, s_revScrnShort = 0;
    static inline float s_aspectWH = 0, s_aspectHW = 0;
    static inline float s_aspectWShort = 0, s_aspectHShort = 0;
    static inline float s_aspectLongShort = 0, s_aspectShortLong = 0;
    static inline bool s_isLandscape = false;
    static inline int s_scrnPixels = 0;
    static inline float s_canvRefRes = 1000.0f;

    // Size seen at the last check.
    static inline std::array<int, 2> s_preSz{0, 0};

    // Each always holds an empty entry, so raising one never needs a check.
    static inline Evt EventScrnSizeChanged0 = Evt::WithEmptyEntry();
    static inline Evt EventScrnSizeChanged1 = Evt::WithEmptyEntry();
    static inline Evt EventScrnSizeChanged2 = Evt::WithEmptyEntry();
};
