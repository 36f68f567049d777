/*
 * Runs coroutines in slices from one table. Start adds an entry and runs it to its first wait;
 * Update then checks each wait and resumes the routines whose wait is over. The wait is stored in
 * the root's promise together with the leaf, the innermost routine to resume, so a nest of
 * routines needs one entry. Stopping only marks an entry; Compact destroys marked frames once no
 * routine is being run.
 */
#include "engine/time/Routine.h"

#include "engine/time/Time.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace engine {

// A finished child makes its parent the leaf again and hands control to it directly. A root has no
// parent: noop_coroutine returns to the resume() in Step, and the frame stays suspended at its end
// until Compact destroys it.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        p.root->leaf = p.parent;
        return p.parent; // continue the parent right after the co_await of this child
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the exception does not cross into the frame loop.
    try {
        // Rethrowing gives access to the exception's type. Once this function returns, the
        // coroutine goes on to its final suspend, so a parent continues as if the child had ended
        // normally.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "routine ended by exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "routine ended by an unknown exception\n");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

// Passing the root down lets a wait at any depth reach it. If A awaits B and B awaits C, C's root
// is A and A's leaf is C; when C ends, the leaf is B.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = _h.promise();
    child.parent = parent;
    child.root = parent.promise().root;
    child.root->leaf = _h;
    return _h;
}

void WaitSpec::await_suspend(Routine::Handle h) noexcept {
    Routine::promise_type* root = h.promise().root;
    root->leaf = h;
    root->wait = kind;
    root->remaining = seconds;
    root->sinceFrame = Time::FrameCount();
    root->condition = std::move(condition);
}

namespace {

struct Entry {
    RoutineId id = 0;
    const void* owner = nullptr;
    Routine::Handle root;
    bool stopped = false;
};

std::vector<Entry>& Table() {
    static std::vector<Entry> table = [] {
        std::vector<Entry> t;
        t.reserve(256);
        return t;
    }();
    return table;
}
RoutineId s_nextId = 1;
// A depth rather than a flag, since a routine resumed by Update may call Start. While it is above
// zero no entry is removed, so indexes stay valid and no running frame is destroyed.
int s_iterating = 0;

// Resumes the innermost routine of a root; returns true when the whole routine has finished.
// Index, not reference: the resumed code may start routines and grow the table.
bool Step(size_t index) {
    Routine::Handle root = Table()[index].root;
    Routine::promise_type& p = root.promise();
    // Cleared before the resume because the resumed code stores its next wait in the same fields.
    p.wait = WaitKind::None;
    p.condition = nullptr;
    Routine::Handle leaf = p.leaf ? p.leaf : root;
    leaf.resume();
    return root.done();
}

bool WaitOver(Routine::promise_type& p) {
    if (Time::FrameCount() <= p.sinceFrame) return false;
    switch (p.wait) {
    case WaitKind::None:
    case WaitKind::Frame:
        return true;
    case WaitKind::ScaledSeconds:
        p.remaining -= Time::DeltaTime();
        // Frames of 0.2 s end a 0.5 s wait on the third one (0.3, 0.1, -0.1), and the excess is
        // not carried over. The small tolerance absorbs rounding.
        return p.remaining <= 1e-7;
    case WaitKind::RealSeconds:
        p.remaining -= Time::UnscaledDeltaTime();
        return p.remaining <= 1e-7;
    case WaitKind::Until:
        return !p.condition || p.condition();
    case WaitKind::While:
        return !p.condition || !p.condition();
    }
    return true;
}

void Compact() {
    if (s_iterating) return;
    auto& t = Table();
    size_t w = 0;
    for (size_t r = 0; r < t.size(); ++r) {
        if (t[r].stopped) {
            if (t[r].root) t[r].root.destroy();
            continue;
        }
        // For A, B, C with B stopped, C moves to slot 1 and the table shrinks to 2, so the running
        // order is kept.
        if (w != r) t[w] = std::move(t[r]);
        ++w;
    }
    t.resize(w);
}

} // namespace

RoutineId Routines::Start(Routine routine, const void* owner) {
    if (!routine.Valid()) return 0;
    Routine::Handle h = routine.Release();
    auto& t = Table();
    RoutineId id = s_nextId++;
    t.push_back({id, owner, h, false});
    size_t index = t.size() - 1;
    ++s_iterating;
    bool done = Step(index);

    --s_iterating;
    if (done) t[index].stopped = true;
    Compact();
    return done ? 0 : id;
}

void Routines::Stop(RoutineId id) {
    for (auto& e : Table())
        if (e.id == id) e.stopped = true;
    Compact();
}

void Routines::StopAll(const void* owner) {
    bool any = false;
    for (auto& e : Table())
        if (e.owner == owner && !e.stopped) e.stopped = any = true;
    if (any) Compact();
}

bool Routines::IsRunning(RoutineId id) {
    for (auto& e : Table())
        if (e.id == id) return !e.stopped;
    return false;
}

int Routines::CountFor(const void* owner) {
    int n = 0;
    for (auto& e : Table())
        if (e.owner == owner && !e.stopped) ++n;
    return n;
}

int Routines::Count() {
    int n = 0;
    for (auto& e : Table())
        if (!e.stopped) ++n;
    return n;
}

void Routines::Update() {
    auto& t = Table();
    ++s_iterating;
    // Routines started during this pass were already run up to their first wait; they are not resumed again.
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        if (t[i].stopped) continue;
        if (!WaitOver(t[i].root.promise())) continue;
        if (Step(i)) t[i].stopped = true;
    }
    --s_iterating;
    Compact();
}

void Routines::Clear() {
    for (auto& e : Table()) e.stopped = true;
    Compact();
}

} // namespace engine
