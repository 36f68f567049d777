#pragma once
// The object pool: reuses deactivated instances of object templates instead of creating new ones. An
// instance is free while its object is inactive, so deactivating an effect returns it to the pool. Lists
// keep creation order and never shrink (an instance destroyed with its parent, such as an overlay effect
// under the level folder, is dropped from its list when next looked at).

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

class PoolM : public StonComponent<PoolM> {
public:
    using List = std::vector<engine::Ref<engine::GameObject>>;
    // Template path -> every instance ever made from it, in creation order.
    using Dic = std::map<std::string, List>;

    // A free instance of src put under parent (null: a root of the active scene) with the template's local
    // position, rotation and scale, and activated; or a new instance created under parent. Null when the
    // template cannot be built.
    engine::GameObject* GetInstanceGO(const engine::TemplateRef& src, engine::Transform* parent);
    // A free instance placed at world pos and rot with the template's local scale, and activated; or a new
    // one made there under the topmost ancestor of this manager's object (it survives level changes).
    engine::GameObject* GetInstanceGO(const engine::TemplateRef& src, glm::vec3 pos, glm::quat rot);
    // The first free instance in creation order, or null (an empty list is made for an unknown src).
    engine::GameObject* GetPooled(const engine::TemplateRef& src);
    void AddPool(const engine::TemplateRef& src, engine::GameObject* ins);
    List& GetPooledList(const engine::TemplateRef& src);
    const Dic& GetAllPooledDic() const { return _dic; }

    static void Reflect(engine::TypeBuilder<PoolM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    // Destroys every pooled instance and empties the table.
    void releaseSton() override;

private:
    // The template root's local pose, taken from its first instance right after it was built.
    struct Pose {
        glm::vec3 pos{0.0f};
        glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    engine::GameObject* Create(const engine::TemplateRef& src, engine::GameObject* parent);

    Dic _dic;
    std::map<std::string, Pose> _poses;
};
