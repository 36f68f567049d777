#pragma once
// Internals of engine/tween: the pooled records behind the handles and the playhead logic. Included by the
// library's own sources only.
//
// Time of one record: a delay, then loops of `duration` seconds. The playhead is (loop, pos) with pos in
// 0..duration; a finished record rests at (lastLoop, duration). Records never free themselves: killing marks
// them and frees the handle slot at once, the pools take the storage back once no callback is running.

#include "engine/tween/Tween.h"

#include <memory>
#include <variant>
#include <vector>

namespace engine::tween_detail {

class Sequence;

class Core {
public:
    explicit Core(bool sequence) : isSequence(sequence) {}
    virtual ~Core() = default;

    const bool isSequence;

    // Settings.
    bool hasId = false;
    int id = 0;
    const void* target = nullptr;
    float delay = 0;    // seconds
    float duration = 0; // seconds of one loop
    int loops = 1;      // -1 endless
    LoopType loopType = LoopType::Restart;
    bool independent = false; // driven by unscaled time
    bool autoKill = true;
    ObjectHandle link;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    // State.
    uint32_t slot = 0;
    Sequence* owner = nullptr; // the sequence this record belongs to, if any
    bool killed = false;
    bool playing = true;
    bool started = false; // a tween has read its start value; a sequence has moved once
    bool complete = false;
    bool completeFired = false;
    bool pendingComplete = false; // Complete asked while this record was moving
    bool pendingKill = false;     // ... and kill it afterwards
    bool forceComplete = false;   // Complete of an endless record: its current loop counts as the last
    int busy = 0;                 // nesting depth of moves in progress
    float delayElapsed = 0;
    int loop = 0;
    float pos = 0;

    // Loops that actually play: endless ones with no duration play once.
    int EffectiveLoops() const;
    // Delay plus every loop, for a finite record.
    float FullDuration() const;
    float Elapsed() const;
    bool IsEnd(int k, float p) const;

    // Top-level step by dt seconds: delay first, then the playhead.
    void Advance(float dt);
    // Nested: put the local clock (delay included) at t; t < 0 means before the start.
    void GotoTime(float t, bool fire);
    // Jump to the end and run the end callbacks (deferred to the end of the current move if one is running).
    void CompleteNow();
    void MoveTo(int k, float p, bool fire);

    // False (and this record killed silently) once the owner of this record or of a sequence holding it is
    // gone.
    bool LinksAlive();
    // Runs a callback held by this record; false if the record died on the way.
    bool Invoke(std::function<void()>& callback);

    // Back to a fresh record for the pool.
    virtual void Reset();

protected:
    virtual void DoMove(int k, float p, bool fire) = 0;
    // Before the start (inside the delay) after having started: show the start again.
    virtual void DoRewind(bool fire) = 0;

private:
    void Split(float p, int& k, float& outPos) const;
};

enum class ValueKind { None, Float, Int, Vec2, Vec3, Vec4, Quat, Rotation };

template <class T>
struct Access {
    std::function<T()> get;
    std::function<void(T)> set;
};

class Tweener final : public Core {
public:
    Tweener() : Core(false) {}

    ValueKind kind = ValueKind::None;
    RotateMode rotateMode = RotateMode::Fast;
    Ease ease = Ease::Linear;
    bool relative = false;
    bool fromMode = false;
    glm::vec4 given{0}; // the end (or from) value as given; Euler degrees for rotations
    glm::quat givenQ{1, 0, 0, 0};
    glm::vec4 from{0}, to{0}; // numeric ends; Euler paths of rotations
    glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
    std::variant<std::monostate, Access<float>, Access<int>, Access<glm::vec2>, Access<glm::vec3>,
                 Access<glm::vec4>, Access<glm::quat>>
        access;

    // Reads the current value and works out both ends. Runs the getter.
    void Startup();
    // From mode: read now, show the from value now.
    void StartFrom(bool relativeFrom);

    void Reset() override;

protected:
    void DoMove(int k, float p, bool fire) override;
    void DoRewind(bool fire) override;

private:
    glm::vec4 ReadNumeric();
    glm::quat ReadQuat();
    void Apply(int k, float eased);
};

struct SequenceItem {
    float start = 0;             // seconds on the timeline
    float full = 0;              // seconds it lasts (delay and loops included); 0 for callbacks
    std::unique_ptr<Core> child; // null for a callback
    std::function<void()> callback;
};

class Sequence final : public Core {
public:
    Sequence() : Core(true) {}

    std::vector<SequenceItem> items; // by start time; equal starts keep the order they were added in
    float lastStart = 0;             // start of the tween added last (for Join)

    void Add(SequenceItem item);
    void Reset() override;

protected:
    void DoMove(int k, float p, bool fire) override;
    void DoRewind(bool fire) override;

private:
    void MovePass(int k, float pa, float pb, bool fire, bool includeFrom);
    void MoveTimeline(float a, float b, bool fire, bool includeFrom);
};

// System hooks used by the records.
void KillCore(Core* core);
// Callbacks run inside these brackets; storage is only recycled once the outermost one closes.
void EnterCallbacks();
void LeaveCallbacks();

} // namespace engine::tween_detail
