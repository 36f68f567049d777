#pragma once
// Power saving: stored in the save data; while on, quality uses its own low-cost set and the world is drawn
// every other frame. A mark object is shown while it is on. Also the toggle interface of the settings
// screen's power-saving switch.
// Layering: game/rendering builds on the engine and game/core (and the save data).

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <functional>
#include <string_view>

class PowSaveM : public StonComponent<PowSaveM> {
public:
    engine::Ref<engine::GameObject> PowSaveMark; // shown while power saving is on

    // Stores value (nothing when it is the stored one), shows or hides the mark, tells the player when it
    // turns on, and with useQSetting re-applies the quality set.
    void Change(bool value, bool useQSetting);
    static bool IsOn();

    bool GetToggleVal(int id) const;
    void SetToggleVal(int id, bool value) { (void)id, Change(value, true); }
    bool GetToggleDefault(int id) const { return (void)id, false; }

    // Shows the one-button notice of that localisation key without haptics (the dialog service sets it;
    // unset, no notice is shown).
    static inline std::function<void(std::string_view key)> s_showDialog;

    static void Reflect(engine::TypeBuilder<PowSaveM>& b) { b.Field("PowSaveMark", &PowSaveM::PowSaveMark); }

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override {}
};
