/*
 * Turns elapsed time into setter calls and callbacks for pooled tween records. Advance (a step in
 * seconds) and GotoTime (an absolute local time, used for items of a sequence) both reduce time to
 * a loop and a position, then hand it to MoveTo. MoveTo calls the virtual DoMove: a Tweener eases
 * between two ends and calls its setter, while a Sequence walks its timeline and calls GotoTime on
 * its children, so nesting recurses through the same path. Getters, setters and callbacks may kill
 * the record that runs them, so killed is tested again before its state is touched.
 */
#include "engine/tween/TweenCore.h"

#include "engine/tween/TweenRotation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine::tween_detail {

// ---- Core: the playhead shared by tweens and sequences ---------------------------------------------------

int Core::EffectiveLoops() const {
    // An endless record of zero length could never leave its first loop, so it counts as a single
    // loop.
    if (loops < 0) return duration > 0 ? -1 : 1;
    return std::max(loops, 1);
}

// Two seconds looped three times after a 0.5 s delay gives 6.5.
float Core::FullDuration() const {
    const int l = EffectiveLoops();
    if (l < 0) return std::numeric_limits<float>::infinity();
    return delay + duration * static_cast<float>(l);
}

float Core::Elapsed() const {
    return started ? static_cast<float>(loop) * duration + pos : 0.0f;
}

// An endless record has no last loop, so it ends only while CompleteNow holds forceComplete. With
// zero duration the position is ignored and reaching the last loop is enough.
bool Core::IsEnd(int k, float p) const {
    const int l = EffectiveLoops();
    if (l < 0) return forceComplete;
    return k >= l - 1 && (duration <= 0 || p >= duration);
}

// Turns time after the delay into a loop and a position. With duration 2 and 3 loops, p = 5 gives
// (2, 1), and p = 6 gives the resting place (2, 2) rather than (3, 0); an endless record does get
// (3, 0).
void Core::Split(float p, int& k, float& outPos) const {
    const int l = EffectiveLoops();
    if (duration <= 0) {
        k = std::max(l - 1, 0);
        outPos = 0;
        return;
    }
    if (l > 0 && p >= duration * static_cast<float>(l)) {
        k = l - 1;
        outPos = duration;
        return;
    }
    k = static_cast<int>(std::floor(p / duration));
    outPos = p - static_cast<float>(k) * duration;
    if (outPos >= duration) { // rounding at a loop boundary
        ++k;
        outPos -= duration;
    }
    // The division may round up to the next whole loop, which leaves a tiny negative remainder.
    outPos = std::max(outPos, 0.0f);
    // The carry above can step past the last loop, so the end is clamped once more.
    if (l > 0 && k > l - 1) {
        k = l - 1;
        outPos = duration;
    }
}

void Core::Advance(float dt) {
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        // Time beyond the delay is passed on to the loops: delay 1 with 0.9 elapsed and a step of
        // 0.3 plays 0.2.
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    // Stepping from the current loop keeps endless tweens precise however long they run.
    int k = started ? loop : 0;
    float p = (started ? pos : 0.0f) + dt;
    const int l = EffectiveLoops();
    if (duration <= 0) {
        Split(0, k, p);
    } else if (p >= duration) {
        // One long frame may cross several loops: duration 1, pos 0.75 and dt 2.5 make p = 3.25,
        // so k grows by 3 and p becomes 0.25.
        const float wraps = std::floor(p / duration);
        p -= wraps * duration;
        k += static_cast<int>(wraps);
        if (p >= duration) {
            ++k;
            p -= duration;
        }
        p = std::max(p, 0.0f);
    }
    // The wrap above turns the exact end of the last loop into position 0 of a loop that does not
    // exist; this puts it back at (l - 1, duration).
    if (l > 0 && (k > l - 1 || (k == l - 1 && p >= duration))) {
        k = l - 1;
        p = duration;
    }
    MoveTo(k, p, true);
}

