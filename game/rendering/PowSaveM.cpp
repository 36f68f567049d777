/*
 * Keeps the power-saving flag in the device part of the save data, reads it as off when there is
 * none, and passes a change on to the mark, the trace, the notice and the quality manager.
 */
#include "game/rendering/PowSaveM.h"

#include "engine/app/Trace.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/QualityM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<PowSaveM>("PowSaveM");

PrefsM::DeviceData* Dvc() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? &p->Dat->dvc : nullptr;
}
} // namespace

bool PowSaveM::IsOn() {
    const PrefsM::DeviceData* d = Dvc();
    return d && d->PowSave;
}

bool PowSaveM::GetToggleVal(int) const {
    return IsOn();
}

void PowSaveM::readySton() {
    if (GameObject* m = PowSaveMark.Get()) m->SetActive(IsOn());
}

void PowSaveM::Change(bool value, bool useQSetting) {
    PrefsM::DeviceData* d = Dvc();
    if (!d || d->PowSave == value) return;
    // Stored before InformQChange runs, because that reads the flag back from the save data to
    // choose its set.
    d->PowSave = value;
    if (GameObject* m = PowSaveMark.Get()) m->SetActive(value);
    Trace::Emit("powersave", value ? "on" : "off");
    if (value && s_showDialog) s_showDialog("PowSave");
    if (useQSetting)
        if (QualityM* q = QualityM::ST()) q->InformQChange("powersave");
}
