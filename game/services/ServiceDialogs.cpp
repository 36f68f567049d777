#include "game/services/ServiceDialogs.h"

#include "engine/app/Trace.h"

void ServiceDialogs::Show(const std::string& name, Haptic haptic, std::function<void(bool ok)> onAnswer) {
    (void)haptic;
    engine::Trace::Emit("dialog", name, onAnswer ? 2 : 1);
}
