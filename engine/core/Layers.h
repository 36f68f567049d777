#pragma once
// The named layers 0..31. Objects carry a layer number; cameras draw by masks of layers. The game defines its
// names at start (before any template that names a layer is loaded).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int COUNT = 32;
    static void Define(int index, std::string name);
    // "" for an unnamed layer.
    static const std::string& NameOf(int index);
    // -1 when no layer has that name.
    static int IndexOf(std::string_view name);
    // Bit mask of the named layers; unknown names contribute nothing.
    static uint32_t Mask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t Bit(int index) { return 1u << index; }
};

} // namespace engine