void Core::GotoTime(float t, bool fire) {
    if (t < delay) {
        // A record that never started has shown nothing, so there is nothing to rewind.
        if (started) {
            ++busy;
            DoRewind(fire);
            --busy;
            if (killed) return;
            // Cleared only after DoRewind, because a sequence reads loop and pos there to know
            // where it is moving back from.
            loop = 0;
            pos = 0;
            complete = false;
            completeFired = false;
        }
        return;
    }
    int k;
    float p;
    Split(t - delay, k, p);
    MoveTo(k, p, fire);
}

void Core::MoveTo(int k, float p, bool fire) {
    ++busy;
    DoMove(k, p, fire);
    if (!killed) {
        // Stored after DoMove, which in a sequence still needs the old loop and pos as the origin
        // of the move.
        loop = k;
        pos = p;
        complete = IsEnd(k, p);
        // Leaving the end arms onComplete again, so a nested tween can report completion in every
        // pass of its sequence.
        if (!complete) completeFired = false;
        // completeFired is set before the call so that a callback completing this record again is a no-op.
        if (fire && Invoke(onUpdate) && complete && !completeFired) {
            completeFired = true;
            Invoke(onComplete);
        }
    }
    --busy;
    // Only the outermost move serves a deferred Complete. The flag is cleared first because
    // CompleteNow comes back through MoveTo.
    if (busy == 0 && !killed && pendingComplete) {
        pendingComplete = false;
        CompleteNow();
        if (pendingKill && !killed) KillCore(this);
    }
}

void Core::CompleteNow() {
    if (killed || complete) return;
    if (busy > 0) {
        // Loop and pos are stale in the middle of a move, so the jump waits until MoveTo has
        // finished.
        pendingComplete = true;
        return;
    }
    delayElapsed = delay;
    const int l = EffectiveLoops();
    // An endless record ends with the loop it is in.
    forceComplete = l < 0;
    // Three loops of 2 s land on (2, 2); an endless record in loop 4 lands on (4, 2).
    MoveTo(l < 0 ? loop : l - 1, duration, true);
    forceComplete = false;
}

// Walks from this record out through the sequences that hold it. The one whose link is gone is the
// one killed, which may be an enclosing sequence; link slot 0 means no link was set.
bool Core::LinksAlive() {
    for (Core* c = this; c != nullptr; c = c->owner) {
        if (c->killed) return false;
        if (c->link.slot != 0 && !c->link.Alive()) {
            KillCore(c);
            return false;
        }
    }
    return true;
}

bool Core::Invoke(std::function<void()>& callback) {
    // A missing callback counts as success, so MoveTo still reaches onComplete when no onUpdate is
    // set.
    if (!callback) return !killed;
    if (!LinksAlive()) return false;
    // Run a moved-out copy: the callback may replace itself (OnUpdate from inside OnUpdate) while it runs.
    std::function<void()> running = std::move(callback);
    running();
    // Put back so it can run at the next update or loop, unless the callback installed a
    // replacement or the record died.
    if (!killed && !callback) callback = std::move(running);
    return !killed;
}

// Restores every field except slot and isSequence. Clearing the callbacks also releases whatever
// they captured.
void Core::Reset() {
    hasId = false;
    id = 0;
    target = nullptr;
    delay = 0;
    duration = 0;
    loops = 1;
    loopType = LoopType::Restart;
    independent = false;
    autoKill = true;
    link = {};
    onUpdate = nullptr;
    onComplete = nullptr;
    owner = nullptr;
    killed = false;
    playing = true;
    started = false;
    complete = false;
    completeFired = false;
    pendingComplete = false;
    pendingKill = false;
    forceComplete = false;
    busy = 0;
    delayElapsed = 0;
    loop = 0;
    pos = 0;
}

// ---- Tweener: one value, a rotation, or nothing (delayed calls) ------------------------------------------

