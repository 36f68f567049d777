#include "engine/platform/Application.h"

#include <cstdio>
#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Sweeps() {
    static std::vector<std::function<void()>> s;
    return s;
}
} // namespace

void Application::AddUnusedAssetSweep(std::function<void()> sweep) {
    Sweeps().push_back(std::move(sweep));
}

void Application::UnloadUnusedAssets() {
    for (auto& s : Sweeps()) s();
}

void Application::Reset() {
    s_targetFrameRate = 60;
    s_quitRequested = false;
    s_lowMemory = nullptr;
    Screen::autorotateToPortrait = Screen::autorotateToPortraitUpsideDown = true;
    Screen::autorotateToLandscapeLeft = Screen::autorotateToLandscapeRight = true;
}

void Log::Info(const std::string& message) {
    if (s_enabled) std::fprintf(stderr, "%s\n", message.c_str());
}

void Log::Error(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
}

} // namespace engine
