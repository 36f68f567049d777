#pragma once
// The game's one way to schedule a delayed action, and to pause, complete or cancel everything one owner has
// scheduled or animated, through an integer id (by convention the owner's identity number) or a target.
// GT counts scaled game time (stands still at time scale 0); RT counts real time.

#include <functional>

class TwHelper {
public:
    using Act = std::function<void()>;

    // The target of every delayed action scheduled without one.
    static const void* DTemp();

    // A delay of 0 or less runs the callback now, inside the call, and schedules nothing.
    static void DelayActGT(int intID, float delay, Act callback);
    static void DelayActGT(int intID, float delay, Act callback, const void* target);
    static void DelayActRT(int intID, float delay, Act callback);
    static void DelayActRT(int intID, float delay, Act callback, const void* target);
    static void DelayActRT(int intID, float delay, bool isDT, Act callback);
    // As DelayActRT, and touches stay disabled on every update until the action runs.
    static void DelayActRT_DT(int intID, float delay, Act callback);

    // Cancel without completing: no end callback runs.
    static void AllKillByID(int intID);
    // Complete (each jumps to its end; a pending delayed action runs now), then cancel.
    static void AllCompleteAndKill(int intID);
    static void AllComplete(int intID);
    static void AllKillByObj(const void* target);
    static void AllCompleteAndKill(const void* target);
    static bool IsTweening(int intID);
    static bool IsTweening(const void* obj);
    static void Pause(int intID);
    static void Pause(const void* obj);
    static void Play(int intID);
    static void Play(const void* obj);
};
