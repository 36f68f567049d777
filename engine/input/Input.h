#pragma once
// The frame's touches and mouse, in screen pixels with the origin at the bottom left (y up, as the GL
// screen). The application shell (or a replayed input script) pushes raw pointer events; BeginFrame turns
// those of the last frame into this frame's touches and mouse state. Read anywhere during the frame.
// Layering: engine/input includes engine/math only; no SDL here.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};      // pixels, origin bottom left
    glm::vec2 deltaPosition{0.0f}; // since the previous frame; zero in the frame it began
};

class Input {
public:
    // ---- what the frame sees
    // -------------------------------------------------------------------------------
    static int TouchCount() { return static_cast<int>(S().touches.size()); }
    static const Touch& GetTouch(int i) { return S().touches[static_cast<size_t>(i)]; }
    static bool TouchSupported() { return true; }

    static glm::vec2 MousePosition() { return S().mouse; }
    static glm::vec2 MouseScrollDelta() { return S().scroll; }
    // Left button (0) only; other buttons read false.
    static bool GetMouseButton(int button) { return button == 0 && S().held; }
    static bool GetMouseButtonDown(int button) { return button == 0 && S().down; }
    static bool GetMouseButtonUp(int button) { return button == 0 && S().up; }

    // ---- feeding it
    // ------------------------------------------------------------------------------------------ Screen
    // height in pixels, for flipping window coordinates (origin top left) to screen ones.
    static void SetScreenHeight(float h) { S().screenHeight = h; }
    // Window coordinates: pixels from the top left. Touch finger ids are >= 0.
    static void PushTouchDown(int fingerId, glm::vec2 windowPos);
    static void PushTouchMove(int fingerId, glm::vec2 windowPos);
    static void PushTouchUp(int fingerId, glm::vec2 windowPos);
    // Every touch vanishes without an end (the system took them, e.g. the app went to the background).
    static void PushTouchCancelAll();
    static void PushMouseDown(glm::vec2 windowPos);
    static void PushMouseMove(glm::vec2 windowPos);
    static void PushMouseUp(glm::vec2 windowPos);
    static void PushScroll(glm::vec2 delta);

    // Start of a frame: ended touches are dropped, the pushed events become this frame's state.
    static void BeginFrame();
    static void Reset();

private:
    struct Event {
        enum Kind : uint8_t { Down, Move, Up, CancelAll, MouseDown, MouseMove, MouseUp, Scroll } kind;
        int id;
        glm::vec2 pos;
    };
    struct Finger {
        int id;
        glm::vec2 pos;
        glm::vec2 lastFramePos;
        bool began, ended, canceled, moved;
    };
    struct State {
        std::vector<Event> pending;
        std::vector<Finger> fingers;
        std::vector<Touch> touches;
        glm::vec2 mouse{0.0f}, scroll{0.0f};
        bool held = false, down = false, up = false;
        float screenHeight = 1280.0f;
        State() {
            pending.reserve(64);
            fingers.reserve(10);
            touches.reserve(10);
        }
    };
    static State& S() {
        static State s;
        return s;
    }
    static glm::vec2 Flip(glm::vec2 windowPos) { return {windowPos.x, S().screenHeight - windowPos.y}; }
};

// A script of timed touches replayed in place of real input, one per line:
//   <seconds> down|move|up <id> <x> <y>
//   <seconds> back                          (the system back key)
// x and y are fractions of the screen (0..1, origin top left). Blank lines and lines starting with # are
// skipped. Events fire in the first frame whose time has reached their seconds.
class InputScript {
public:
    struct Step {
        double time;
        enum Kind { Down, Move, Up, Back } kind;
        int id;
        glm::vec2 pos; // fractions, origin top left
    };
    // Parses the text; on a bad line returns false and says which line and why in error.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);
    // Pushes every step due by `now` (seconds of the run's clock) as touches on a screen of the given size.
    // Returns whether a back-key step was among them.
    bool Feed(double now, glm::vec2 screenSize);
    bool Finished() const { return _next >= _steps.size(); }
    const std::vector<Step>& Steps() const { return _steps; }

private:
    std::vector<Step> _steps;
    size_t _next = 0;
};

} // namespace engine
