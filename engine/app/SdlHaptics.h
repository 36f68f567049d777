#pragma once
// The desktop's haptics: SDL's haptic devices (rumble) or a game controller's rumble, where one is plugged
// in; otherwise no support. Feedback kinds become short rumbles of a strength and length of their own.

#include "engine/platform/Haptics.h"

namespace engine {

class SdlHaptics : public Haptics {
public:
    ~SdlHaptics() override;
    bool IsSupported() override;
    void Notification(int kind) override;
    void Impact(int kind) override;
    void Selection() override;

private:
    void Rumble(float strength, int ms);
    bool Open();
    bool _tried = false;
    void* _haptic = nullptr;     // SDL_Haptic*
    void* _controller = nullptr; // SDL_GameController*
};

} // namespace engine
