#pragma once
// The application loop: one frame in the engine's fixed order, and the run of the whole program in a window
// or headless. Systems that live outside the core (physics, input, read-back, UI) hook into their phase.
//
// A frame: platform events and input; fixed steps (fixed updates, then physics); input processing; starts;
// updates; routines; tweens; late updates; read-back completions; cameras in depth order; UI; end-of-frame
// destruction; present.

#include "engine/app/CommandLine.h"

#include <cstdio>
#include <functional>
#include <string>

namespace engine {

struct LoadReport;

// Hooks of the physics phase run after each physics step.
enum class FramePhase { Physics, Input, Readback, Ui, Count };

class Frame {
public:
    // Adds a system's work to a phase; hooks of one phase run in the order added.
    static void AddHook(FramePhase phase, std::function<void()> hook);
    static void ClearHooks();
    // Runs one frame that lasted realSeconds. Cameras draw only when render is set (a GL context exists).
    static void Run(double realSeconds, bool render);
};

struct AppHooks {
    // Runs once after the platform is up, before the first scene is loaded.
    std::function<void()> beforeFirstScene;
    // The first scene's template, unless the command line names one.
    std::string firstScene;
};

// Checks every template file under the content folder (JSON files holding an object tree; other data files
// are skipped) without running any hook. Prints each error to err and a summary to out; returns the exit
// status. extra, when given, checks what only the game understands (level orders) into the same report and
// returns how many files it checked.
int CheckContent(std::FILE* out, std::FILE* err, const std::function<int(LoadReport&)>& extra = {});

// Runs the program until quit or the frame count of the options; returns the process exit status.
int RunApp(const AppOptions& options, const AppHooks& hooks);

} // namespace engine
