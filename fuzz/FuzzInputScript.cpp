// Input scripts from hostile text: a clear error or the parsed steps, never a crash.

#include "engine/input/Input.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputScript script;
    std::string error;
    if (script.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
        script.Feed(1e9, {720.0f, 1280.0f});
        engine::Input::BeginFrame();
        engine::Input::Reset();
    }
    return 0;
}
