/*
 * Each setter stores one factor and recomputes the product, which reaches the engine, the trace
 * and the listeners only when it differs from the engine's current scale.
 */
#include "game/core/TimeM.h"

#include "engine/app/Trace.h"
#include "engine/core/Reflect.h"
#include "engine/time/Time.h"

namespace {
const bool s_registered = engine::RegisterComponent<TimeM>("TimeM");
}

void TimeM::SetScaleMenu(float v) {
    _scaleMenu = v;
    Recompute();
}

void TimeM::SetScalePause(float v) {
    _scalePause = v;
    Recompute();
}

void TimeM::SetScaleFF(float v) {
    _scaleFF = v;
    Recompute();
}

void TimeM::Recompute() {
    // The previous value is the engine's, which the loading scene may have set directly.
    float p = engine::Time::TimeScale();
    // Factors 1, 1 and 2 give 1.8; a single factor of 0 makes the product 0 whatever the others
    // hold.
    _cur = _scaleMenu * _scalePause * _scaleFF * DEFAULT_SCALE;
    if (_cur == p) return;
    engine::Time::SetTimeScale(_cur);
    engine::Trace::Emit("timescale", p, _cur);
    s_evtTimeScaleChanged.Invoke(p, _cur);
}

// The engine's own scale is not touched here; the next setter call compares against it.
void TimeM::ResetStatics() {
    _scaleMenu = _scalePause = _scaleFF = 1.0f;
    _cur = DEFAULT_SCALE;
    s_evtTimeScaleChanged = Evt::WithEmptyEntry();
}