glm::vec4 Tweener::ReadNumeric() {
    // Widens the value to a vec4 with unused components at 0, so Startup and Apply need one
    // formula for all numeric kinds. The kind must match the alternative held in access, or
    // std::get throws.
    switch (kind) {
    case ValueKind::Float:
        return glm::vec4(std::get<Access<float>>(access).get(), 0, 0, 0);
    case ValueKind::Int:
        return glm::vec4(static_cast<float>(std::get<Access<int>>(access).get()), 0, 0, 0);
    case ValueKind::Vec2:
        return glm::vec4(std::get<Access<glm::vec2>>(access).get(), 0, 0);
    case ValueKind::Vec3:
        return glm::vec4(std::get<Access<glm::vec3>>(access).get(), 0);
    case ValueKind::Vec4:
        return std::get<Access<glm::vec4>>(access).get();
    default:
        return glm::vec4(0);
    }
}

glm::quat Tweener::ReadQuat() {
    return std::get<Access<glm::quat>>(access).get();
}

void Tweener::Startup() {
    if (!LinksAlive()) return;
    started = true;
    switch (kind) {
    case ValueKind::None:
        return;
    case ValueKind::Quat: {
        const glm::quat cur = ReadQuat();
        // Multiplying on the right turns by givenQ about the object's own axes.
        const glm::quat other = relative ? cur * givenQ : givenQ;
        fromQ = fromMode ? other : cur;
        toQ = fromMode ? cur : other;
        return;
    }
    case ValueKind::Rotation: {
        const glm::quat cur = ReadQuat();
        const glm::vec3 g(given);
        switch (rotateMode) {
        case RotateMode::Fast: {
            const glm::quat other = EulerQuat(relative ? QuatEuler(cur) + g : g);
            fromQ = fromMode ? other : cur;
            toQ = fromMode ? cur : other;
            return;
        }
        case RotateMode::FastBeyond360: {
            // The start angles come back in 0..360 and are then plain numbers: from y = 350 to y =
            // 10 the value falls through 180 instead of crossing 360.
            const glm::vec3 e = QuatEuler(cur);
            const glm::vec3 other = relative ? e + g : g;
            from = glm::vec4(fromMode ? other : e, 0);
            to = glm::vec4(fromMode ? e : other, 0);
            return;
        }
        case RotateMode::LocalAxisAdd:
        case RotateMode::WorldAxisAdd:
            // The start orientation is the base; from/to are the Euler delta turned so far.
            fromQ = cur;
            // In from mode the delta runs from given down to zero, so the tween ends on the base
            // orientation.
            from = fromMode ? given : glm::vec4(0);
            to = fromMode ? glm::vec4(0) : given;
            return;
        }
        return;
    }
    default: {
        const glm::vec4 cur = ReadNumeric();
        // With a current value of 3 and a relative 2, the tween runs 3 to 5, or 5 to 3 in from
        // mode.
        const glm::vec4 other = relative ? cur + given : given;
        from = fromMode ? other : cur;
        to = fromMode ? cur : other;
        return;
    }
    }
}

void Tweener::StartFrom(bool relativeFrom) {
    // Both flags must be set before Startup, which uses them to pick the ends. As started is then
    // true, later moves do not read the getter again.
    fromMode = true;
    relative = relativeFrom;
    Startup();
    if (started && !killed) Apply(0, EaseValue(ease, 0.0f));
}

void Tweener::DoMove(int k, float p, bool) {
    if (!started) {
        Startup();
        if (killed) return;
    }
    // Zero duration shows the end value at once and avoids dividing by zero.
    const float linear = duration > 0 ? p / duration : 1.0f;
    // In loop 1 of a Yoyo with duration 2, p = 0.5 is 0.25 of the way, so the ease is evaluated at
    // 0.75.
    const bool backwards = loopType == LoopType::Yoyo && k % 2 == 1;
    Apply(k, EaseValue(ease, backwards ? 1.0f - linear : linear));
}

void Tweener::DoRewind(bool) {
    if (started) Apply(0, 0.0f);
}

