/*
 * Queues raw pointer events and turns them, once a frame, into touches and mouse state, and
 * replays scripted touches through the same queue. Each Push method only appends to the pending
 * list in one static State, so readers see no change until BeginFrame works through that list in
 * order. Fingers persist across frames, and the touches are rebuilt from them. InputScript checks
 * its text up front; Feed then pushes the due steps, so it has to run before BeginFrame for them
 * to count in that frame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

// Flip runs at push time with the screen height set at that moment: with 1280, a window y of 320
// is queued as 960. A later SetScreenHeight leaves queued events alone.
void Input::PushTouchDown(int id, glm::vec2 p) {
    S().pending.push_back({Event::Down, id, Flip(p)});
}
void Input::PushTouchMove(int id, glm::vec2 p) {
    S().pending.push_back({Event::Move, id, Flip(p)});
}
void Input::PushTouchUp(int id, glm::vec2 p) {
    S().pending.push_back({Event::Up, id, Flip(p)});
}
void Input::PushTouchCancelAll() {
    S().pending.push_back({Event::CancelAll, 0, {}});
}
void Input::PushMouseDown(glm::vec2 p) {
    S().pending.push_back({Event::MouseDown, 0, Flip(p)});
}
void Input::PushMouseMove(glm::vec2 p) {
    S().pending.push_back({Event::MouseMove, 0, Flip(p)});
}
void Input::PushMouseUp(glm::vec2 p) {
    S().pending.push_back({Event::MouseUp, 0, Flip(p)});
}
// A scroll is an amount, not a position, so it is queued without Flip.
void Input::PushScroll(glm::vec2 d) {
    S().pending.push_back({Event::Scroll, 0, d});
}

void Input::BeginFrame() {
    State& s = S();
    // Touches that ended last frame are gone; the others start the frame unmoved.
    s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(),
                                   [](const Finger& f) { return f.ended || f.canceled; }),
                    s.fingers.end());
    for (Finger& f : s.fingers) {
        f.lastFramePos = f.pos;
        f.began = f.moved = false;
    }
    s.down = s.up = false;
    s.scroll = glm::vec2(0.0f);
    // Skips fingers already ended or canceled, so an id that goes up and down again within one
    // frame gets a second entry: one touch Ended, another Began.
    auto find = [&](int id) -> Finger* {
        for (Finger& f : s.fingers)
            if (f.id == id && !f.ended && !f.canceled) return &f;
        return nullptr;
    };
    for (const Event& e : s.pending) {
        switch (e.kind) {
        case Event::Down:
            if (!find(e.id)) s.fingers.push_back({e.id, e.pos, e.pos, true, false, false, false});
            break;
        case Event::Move:
            if (Finger* f = find(e.id)) {
                // Compared per event, so a finger that leaves and returns within the frame is
                // Moved with a zero delta.
                f->moved = f->moved || f->pos != e.pos;
                f->pos = e.pos;
            }
            break;
        case Event::Up:
            if (Finger* f = find(e.id)) {
                f->moved = f->moved || f->pos != e.pos;
                f->pos = e.pos;
                f->ended = true;
            }
            break;
        case Event::CancelAll:
            for (Finger& f : s.fingers) f.canceled = true;
            break;
        case Event::MouseDown:
            s.mouse = e.pos;
            // down and up follow the changes of held and can both be true in one frame, so a quick
            // click between two frames is not lost.
            if (!s.held) s.down = true;
            s.held = true;
            break;
        case Event::MouseMove:
            s.mouse = e.pos;
            break;
        case Event::MouseUp:
            s.mouse = e.pos;
            if (s.held) s.up = true;
            s.held = false;
            break;
        case Event::Scroll:
            s.scroll += e.pos;
            break;
        }
    }
    s.pending.clear();
    s.touches.clear();
    for (const Finger& f : s.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.deltaPosition = f.began ? glm::vec2(0.0f) : f.pos - f.lastFramePos;
        // The order decides when several flags are set: canceled wins over ended, and both win
        // over began and moved.
        if (f.canceled)
            t.phase = TouchPhase::Canceled;
        else if (f.ended)
            t.phase = TouchPhase::Ended;
        else if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.moved)
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        s.touches.push_back(t);
    }
}

// Fingers still down are forgotten, so their later moves and ups find no match and are ignored.
// The screen height is kept.
void Input::Reset() {
    State& s = S();
    s.pending.clear();
    s.fingers.clear();
    s.touches.clear();
    s.mouse = s.scroll = glm::vec2(0.0f);
    s.held = s.down = s.up = false;
}

bool InputScript::Parse(const std::string& text, std::string* error) {
    _steps.clear();
    _next = 0;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        Step s{};
        std::string kind;
        std::string rest;
        {
            // "<seconds> back": the system back key.
            std::istringstream bs(line);
            // Tried first on its own stream, since a back line has no id or position. Extra words
            // after back fail this test and are rejected by the touch form below.
            if (bs >> s.time >> kind && kind == "back" && !(bs >> rest)) {
                if (!(s.time >= 0.0) || (!_steps.empty() && s.time < _steps.back().time)) {
                    if (error)
                        *error = "line " + std::to_string(number) + ": seconds >= 0, not going backwards";
                    return false;
                }
                s.kind = Step::Back;
                _steps.push_back(s);
                continue;
            }
        }
        if (!(ls >> s.time >> kind >> s.id >> s.pos.x >> s.pos.y) || (ls >> rest)) {
            if (error)
                *error =
                    "line " + std::to_string(number) + ": expected '<seconds> down|move|up <id> <x> <y>'";
            return false;
        }
        if (kind == "down")
            s.kind = Step::Down;
        else if (kind == "move")
            s.kind = Step::Move;
        else if (kind == "up")
            s.kind = Step::Up;
        else {
            if (error) *error = "line " + std::to_string(number) + ": '" + kind + "' is not down, move or up";
            return false;
        }
        // The negated comparisons also reject NaN, which fails every >= and <= test.
        if (!(s.time >= 0.0) || s.id < 0 || !(s.pos.x >= 0.0f && s.pos.x <= 1.0f) ||
            !(s.pos.y >= 0.0f && s.pos.y <= 1.0f)) {
            if (error)
                *error = "line " + std::to_string(number) + ": seconds >= 0, id >= 0, x and y within 0..1";
            return false;
        }
        // Feed stops at the first step not yet due, so the steps must be in time order; equal
        // times are allowed.
        if (!_steps.empty() && s.time < _steps.back().time) {
            if (error) *error = "line " + std::to_string(number) + ": times must not go backwards";
            return false;
        }
        _steps.push_back(s);
    }
    return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open input script '" + path + "'";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    if (!Parse(ss.str(), error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool InputScript::Feed(double now, glm::vec2 screenSize) {
    bool back = false;
    // The small slack covers rounding in a summed clock: ten additions of 0.1 come to just under
    // 1.0, and a step at 1.0 still fires then. A long frame fires several steps at once, in script
    // order.
    while (_next < _steps.size() && _steps[_next].time <= now + 1e-9) {
        const Step& s = _steps[_next++];
        // (0.5, 0.25) on a 720 x 1280 screen gives (360, 320). The Push methods then flip y using
        // the height from SetScreenHeight, so screenSize.y has to match it.
        glm::vec2 windowPos = s.pos * screenSize; // origin top left, as window coordinates
        switch (s.kind) {
        case Step::Down:
            Input::PushTouchDown(s.id, windowPos);
            break;
        case Step::Move:
            Input::PushTouchMove(s.id, windowPos);
            break;
        case Step::Up:
            Input::PushTouchUp(s.id, windowPos);
            break;
        case Step::Back:
            back = true;
            break;
        }
    }
    return back;
}

} // namespace engine
