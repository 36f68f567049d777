// Every component type the game can be built from, the engine's and the game's: each saves and reloads with a
// new value in every designer field, and every enumeration a field holds is written by name.

#include "../../engine/core/RoundTrip.h"
#include "../core/GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Template.h"

#include <filesystem>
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

using jsonread::Json;

// Enumerations written by number at a field's value (lists and records walked too).
void NumberedEnums(const std::string& where, const FieldDesc& f, const Json& v,
                   std::vector<std::string>& out) {
    if (f.kind == FieldKind::Enum && v.is_number()) out.push_back(where + " = " + v.dump());
    if (f.kind == FieldKind::List && v.is_array())
        for (size_t i = 0; i < v.size(); ++i)
            NumberedEnums(where + "/" + std::to_string(i), *f.element, v[i], out);
    if (f.kind == FieldKind::Record && v.is_object())
        for (auto& rf : f.record->fields)
            if (auto it = v.find(rf.name); it != v.end()) NumberedEnums(where + "." + rf.name, rf, *it, out);
}

// Every component entry of an object tree, with its fields looked up in its type and the type's bases.
void NumberedEnumsInTree(const std::string& where, const Json& j, std::vector<std::string>& out) {
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) NumberedEnumsInTree(where + "/" + std::to_string(i), j[i], out);
    if (!j.is_object()) return;
    const TypeInfo* type = nullptr;
    if (auto t = j.find("type"); t != j.end() && t->is_string())
        type = TypeRegistry::Find(t->get<std::string>());
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = where + "/" + it.key();
        const FieldDesc* field = nullptr;
        for (const TypeInfo* t = type; t && !field; t = t->Base())
            for (auto& f : t->fields)
                if (f.name == it.key()) field = &f;
        if (field)
            NumberedEnums(at, *field, *it, out);
        else
            NumberedEnumsInTree(at, *it, out);
    }
}

} // namespace

TEST_F(Registry, ShippedContentWritesEveryEnumerationByName) {
    namespace fs = std::filesystem;
    const fs::path root = DRIPDALE_SOURCE_CONTENT_DIR;
    Content::SetRoot(root.string());
    std::vector<std::string> numbered;
    int trees = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (!Templates::IsTemplateFile(rel)) continue;
        Json j;
        std::string why;
        ASSERT_TRUE(jsonread::Parse(*Content::ReadText(rel), j, &why)) << rel << ": " << why;
        NumberedEnumsInTree(rel + ":", j, numbered);
        ++trees;
    }
    EXPECT_GT(trees, 20);
    std::string all;
    for (auto& n : numbered) all += n + "\n";
    EXPECT_TRUE(numbered.empty()) << "enumerations written by number:\n" << all;
}

TEST_F(Registry, EveryComponentTypeSavesAndReloadsEveryField) {
    Content::SetRoot(std::string(DRIPDALE_BINARY_DIR) + "/content");
    engine::test::RoundTripEveryRegisteredType(
        {.templatePath = "templates/effects/TapRipple.json", .skip = {}});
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
