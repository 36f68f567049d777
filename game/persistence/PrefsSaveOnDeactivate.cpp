#include "game/persistence/PrefsSaveOnDeactivate.h"

#include "engine/core/Reflect.h"
#include "game/persistence/PrefsM.h"

namespace {
const bool s_registered = engine::RegisterComponent<PrefsSaveOnDeactivate>("PrefsSaveOnDeactivate");
}

void PrefsSaveOnDeactivate::OnDisable() {
    if (!_saveFlag) return;
    _saveFlag = false;
    // No lookup here: this may run while the scenes are being torn down.
    if (PrefsM::IsExistSton()) PrefsM::ST()->SaveFile();
}
