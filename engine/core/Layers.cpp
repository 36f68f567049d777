/*
 * Keeps one process-wide table of 32 layer names, with slot 0 starting as "Default"; Define writes
 * it, while NameOf, IndexOf and Mask read it, Mask turning each name it finds into one bit.
 */
#include "engine/core/Layers.h"

#include <array>
#include <cassert>

namespace engine {

namespace {
std::array<std::string, Layers::COUNT>& Names() {
    static std::array<std::string, Layers::COUNT> names = [] {
        std::array<std::string, Layers::COUNT> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
} // namespace

void Layers::Define(int index, std::string name) {
    assert(index >= 0 && index < COUNT && "a layer is a number from 0 to 31");
    if (index < 0 || index >= COUNT) return;
    Names()[static_cast<size_t>(index)] = std::move(name);
}

const std::string& Layers::NameOf(int index) {
    static const std::string none;
    if (index < 0 || index >= COUNT) return none;
    return Names()[static_cast<size_t>(index)];
}

int Layers::IndexOf(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them and pass for a real layer.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < COUNT; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names)
        if (int i = IndexOf(n); i >= 0) m |= Bit(i);
    return m;
}

} // namespace engine