void Tweener::Apply(int k, float eased) {
    if (kind == ValueKind::None || !LinksAlive()) return;
    // Incremental loops shift both ends by one whole change per finished loop.
    const float inc = loopType == LoopType::Incremental ? static_cast<float>(k) : 0.0f;
    // From 0 to 10 in loop 2 with eased 0.5, Incremental gives 0 + 10 * 2.5 = 25; the other loop
    // types give 5.
    const glm::vec4 v = from + (to - from) * (eased + inc);
    switch (kind) {
    case ValueKind::Float:
        std::get<Access<float>>(access).set(v.x);
        return;
    case ValueKind::Int:
        std::get<Access<int>>(access).set(static_cast<int>(std::lround(v.x)));
        return;
    case ValueKind::Vec2:
        std::get<Access<glm::vec2>>(access).set(glm::vec2(v));
        return;
    case ValueKind::Vec3:
        std::get<Access<glm::vec3>>(access).set(glm::vec3(v));
        return;
    case ValueKind::Vec4:
        std::get<Access<glm::vec4>>(access).set(v);
        return;
    case ValueKind::Quat:
    case ValueKind::Rotation:
        break;
    case ValueKind::None:
        return;
    }
    auto& set = std::get<Access<glm::quat>>(access).set;
    if (kind == ValueKind::Quat || rotateMode == RotateMode::Fast) {
        glm::quat q = glm::slerp(fromQ, toQ, eased);
        // The turn from fromQ to toQ is repeated once per finished loop: with ends 90 degrees
        // apart about y, loop 2 starts 180 degrees further on.
        if (inc > 0) q = QuatPow(toQ * glm::inverse(fromQ), inc) * q;
        set(q);
        return;
    }
    if (rotateMode == RotateMode::FastBeyond360) {
        set(EulerQuat(glm::vec3(v)));
        return;
    }
    const glm::vec3 e0(from), e1(to);
    const glm::vec3 e = glm::vec3(from + (to - from) * eased);
    if (rotateMode == RotateMode::LocalAxisAdd) {
        // Placed between fromQ and the current delta, the inverse of e0 cancels against
        // EulerQuat(e) at eased 0, so loop 1 starts at fromQ * EulerQuat(e1), exactly where loop 0
        // ended.
        const glm::quat step =
            inc > 0 ? QuatPow(EulerQuat(e1) * glm::inverse(EulerQuat(e0)), inc) : glm::quat(1, 0, 0, 0);
        set(fromQ * step * EulerQuat(e));
    } else {
        // The factors are mirrored because the world delta is multiplied on the left, and e0 must
        // cancel on that side.
        const glm::quat step =
            inc > 0 ? QuatPow(glm::inverse(EulerQuat(e0)) * EulerQuat(e1), inc) : glm::quat(1, 0, 0, 0);
        set(EulerQuat(e) * step * fromQ);
    }
}

void Tweener::Reset() {
    Core::Reset();
    kind = ValueKind::None;
    rotateMode = RotateMode::Fast;
    ease = Ease::Linear;
    relative = false;
    fromMode = false;
    given = glm::vec4(0);
    givenQ = glm::quat(1, 0, 0, 0);
    from = to = glm::vec4(0);
    fromQ = toQ = glm::quat(1, 0, 0, 0);
    // Destroys the getter and setter together with their captures.
    access = std::monostate{};
}

// ---- Sequence: a timeline walked pass by pass ------------------------------------------------------------
//
// A pass is one loop. Inside a pass the timeline position moves from a to b; an item is touched when its
// local time (clamped to its length, -1 before its start) differs between a and b, so items the move does
// not reach keep what they last set. Zero-length items (callbacks) fire when crossed, in either direction.

namespace {

// For an item at 2 lasting 3, x = 1, 2, 4 and 9 give -1, 0, 2 and 3. Reaching the start already
// counts as inside, so a callback there fires on arrival.
float LocalForward(float x, const SequenceItem& it) {
    return x < it.start ? -1.0f : std::min(x - it.start, it.full);
}
// Going back, the start itself counts as before the item, so arriving at it rewinds a child or
// fires a callback.
float LocalBackward(float x, const SequenceItem& it) {
    return x <= it.start ? -1.0f : std::min(x - it.start, it.full);
}

} // namespace

