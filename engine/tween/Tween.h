#pragma once
// The tweening library: value tweens, rotations, delayed calls and sequences, driven once per frame by
// Tweens::Update after the components' updates. Main thread only; nothing here reads a clock.
// Layering: engine/tween includes engine/core, glm and the standard library only; never game/ and no other
// engine folder.
//
// Lifetime: tweens live in pre-allocated pools owned by Tweens. Handles are weak (a slot and a generation):
// once a tween is killed its handles read as dead and every call on them does nothing, even after the slot is
// reused. A tween added to a sequence belongs to it and can no longer be controlled on its own.

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <type_traits>

namespace engine {

enum class LoopType {
    Restart,     // every loop plays from start to end
    Yoyo,        // odd loops play backwards, end to start
    Incremental, // every loop starts where the previous one ended
};

enum class RotateMode {
    Fast,          // shortest path between the start and end orientations
    FastBeyond360, // Euler angles interpolated as numbers, so 720 about y is two full turns
    LocalAxisAdd,  // start * EulerQuat(delta * t): the delta is turned about the object's own axes
    WorldAxisAdd,  // EulerQuat(delta * t) * start: the delta is turned about the world axes
};

// Global behaviour, applied by Tweens::Setup.
struct TweenSettings {
    bool recycle = true;       // killed tweens go back to their pool; off: their storage is freed
    int tweenCapacity = 200;   // tweens and delayed calls made up front; more are made when needed
    int sequenceCapacity = 50; // sequences made up front; more are made when needed
    bool autoPlay = true;      // new tweens play at once; off: they wait paused until Play
    bool autoKill = true;      // finished tweens are killed; off: they stay alive, completed, until killed
};

// The value types a tween can drive. A colour is a glm::vec4 (r, g, b, a); an int is tweened as a float
// and rounded to the nearest integer for the setter; a quat takes the shortest path.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4> || std::same_as<T, glm::quat>;

class Tweens;
class SequenceHandle;

// What every handle can do without chaining: queries and control. Calls on a dead handle, or on a tween owned
// by a sequence (queries excepted), do nothing.
class TweenHandleBase {
public:
    bool IsAlive() const;    // not killed yet: playing, paused or (auto-kill off) completed
    bool IsPlaying() const;  // alive, not paused and not completed; a nested tween reports its sequence
    bool IsComplete() const; // reached its end (stays true while an auto-kill-off tween is kept)
    float Elapsed() const;   // seconds played after the delay, all loops included
    float Duration() const;  // seconds of one loop, delay excluded (a sequence: its timeline)

    void Kill(bool complete = false) const; // complete first when asked (end callbacks run)
    void Complete() const; // jump to the end, run the end callbacks; infinite: end of this loop
    void Pause() const;
    void Play() const;

    bool operator==(const TweenHandleBase&) const = default;

protected:
    TweenHandleBase() = default;
    TweenHandleBase(uint32_t slot, uint32_t gen) : _slot(slot), _gen(gen) {}

    // Settings shared by tweens and sequences. Meant to be set right after creation, before the first
    // Update; ignored on a dead or nested tween.
    void SetIdImpl(int id) const;
    void SetTargetImpl(const void* target) const;
    void SetDelayImpl(float seconds) const;
    void SetLoopsImpl(int loops, LoopType type) const;
    void SetUpdateImpl(bool independentOfTimeScale) const;
    void SetAutoKillImpl(bool autoKill) const;
    void SetLinkImpl(ObjectHandle owner) const;
    void OnUpdateImpl(std::function<void()> callback) const;
    void OnCompleteImpl(std::function<void()> callback) const;

    uint32_t _slot = 0; // 0 is never a live slot
    uint32_t _gen = 0;

