// Templates from hostile text: checking never runs a hook and never crashes, whatever the file holds.

#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        std::string d = std::string(DRIPDALE_BINARY_DIR) + "/fuzz-template";
        std::error_code ec;
        std::filesystem::create_directories(d, ec);
        return ec ? std::filesystem::temp_directory_path().string() : d;
    }();
    const std::string path = dir + "/input.json";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    engine::Templates::ClearCache();
    engine::LoadReport report;
    engine::Templates::Check(path, report);
    return 0;
}
