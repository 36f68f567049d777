#pragma once
// Sits beside settings controls: a control that stored a changed value marks it, and when the screen closes
// (this component is disabled) one soft save covers every change made while it was open. At quit the mark
// is dropped, since the quit save covers it.

#include "engine/core/Component.h"

class PrefsSaveOnDeactivate : public engine::Component {
public:
    // Called by a slider or toggle after it stored a changed value.
    void SetSaveFlag() { _saveFlag = true; }
    bool SaveFlag() const { return _saveFlag; }

    void OnDisable() override;
    void OnAppQuit() override { _saveFlag = false; }

private:
    bool _saveFlag = false;
};
