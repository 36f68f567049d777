// Every component type the game can be built from, the engine's and the game's: each saves and reloads with a
// new value in every designer field.

#include "../../engine/core/RoundTrip.h"
#include "../core/GameFixture.h"
#include "engine/core/Content.h"

#include <string>

using namespace engine;

namespace {

using Registry = GameFixture;

} // namespace

TEST_F(Registry, EveryComponentTypeSavesAndReloadsEveryField) {
    Content::SetRoot(std::string(DRIPDALE_BINARY_DIR) + "/content");
    engine::test::RoundTripEveryRegisteredType({.templatePath = "templates/effects/TapRipple.json"});
    EXPECT_GT(TypeRegistry::All().size(), 100u) << "the engine's and the game's types are all registered";
}
