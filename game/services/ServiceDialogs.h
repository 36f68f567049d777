#pragma once
// The one way the services here show a native dialog (the update prompt, no network, the review prompt).
// Until the dialog manager is connected, a dialog is only traced ("dialog <name> <buttons>") and never
// answered.

#include <functional>
#include <string>

struct ServiceDialogs {
    enum class Haptic { None, Warning };

    // Shows the dialog `name` (its texts are the "Dlog.<name>.*" keys) with one button, or two when
    // onAnswer is given; onAnswer(true) when the player confirms, (false) on cancel or close.
    // CONNECT: after the merge, route this to DialogM::Show1Btn / DialogM::Show2Btn (and the haptic).
    static void Show(const std::string& name, Haptic haptic, std::function<void(bool ok)> onAnswer = {});
};
