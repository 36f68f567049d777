#pragma once
// The haptics plug-in seam: a device's support and its notification, impact and selection feedback. The
// shell installs the platform's implementation (on the desktop, SDL's haptic devices or a game controller's
// rumble); without one every call is silent and support is false.

namespace engine {

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual bool IsSupported() = 0;
    // kind: 0 success, 1 warning, 2 error.
    virtual void Notification(int kind) = 0;
    // kind: 0 light, 1 medium, 2 heavy, 3 weak.
    virtual void Impact(int kind) = 0;
    virtual void Selection() = 0;

    // The installed plug-in, or null. The installer keeps it alive while installed.
    static void Install(Haptics* h) { s_installed = h; }
    static Haptics* Installed() { return s_installed; }

private:
    static inline Haptics* s_installed = nullptr;
};

} // namespace engine
