#pragma once
// Checks of a level's scripts for --check-content, made on the built but not yet started object tree:
// required references that are not set, jumps to steps a group does not have, unknown eases, groups whose
// steps are out of order on their object, and jumps that loop through steps that all end at once (the
// group would spin within one frame for ever).

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace GOAP {

// One message per problem: "<object path below the root> (<kind>): field `<field>`: <what is wrong>".
std::vector<std::string> CheckScripts(const engine::GameObject* levelRoot);

} // namespace GOAP
