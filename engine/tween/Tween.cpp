/*
 * Owns the running tweens and sequences and gives callers handles made of a slot and a generation,
 * which are looked up again on each use. Tweens::Update advances the top-level records in creation
 * order; a record added to a sequence leaves that list and belongs to the sequence. Killing only
 * marks a record and makes its handles stale, while the memory goes back to the pools in Flush,
 * once the outermost EnterCallbacks/LeaveCallbacks bracket has closed. All of it shares the one
 * System returned by Sys(), which has no locking, so calls must come from one thread at a time.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

namespace engine {

using namespace tween_detail;

namespace {

// One entry per handle slot; the generation moves on when the record behind it is killed.
struct SlotEntry {
    // Null while the slot is free.
    Core* core = nullptr;
    // Slots are not erased by Clear, so generations carry on and handles from before it stay
    // stale.
    uint32_t gen = 1;
};

struct System {
    bool initialized = false;
    TweenSettings settings;
    // Records not owned by a sequence, in creation order (the update order). Entries are nulled when a
    // record moves into a sequence and dropped, with killed ones, once no callback runs.
    std::vector<std::unique_ptr<Core>> active;
    // Reset records ready for reuse; Acquire takes from the back.
    std::vector<std::unique_ptr<Tweener>> freeTweeners;
    std::vector<std::unique_ptr<Sequence>> freeSequences;
    int tweenerCount = 0; // records in existence, pooled or in use; pools reserve this much
    int sequenceCount = 0;
    std::vector<SlotEntry> slots = std::vector<SlotEntry>(1); // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;
    // Brackets nest, for example KillCore inside Update; Flush does nothing until this is back at
    // 0.
    int depth = 0;      // open callback brackets
    bool dirty = false; // active holds killed or moved-out entries
    // Set by Clear: the next Flush that runs also rebuilds the pools from the settings.
    bool resetPending = false;
    bool updating = false;
};

void RebuildPools(System& s);

// Created on first use. The settings' default capacities fill the pools then, so Setup is not
// required before the first tween.
System& Sys() {
    static System s;
    if (!s.initialized) {
        s.initialized = true;
        RebuildPools(s);
    }
    return s;
}

// Throws away the free records and makes new ones to match the settings. With 5 tweeners counted,
// 3 of them free, and a capacity of 10, the count becomes 12: 10 fresh ones and 2 still in use.
void RebuildPools(System& s) {
    // Records still in use (made by a callback after a Clear) stay counted.
    const int tweensInUse = s.tweenerCount - static_cast<int>(s.freeTweeners.size());
    const int sequencesInUse = s.sequenceCount - static_cast<int>(s.freeSequences.size());
    s.freeTweeners.clear();
    s.freeSequences.clear();
    const int tweens = std::max(s.settings.tweenCapacity, 0);
    const int sequences = std::max(s.settings.sequenceCapacity, 0);
    s.tweenerCount = tweens + tweensInUse;
    s.sequenceCount = sequences + sequencesInUse;
    s.freeTweeners.reserve(static_cast<size_t>(s.tweenerCount));
    s.freeSequences.reserve(static_cast<size_t>(s.sequenceCount));
    for (int i = 0; i < tweens; ++i) s.freeTweeners.push_back(std::make_unique<Tweener>());
    for (int i = 0; i < sequences; ++i) s.freeSequences.push_back(std::make_unique<Sequence>());
    s.active.reserve(static_cast<size_t>(tweens + sequences));
    // One more than the records, for the unused slot 0.
    s.slots.reserve(static_cast<size_t>(tweens + sequences) + 1);
    s.freeSlots.reserve(s.slots.capacity());
}

// Takes ownership of a killed record. Children go first, while the item list that owns them still
// exists, and each returns to its own pool.
void Release(System& s, std::unique_ptr<Core> record) {
    if (record->isSequence) {
        for (SequenceItem& it : static_cast<Sequence*>(record.get())->items) {
            if (it.child) Release(s, std::move(it.child));
        }
    }
    record->Reset();
    const bool isSequence = record->isSequence;
    // With recycling off the record is destroyed on return, so it must also leave the count that
    // sizes the pools.
    if (!s.settings.recycle) {
        --(isSequence ? s.sequenceCount : s.tweenerCount);
        return;
    }
    if (isSequence) {
        s.freeSequences.emplace_back(static_cast<Sequence*>(record.release()));
    } else {
        s.freeTweeners.emplace_back(static_cast<Tweener*>(record.release()));
    }
}

// Gives killed records back to the pools; only between callbacks, so no running code loses its record.
void Flush(System& s) {
    if (s.depth > 0 || !s.dirty) return;
    s.dirty = false;
    // Packs the survivors towards the front in their old order, which is the update order: A,
    // killed B, null, C becomes A, C.
    size_t w = 0;
    for (size_t r = 0; r < s.active.size(); ++r) {
        std::unique_ptr<Core>& p = s.active[r];
        if (!p) continue;
        if (p->killed) {
            Release(s, std::move(p));
            continue;
        }
        if (w != r) s.active[w] = std::move(p);
        ++w;
    }
    s.active.resize(w);
    // Comes after the loop, so that killed records have already left the in-use count that
    // RebuildPools derives.
    if (s.resetPending) {
        s.resetPending = false;
        RebuildPools(s);
    }
}

// Takes a record from the pool or makes one, gives it a slot and the default settings, and appends
// it to active. The list owns the record; the returned pointer stays valid when the list grows,
// because records live on the heap.
template <class R>
R* Acquire(System& s, std::vector<std::unique_ptr<R>>& pool, int& count) {
    std::unique_ptr<R> record;
    if (!pool.empty()) {
        record = std::move(pool.back());
        pool.pop_back();
    } else {
        record = std::make_unique<R>();
        ++count;
        pool.reserve(static_cast<size_t>(count)); // so that taking it back never allocates
    }
    uint32_t slot;
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
        // Room for every slot, so that KillCore can push a freed slot without allocating.
        s.freeSlots.reserve(s.slots.size());
    }
    s.slots[slot].core = record.get();
    record->slot = slot;
    record->playing = s.settings.autoPlay;
    record->autoKill = s.settings.autoKill;
    R* raw = record.get();
    s.active.push_back(std::move(record));
    return raw;
}

// Finds the record behind a handle, or null. A handle with slot 3 and generation 1 stops resolving
// once that record is killed, as the slot is then at generation 2, even if a new record already
// uses it.
Core* Resolve(uint32_t slot, uint32_t gen) {
    System& s = Sys();
    if (slot == 0 || slot >= s.slots.size()) return nullptr;
    const SlotEntry& e = s.slots[slot];
    return e.gen == gen ? e.core : nullptr;
}

// A record its handle may configure and control: alive and not owned by a sequence.
Core* ResolveFree(uint32_t slot, uint32_t gen) {
    Core* c = Resolve(slot, gen);
    return c != nullptr && c->owner == nullptr ? c : nullptr;
}

Tweener* ResolveTweener(uint32_t slot, uint32_t gen) {
    Core* c = ResolveFree(slot, gen);
    return c != nullptr && !c->isSequence ? static_cast<Tweener*>(c) : nullptr;
}

Sequence* ResolveSequence(uint32_t slot, uint32_t gen) {
    Core* c = ResolveFree(slot, gen);
    return c != nullptr && c->isSequence ? static_cast<Sequence*>(c) : nullptr;
}

// Where asserts are off, a negative or NaN time becomes 0; the comparison is false for NaN.
float CheckedSeconds(float seconds) {
    assert(seconds >= 0 && "Tween times are seconds >= 0");
    return seconds >= 0 ? seconds : 0.0f;
}

Tweener* NewTweener(float duration) {
    System& s = Sys();
    Tweener* t = Acquire(s, s.freeTweeners, s.tweenerCount);
    t->duration = CheckedSeconds(duration);
    return t;
}

// Kills a top-level record, completing it first when asked.
void KillTop(Core* c, bool complete) {
    // The bracket keeps c in memory through both steps, even if completing it runs code that kills
    // it; KillCore then returns at once.
    EnterCallbacks();
    // A busy record is not torn down in the middle of its work: only the two flags are set here
    // and the kill is left for later.
    if (complete && c->busy > 0) {
        c->pendingComplete = true;
        c->pendingKill = true;
    } else {
        if (complete) c->CompleteNow();
        KillCore(c);
    }
    LeaveCallbacks();
}

// Returns whether the record completed or has a completion pending. One that was already complete
// gives false, so bulk calls do not count it.
bool CompleteTop(Core* c) {
    if (c->complete) return false;
    EnterCallbacks();
    c->CompleteNow();
    const bool done = c->complete || c->pendingComplete;
    if (!c->killed && c->complete && c->autoKill) KillCore(c);
    LeaveCallbacks();
    return done;
}

// Applies act to every live top-level record that matches; counts the ones act reports as affected. Records
// made by callbacks meanwhile are not visited.
template <class Match, class Act>
int ForEachTop(Match match, Act act) {
    System& s = Sys();
    EnterCallbacks();
    int count = 0;
    // Callbacks may append to active and move its storage, hence the fixed count and the access by
    // index. The open bracket keeps Flush from shrinking the list meanwhile.
    const size_t n = s.active.size();
    for (size_t i = 0; i < n; ++i) {
        Core* c = s.active[i].get();
        if (c == nullptr || c->killed || c->owner != nullptr || !match(c)) continue;
        if (!c->LinksAlive()) continue;
        if (act(c)) ++count;
    }
    LeaveCallbacks();
    return count;
}

// hasId tells an id of 0 from no id at all.
auto ById(int id) {
    return [id](const Core* c) { return c->hasId && c->id == id; };
}
// A null target matches nothing, so it cannot pick up records that have no target.
auto ByTarget(const void* target) {
    return [target](const Core* c) { return target != nullptr && c->target == target; };
}

// Returns true only when the state changes; the bulk calls add these up.
bool PauseOne(Core* c) {
    if (!c->playing || c->complete) return false;
    c->playing = false;
    return true;
}

bool PlayOne(Core* c) {
    if (c->playing || c->complete) return false;
    c->playing = true;
    return true;
}

// Moves a free record from the active list into the sequence. Both handles must resolve to records
// without an owner, so the sequence cannot already sit inside the child, and the self check is
// enough to rule out a cycle.
void AddToSequence(uint32_t slot, uint32_t gen, float at, uint32_t childSlot, uint32_t childGen) {
    Sequence* sq = ResolveSequence(slot, gen);
    if (sq == nullptr) return;
    assert(!sq->started && "A sequence cannot change once it has started playing; build it right away");
    if (sq->started) return;
    Core* c = ResolveFree(childSlot, childGen);
    if (c == nullptr) return;
    assert(c != sq && "A sequence cannot contain itself");
    if (c == sq) return;
    assert(c->loops >= 0 && "An endless tween cannot play inside a sequence");
    // An endless child would have no finite length to place on the timeline, so it plays once.
    if (c->loops < 0) c->loops = 1;

    System& s = Sys();
    SequenceItem item;
    // Searches from the newest record back. The move leaves a null entry rather than erasing it,
    // since a loop over active may be running further up the call stack.
    for (size_t i = s.active.size(); i-- > 0;) {
        if (s.active[i].get() == c) {
            item.child = std::move(s.active[i]);
            break;
        }
    }
    assert(item.child && "A free tween is always in the active list");
    s.dirty = true;
    // From here ResolveFree rejects the child's handle, so its settings can no longer change
    // behind the length stored in item.full.
    c->owner = sq;
    item.start = at;
    item.full = c->FullDuration();
    // Join reads this. After an Insert at 2 seconds, a joined tween also starts at 2; intervals
    // and callbacks leave it alone.
    sq->lastStart = at;
    sq->Add(std::move(item));
}

} // namespace

namespace tween_detail {

// Marks the record and its children as killed and frees their slots at once, but leaves the memory
// to Flush, so code still running on the record can return through it. A second call does nothing.
void KillCore(Core* core) {
    if (core->killed) return;
    EnterCallbacks();
    System& s = Sys();
    core->killed = true;
    SlotEntry& e = s.slots[core->slot];
    e.core = nullptr;
    // Makes all existing handles to this slot stale before it can be handed out again.
    ++e.gen;
    s.freeSlots.push_back(core->slot);
    if (core->isSequence) {
        for (SequenceItem& it : static_cast<Sequence*>(core)->items) {
            if (it.child) KillCore(it.child.get());
        }
    }
    s.dirty = true;
    LeaveCallbacks();
}

void EnterCallbacks() {
    ++Sys().depth;
}

void LeaveCallbacks() {
    System& s = Sys();
    assert(s.depth > 0 && "LeaveCallbacks without EnterCallbacks");
    // Closing the outermost bracket can release killed records, so pointers to them must not be
    // used after this.
    if (--s.depth == 0) Flush(s);
}

} // namespace tween_detail

// ---- Handles ---------------------------------------------------------------------------------------------

bool TweenHandleBase::IsAlive() const {
    // Also true for a tween inside a sequence, unlike the setters and controls below, which
    // silently ignore owned records.
    return Resolve(_slot, _gen) != nullptr;
}

bool TweenHandleBase::IsPlaying() const {
    Core* c = Resolve(_slot, _gen);
    // A tween in a sequence has no play state of its own that counts; the outermost sequence
    // decides.
    if (c == nullptr) return false;
    while (c->owner != nullptr) c = c->owner;
    return c->playing && !c->complete;
}

bool TweenHandleBase::IsComplete() const {
    const Core* c = Resolve(_slot, _gen);
    return c != nullptr && c->complete;
}

float TweenHandleBase::Elapsed() const {
    const Core* c = Resolve(_slot, _gen);
    return c != nullptr ? c->Elapsed() : 0.0f;
}

float TweenHandleBase::Duration() const {
    const Core* c = Resolve(_slot, _gen);
    // The duration field, not FullDuration(), which is what a sequence uses for the tween's place
    // in it.
    return c != nullptr ? c->duration : 0.0f;
}

void TweenHandleBase::Kill(bool complete) const {
    if (Core* c = ResolveFree(_slot, _gen)) KillTop(c, complete);
}

void TweenHandleBase::Complete() const {
    if (Core* c = ResolveFree(_slot, _gen)) CompleteTop(c);
}

void TweenHandleBase::Pause() const {
    if (Core* c = ResolveFree(_slot, _gen)) PauseOne(c);
}

void TweenHandleBase::Play() const {
    if (Core* c = ResolveFree(_slot, _gen)) PlayOne(c);
}

void TweenHandleBase::SetIdImpl(int id) const {
    if (Core* c = ResolveFree(_slot, _gen)) {
        c->hasId = true;
        c->id = id;
    }
}

void TweenHandleBase::SetTargetImpl(const void* target) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->target = target;
}

void TweenHandleBase::SetDelayImpl(float seconds) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->delay = CheckedSeconds(seconds);
}

void TweenHandleBase::SetLoopsImpl(int loops, LoopType type) const {
    assert(loops >= -1 && "Loops are a count >= 1, or -1 for endless");
    if (Core* c = ResolveFree(_slot, _gen)) {
        // 0 becomes 1, and any negative count becomes -1.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
}

void TweenHandleBase::SetUpdateImpl(bool independentOfTimeScale) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->independent = independentOfTimeScale;
}

void TweenHandleBase::SetAutoKillImpl(bool autoKill) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->autoKill = autoKill;
}

void TweenHandleBase::SetLinkImpl(ObjectHandle owner) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->link = owner;
}

void TweenHandleBase::OnUpdateImpl(std::function<void()> callback) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->onUpdate = std::move(callback);
}

void TweenHandleBase::OnCompleteImpl(std::function<void()> callback) const {
    if (Core* c = ResolveFree(_slot, _gen)) c->onComplete = std::move(callback);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (Tweener* t = ResolveTweener(_slot, _gen)) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    Tweener* t = ResolveTweener(_slot, _gen);
    // Ignored once the tween has started or From was applied, so relative must be chosen before
    // either.
    if (t != nullptr && !t->started && !t->fromMode) t->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::From(bool relative) {
    Tweener* t = ResolveTweener(_slot, _gen);
    // A delayed call has no value to start from, so its kind None is left out.
    if (t != nullptr && !t->started && t->kind != ValueKind::None) {
        EnterCallbacks();
        t->StartFrom(relative);
        LeaveCallbacks();
    }
    return *this;
}

SequenceHandle& SequenceHandle::Append(const TweenHandleBase& tween) {
    if (Sequence* sq = ResolveSequence(_slot, _gen)) {
        // Starts at the sequence's current end.
        AddToSequence(_slot, _gen, sq->duration, tween._slot, tween._gen);
    }
    return *this;
}

SequenceHandle& SequenceHandle::Join(const TweenHandleBase& tween) {
    if (Sequence* sq = ResolveSequence(_slot, _gen)) {
        AddToSequence(_slot, _gen, sq->lastStart, tween._slot, tween._gen);
    }
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float atSeconds, const TweenHandleBase& tween) {
    AddToSequence(_slot, _gen, CheckedSeconds(atSeconds), tween._slot, tween._gen);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    Sequence* sq = ResolveSequence(_slot, _gen);
    if (sq == nullptr) return *this;
    assert(!sq->started && "A sequence cannot change once it has started playing; build it right away");
    // Only lengthens the sequence: with a duration of 1.5, an interval of 0.5 makes the next
    // Append start at 2.
    if (!sq->started) sq->duration += CheckedSeconds(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
    if (Sequence* sq = ResolveSequence(_slot, _gen)) InsertCallback(sq->duration, std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float atSeconds, std::function<void()> callback) {
    Sequence* sq = ResolveSequence(_slot, _gen);
    if (sq == nullptr || !callback) return *this;
    assert(!sq->started && "A sequence cannot change once it has started playing; build it right away");
    if (sq->started) return *this;
    // The item has no child, which is why Release and KillCore test it.child before using it.
    SequenceItem item;
    item.start = CheckedSeconds(atSeconds);
    item.callback = std::move(callback);
    sq->Add(std::move(item));
    return *this;
}

// ---- Tweens ----------------------------------------------------------------------------------------------

void Tweens::Setup(const TweenSettings& settings) {
    System& s = Sys();
    assert(s.depth == 0 && "Tweens::Setup called from inside a tween callback");
    assert(settings.tweenCapacity >= 0 && settings.sequenceCapacity >= 0 &&
           "Pool capacities are counts >= 0");
    // Stored before Clear, because the rebuild that Clear triggers reads the new capacities.
    s.settings = settings;
    Clear();
}

const TweenSettings& Tweens::Settings() {
    return Sys().settings;
}

void Tweens::Update(float scaledDt, float unscaledDt) {
    System& s = Sys();
    assert(!s.updating && "Tweens::Update called from inside a tween callback");
    if (s.updating) return;
    s.updating = true;
    EnterCallbacks();
    // Records made during this update start next frame; killed ones are skipped.
    const size_t n = s.active.size();
    for (size_t i = 0; i < n; ++i) {
        Core* c = s.active[i].get();
        if (c == nullptr || c->killed || c->owner != nullptr) continue;
        if (!c->LinksAlive()) continue;
        if (!c->playing || c->complete) continue;
        const float dt = c->independent ? unscaledDt : scaledDt;
        // Written this way to skip NaN as well as 0 and below. A scaled step of 0 freezes ordinary
        // tweens while independent ones go on.
        if (!(dt > 0)) continue;
        c->Advance(dt);
        // Reading c after Advance is fine even if a callback killed it, since the record is not
        // released before the bracket closes.
        if (!c->killed && c->complete && c->autoKill) KillCore(c);
    }
    s.updating = false;
    LeaveCallbacks();
}

// Stores the end value in a common form, padded with zeros to a vec4, and kind records how to read
// it back; quaternions have their own field. T is deduced from the end value alone, so lambdas can
// be passed as getter and setter.
template <TweenValue T>
TweenHandle Tweens::To(std::type_identity_t<std::function<T()>> get,
                       std::type_identity_t<std::function<void(T)>> set, T end, float duration) {
    assert(get && set && "Tweens::To needs a getter and a setter");
    if (!get || !set) return {};
    Tweener* t = NewTweener(duration);
    if constexpr (std::same_as<T, glm::quat>) {
        t->kind = ValueKind::Quat;
        t->givenQ = end;
    } else if constexpr (std::same_as<T, float>) {
        t->kind = ValueKind::Float;
        t->given = glm::vec4(end, 0, 0, 0);
    } else if constexpr (std::same_as<T, int>) {
        t->kind = ValueKind::Int;
        // A float holds every whole number exactly up to 16,777,216.
        t->given = glm::vec4(static_cast<float>(end), 0, 0, 0);
    } else if constexpr (std::same_as<T, glm::vec2>) {
        t->kind = ValueKind::Vec2;
        t->given = glm::vec4(end, 0, 0);
    } else if constexpr (std::same_as<T, glm::vec3>) {
        t->kind = ValueKind::Vec3;
        t->given = glm::vec4(end, 0);
    } else {
        t->kind = ValueKind::Vec4;
        t->given = end;
    }
    t->access = Access<T>{std::move(get), std::move(set)};
    return TweenHandle(t->slot, Sys().slots[t->slot].gen);
}

// The template's body is in a source file, so other files can link only against the types
// instantiated here.
template TweenHandle Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template TweenHandle Tweens::To<int>(std::function<int()>, std::function<void(int)>, int, float);
template TweenHandle Tweens::To<glm::vec2>(std::function<glm::vec2()>, std::function<void(glm::vec2)>,
                                           glm::vec2, float);
template TweenHandle Tweens::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(glm::vec3)>,
                                           glm::vec3, float);
template TweenHandle Tweens::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(glm::vec4)>,
                                           glm::vec4, float);
template TweenHandle Tweens::To<glm::quat>(std::function<glm::quat()>, std::function<void(glm::quat)>,
                                           glm::quat, float);

TweenHandle Tweens::Rotate(std::function<glm::quat()> get, std::function<void(glm::quat)> set,
                           glm::vec3 endEuler, float duration, RotateMode mode) {
    assert(get && set && "Tweens::Rotate needs a getter and a setter");
    if (!get || !set) return {};
    Tweener* t = NewTweener(duration);
    t->kind = ValueKind::Rotation;
    t->rotateMode = mode;
    // Keeps the Euler angles as given instead of building a quaternion, so the mode can still
    // decide the way round.
    t->given = glm::vec4(endEuler, 0);
    t->access = Access<glm::quat>{std::move(get), std::move(set)};
    return TweenHandle(t->slot, Sys().slots[t->slot].gen);
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> callback, bool independentOfTimeScale) {
    // The wait is the tween's duration, not its delay field, and the callback sits in onComplete;
    // setting OnComplete on the handle replaces it.
    Tweener* t = NewTweener(delay);
    t->kind = ValueKind::None;
    t->onComplete = std::move(callback);
    t->independent = independentOfTimeScale;
    return TweenHandle(t->slot, Sys().slots[t->slot].gen);
}

SequenceHandle Tweens::Sequence() {
    System& s = Sys();
    // Qualified because inside this method plain Sequence names the method itself.
    tween_detail::Sequence* sq = Acquire(s, s.freeSequences, s.sequenceCount);
    return SequenceHandle(sq->slot, s.slots[sq->slot].gen);
}

int Tweens::Kill(int id, bool complete) {
    return ForEachTop(ById(id), [&](Core* c) {
        KillTop(c, complete);
        return true;
    });
}

int Tweens::Kill(const void* target, bool complete) {
    return ForEachTop(ByTarget(target), [&](Core* c) {
        KillTop(c, complete);
        return true;
    });
}

int Tweens::Complete(int id) {
    return ForEachTop(ById(id), CompleteTop);
}
int Tweens::Complete(const void* target) {
    return ForEachTop(ByTarget(target), CompleteTop);
}
int Tweens::Pause(int id) {
    return ForEachTop(ById(id), PauseOne);
}
int Tweens::Pause(const void* target) {
    return ForEachTop(ByTarget(target), PauseOne);
}
int Tweens::Play(int id) {
    return ForEachTop(ById(id), PlayOne);
}
int Tweens::Play(const void* target) {
    return ForEachTop(ByTarget(target), PlayOne);
}

bool Tweens::IsTweening(int id) {
    // Paused and finished records count too, as long as they are not killed. Tweens inside a
    // sequence do not; only the sequence's own id is looked at.
    return ForEachTop(ById(id), [](Core*) { return true; }) > 0;
}

bool Tweens::IsTweening(const void* target) {
    return ForEachTop(ByTarget(target), [](Core*) { return true; }) > 0;
}

int Tweens::KillAll(bool complete) {
    return ForEachTop([](const Core*) { return true; },
                      [&](Core* c) {
                          KillTop(c, complete);
                          return true;
                      });
}

void Tweens::Clear() {
    System& s = Sys();
    KillAll(false);
    s.resetPending = true;
    // Flush returns early unless this is set, and the rebuild must happen even if nothing was
    // killed. Inside a callback the Flush below does nothing and the rebuild waits for the
    // outermost bracket.
    s.dirty = true;
    Flush(s);
}

// A sequence counts as one, whatever it contains, because its children have left the active list.
int Tweens::ActiveCount() {
    int n = 0;
    for (const auto& c : Sys().active) {
        if (c && !c->killed) ++n;
    }
    return n;
}

int Tweens::PooledCount() {
    return static_cast<int>(Sys().freeTweeners.size());
}
int Tweens::PooledSequenceCount() {
    return static_cast<int>(Sys().freeSequences.size());
}

} // namespace engine
