/*
 * Delayed actions funnel into one scheduler, which either runs the callback at once or hands it to
 * the tween library tagged with an id and a target. The remaining methods forward to the library
 * and act on whatever carries the given id or target, so a caller needs no handle to a single
 * tween.
 */
#include "game/core/TwHelper.h"

#include "engine/tween/Tween.h"
#include "game/ui/HInputModule.h"

using engine::Tweens;

namespace {
// DTemp: one shared object of a private empty type.
struct DelayTarget {};
// Only the address matters: it serves as a key that no other object shares.
const DelayTarget s_dtemp{};

void Schedule(int intID, float delay, TwHelper::Act callback, const void* target, bool realTime, bool isDT) {
    // An action run here never gets an id or target, so it cannot be cancelled, paused or found by
    // IsTweening afterwards. An empty callback is skipped, since calling an empty std::function
    // throws.
    if (delay <= 0.0f) {
        if (callback) callback();
        return;
    }
    auto h = Tweens::DelayedCall(delay, std::move(callback), realTime);
    h.SetId(intID).SetTarget(target);
    // Touches are disabled again on each update rather than once, so the effect lasts only as long
    // as the delayed call keeps updating.
    if (isDT) h.OnUpdate([] { HInputModule::SetDT(); });
}
} // namespace

// Untargeted actions of every owner share this target, so killing or pausing by it reaches all of
// them; use the id to reach one owner's.
const void* TwHelper::DTemp() {
    return &s_dtemp;
}

void TwHelper::DelayActGT(int intID, float delay, Act callback) {
    Schedule(intID, delay, std::move(callback), DTemp(), false, false);
}
void TwHelper::DelayActGT(int intID, float delay, Act callback, const void* target) {
    Schedule(intID, delay, std::move(callback), target, false, false);
}
void TwHelper::DelayActRT(int intID, float delay, Act callback) {
    Schedule(intID, delay, std::move(callback), DTemp(), true, false);
}
void TwHelper::DelayActRT(int intID, float delay, Act callback, const void* target) {
    Schedule(intID, delay, std::move(callback), target, true, false);
}
void TwHelper::DelayActRT(int intID, float delay, bool isDT, Act callback) {
    if (isDT)
        DelayActRT_DT(intID, delay, std::move(callback));
    else
        DelayActRT(intID, delay, std::move(callback));
}
void TwHelper::DelayActRT_DT(int intID, float delay, Act callback) {
    Schedule(intID, delay, std::move(callback), DTemp(), true, true);
}

void TwHelper::AllKillByID(int intID) {
    Tweens::Kill(intID, false);
}
void TwHelper::AllCompleteAndKill(int intID) {
    Tweens::Kill(intID, true);
}
void TwHelper::AllComplete(int intID) {
    Tweens::Complete(intID);
}
void TwHelper::AllKillByObj(const void* target) {
    Tweens::Kill(target, false);
}
// A literal 0 selects the integer overload, nullptr this one.
void TwHelper::AllCompleteAndKill(const void* target) {
    Tweens::Kill(target, true);
}
bool TwHelper::IsTweening(int intID) {
    return Tweens::IsTweening(intID);
}
bool TwHelper::IsTweening(const void* obj) {
    return Tweens::IsTweening(obj);
}
void TwHelper::Pause(int intID) {
    Tweens::Pause(intID);
}
void TwHelper::Pause(const void* obj) {
    Tweens::Pause(obj);
}
void TwHelper::Play(int intID) {
    Tweens::Play(intID);
}
void TwHelper::Play(const void* obj) {
    Tweens::Play(obj);
}