void Sequence::Add(SequenceItem item) {
    const float start = item.start;
    // upper_bound places the item after those with an equal start, which keeps their order of
    // adding.
    auto at = std::upper_bound(items.begin(), items.end(), start,
                               [](float s, const SequenceItem& it) { return s < it.start; });
    duration = std::max(duration, start + item.full);
    items.insert(at, std::move(item));
}

void Sequence::DoMove(int k1, float p1, bool fire) {
    const bool first = !started;
    started = true;
    const bool yoyo = loopType == LoopType::Yoyo;
    const int k0 = first ? 0 : loop;
    const float p0 = first ? 0.0f : pos;
    // Forward means later by loop, then by position. With duration 2, going from (0, 1.5) to (2,
    // 0.5) plays 1.5 to 2, 0 to 2 and 0 to 0.5, so callbacks in the loop jumped over still fire.
    if (first || k1 > k0 || (k1 == k0 && p1 >= p0)) {
        int k = k0;
        float pa = p0;
        bool includeFrom = first;
        for (;;) {
            MovePass(k, pa, k == k1 ? p1 : duration, fire, includeFrom);
            if (killed || k >= k1) return;
            ++k;
            pa = 0;
            // Restart: put everything back at the start, silently, before the next pass plays.
            if (!yoyo) MoveTimeline(duration, 0, false, false);
            if (killed) return;
            // After a restart, items at 0 must count as newly reached. A Yoyo pass begins where
            // the last one turned, and items there have been handled already.
            includeFrom = !yoyo;
        }
    }
    int k = k0;
    float pa = p0;
    for (;;) {
        MovePass(k, pa, k == k1 ? p1 : 0.0f, fire, false);
        if (killed || k <= k1) return;
        --k;
        pa = duration;
        // Mirrors the forward case: everything is put at its end silently before the earlier pass
        // plays backwards.
        if (!yoyo) MoveTimeline(0, duration, false, false);
        if (killed) return;
    }
}

void Sequence::DoRewind(bool fire) {
    if (started) DoMove(0, 0, fire);
}

void Sequence::MovePass(int k, float pa, float pb, bool fire, bool includeFrom) {
    // Odd Yoyo passes run down the timeline: with duration 4, positions 1 to 3 become 3 to 1.
    const bool backwards = loopType == LoopType::Yoyo && k % 2 == 1;
    MoveTimeline(backwards ? duration - pa : pa, backwards ? duration - pb : pb, fire, includeFrom);
}

void Sequence::MoveTimeline(float a, float b, bool fire, bool includeFrom) {
    auto step = [&](SequenceItem& it, float local) {
        if (it.child) {
            it.child->GotoTime(local, fire);
        } else if (fire) {
            Invoke(it.callback);
        }
    };
    if (a <= b) {
        for (size_t i = 0; i < items.size() && !killed; ++i) {
            SequenceItem& it = items[i];
            if (it.child && it.child->killed) continue;
            // Moving from exactly the item's start would give equal local times and skip it; -1
            // makes it count as crossed.
            const float lo = includeFrom && a == it.start ? -1.0f : LocalForward(a, it);
            const float lt = LocalForward(b, it);
            if (lo != lt) step(it, lt);
        }
    } else {
        // Walks in reverse so that, when items drive the same value, the earliest one touched sets
        // it last.
        for (size_t i = items.size(); i-- > 0 && !killed;) {
            SequenceItem& it = items[i];
            if (it.child && it.child->killed) continue;
            const float lo = LocalBackward(a, it);
            const float lt = LocalBackward(b, it);
            if (lo != lt) step(it, lt);
        }
    }
}

void Sequence::Reset() {
    Core::Reset();
    // Destroys any child records the items still own.
    items.clear();
    lastStart = 0;
}

} // namespace engine::tween_detail