    friend class Tweens;
    friend class SequenceHandle;
};

// The chaining setters shared by TweenHandle and SequenceHandle; each returns the handle it was called on.
template <class Self>
class TweenControls : public TweenHandleBase {
public:
    // Groups tweens for Tweens::Kill(id) and friends (an object's InstanceId is the usual id).
    Self& SetId(int id) {
        SetIdImpl(id);
        return Me();
    }
    // Groups tweens by what they animate; never dereferenced.
    Self& SetTarget(const void* target) {
        SetTargetImpl(target);
        return Me();
    }
    // Seconds before the first loop; not repeated between loops.
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return Me();
    }
    // loops >= 1, or -1 for endless; 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return Me();
    }
    // true: driven by unscaled time, so it keeps running at time scale 0.
    Self& SetUpdate(bool independentOfTimeScale) {
        SetUpdateImpl(independentOfTimeScale);
        return Me();
    }
    // Overrides TweenSettings::autoKill for this tween.
    Self& SetAutoKill(bool autoKill) {
        SetAutoKillImpl(autoKill);
        return Me();
    }
    // Once owner is destroyed the tween is killed silently, before any further setter or callback runs.
    Self& SetLink(ObjectHandle owner) {
        SetLinkImpl(owner);
        return Me();
    }
    // Runs after every update, once the value is set.
    Self& OnUpdate(std::function<void()> callback) {
        OnUpdateImpl(std::move(callback));
        return Me();
    }
    // Runs once when the tween finishes or is completed; never when it is killed.
    Self& OnComplete(std::function<void()> callback) {
        OnCompleteImpl(std::move(callback));
        return Me();
    }

protected:
    using TweenHandleBase::TweenHandleBase;

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

// A value tween, a rotation or a delayed call.
class TweenHandle : public TweenControls<TweenHandle> {
public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    // The given end is an offset from the start value read when the tween starts (a quat end is applied
    // after the start: start * end). Has no effect once the tween started or after From.
    TweenHandle& SetRelative(bool relative = true);
    // Play from the given value to the current one. The current value is read, and the given one set, at
    // once; relative: from = current + given.
    TweenHandle& From(bool relative = false);

private:
    using TweenControls::TweenControls;
    friend class Tweens;
};

// A timeline of tweens, intervals and callbacks (no ease of its own). Build it right after creating it,
// before its first Update; tweens added to it belong to it from then on.
class SequenceHandle : public TweenControls<SequenceHandle> {
public:
    SequenceHandle() = default;

    // At the end of the timeline.
    SequenceHandle& Append(const TweenHandleBase& tween);
    // At the start time of the tween added last.
    SequenceHandle& Join(const TweenHandleBase& tween);
    // At the given second of the timeline.
    SequenceHandle& Insert(float atSeconds, const TweenHandleBase& tween);
    // Lengthens the timeline by empty seconds.
    SequenceHandle& AppendInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> callback);
    SequenceHandle& InsertCallback(float atSeconds, std::function<void()> callback);

private:
    using TweenControls::TweenControls;
    friend class Tweens;
};

// The one entry point: creation, per-frame update, control by id or target, settings.
class Tweens {
public:
    // Kills every tween and rebuilds the pools with these settings. Without a call, the defaults apply.
    static void Setup(const TweenSettings& settings = {});
    static const TweenSettings& Settings();

    // Once per frame, after the components' updates. Seconds; scaledDt already includes the time scale.
    static void Update(float scaledDt, float unscaledDt);

    // Tween from the value get() returns when the tween starts (after its delay) to end, over duration
    // seconds. T is taken from end.
    template <TweenValue T>
    static TweenHandle To(std::type_identity_t<std::function<T()>> get,
                          std::type_identity_t<std::function<void(T)>> set, T end, float duration);

    // Rotation towards Euler angles (degrees). Add modes treat endEuler as the delta to turn by.
    static TweenHandle Rotate(std::function<glm::quat()> get, std::function<void(glm::quat)> set,
                              glm::vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);

    // Runs callback once, delay seconds from now. OnUpdate on the handle runs on every update while waiting.
    static TweenHandle DelayedCall(float delay, std::function<void()> callback,
                                   bool independentOfTimeScale = false);

    static SequenceHandle Sequence();

    // By id or by target, over tweens not owned by a sequence; each returns how many tweens it affected.
    // A null target matches nothing.
    static int Kill(int id, bool complete = false);
    static int Kill(const void* target, bool complete = false);
    static int Complete(int id);
    static int Complete(const void* target);
    static int Pause(int id);
    static int Pause(const void* target);
    static int Play(int id);
    static int Play(const void* target);
    static bool IsTweening(int id); // alive: playing, paused or kept after completing
    static bool IsTweening(const void* target);

    static int KillAll(bool complete = false);
    // Kills every tween silently and rebuilds the pools at their configured capacity.
    static void Clear();

    static int ActiveCount();         // alive tweens and sequences not owned by a sequence
    static int PooledCount();         // tweens and delayed calls waiting in their pool
    static int PooledSequenceCount(); // sequences waiting in their pool
};

} // namespace engine
