#pragma once
// The one way the services here show a native dialog (the update prompt, no network, the review prompt):
// through the dialog manager (traced there as "dialog open <name>").

#include <functional>
#include <string>

struct ServiceDialogs {
    enum class Haptic { None, Warning };

    // Shows the dialog `name` (its texts are the "Dlog.<name>.*" keys) with one button, or two when
    // onAnswer is given; onAnswer(true) when the player confirms, (false) on cancel or close.
    static void Show(const std::string& name, Haptic haptic, std::function<void(bool ok)> onAnswer = {});
};
