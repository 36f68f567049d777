// Every component type the game can be built from, the engine's and the game's: each saves and reloads with a
// new value in every designer field, and every enumeration a field holds is written by name.

#include "../../engine/core/RoundTrip.h"
#include "../core/GameFixture.h"
#include "engine/core/Content.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

using Registry = GameFixture;

// The enumeration fields, in lists and records too, whose type registered no names.
void UnnamedEnums(const std::string& where, const FieldDesc& f, std::vector<std::string>& out) {
    if (f.kind == FieldKind::Enum && (!f.enumNames || f.enumNames->items.empty())) out.push_back(where);
    if (f.kind == FieldKind::List) UnnamedEnums(where + "[]", *f.element, out);
    if (f.kind == FieldKind::Record)
        for (auto& rf : f.record->fields) UnnamedEnums(where + "." + rf.name, rf, out);
}

} // namespace

TEST_F(Registry, EveryComponentTypeSavesAndReloadsEveryField) {
    Content::SetRoot(std::string(DRIPDALE_BINARY_DIR) + "/content");
    engine::test::RoundTripEveryRegisteredType({.templatePath = "templates/effects/TapRipple.json"});
    EXPECT_GT(TypeRegistry::All().size(), 100u) << "the engine's and the game's types are all registered";
}

TEST_F(Registry, EveryEnumerationFieldHasNames) {
    std::vector<std::string> unnamed;
    for (const TypeInfo* t : TypeRegistry::All())
        for (auto& f : t->fields) UnnamedEnums(t->name + "." + f.name, f, unnamed);
    std::string all;
    for (auto& u : unnamed) all += u + "\n";
    EXPECT_TRUE(unnamed.empty()) << "enumeration fields without RegisterEnum names:\n" << all;
}
