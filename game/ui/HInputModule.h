#pragma once
// The game's input module. For now only its touch-disabled flag: callers that want touches disabled over a
// span of time set it every frame, and the frame clears it at the end of each input pass.
// Layering: game/ui builds on the engine and game/core.

class HInputModule {
public:
    // Touch disabled: while set, new presses find no target.
    static bool IsDT() { return s_isDT; }
    static void SetDT() { s_isDT = true; }
    // End of an input processing pass.
    static void ClearDT() { s_isDT = false; }

private:
    static inline bool s_isDT = false;
};
