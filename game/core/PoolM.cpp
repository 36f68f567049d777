/*
 * Hands out instances by template path. Both GetInstanceGO forms try GetPooled first and fall back
 * to Create, which also records the template's local pose. That pose undoes whatever the last user
 * did to a reused instance's transform.
 */
#include "game/core/PoolM.h"

#include "engine/core/Template.h"
#include "engine/core/Transform.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<PoolM>("PoolM");
} // namespace

PoolM::List& PoolM::GetPooledList(const TemplateRef& src) {
    // An unknown path gets an empty list. The reference stays valid when other paths are added,
    // since map entries do not move.
    return _dic[src.path];
}

void PoolM::AddPool(const TemplateRef& src, GameObject* ins) {
    if (ins) GetPooledList(src).push_back(ins);
}

GameObject* PoolM::GetPooled(const TemplateRef& src) {
    List& list = GetPooledList(src);
    // Must come before the search, which uses each reference without a null check.
    std::erase_if(list, [](const Ref<GameObject>& r) { return r.Get() == nullptr; });
    for (const Ref<GameObject>& r : list)
        if (!r->ActiveSelf()) return r.Get();
    return nullptr;
}

GameObject* PoolM::Create(const TemplateRef& src, GameObject* parent) {
    GameObject* ins = Templates::Instantiate(src, parent);
    if (!ins) return nullptr;
    // Taken before the instance is returned, so a caller's move cannot leak into the stored pose.
    if (!_poses.contains(src.path)) {
        const Transform* t = ins->transform();
        _poses[src.path] = {t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    }
    AddPool(src, ins);
    return ins;
}

GameObject* PoolM::GetInstanceGO(const TemplateRef& src, Transform* parent) {
    GameObject* parentGo = parent ? parent->gameObject() : nullptr;
    GameObject* ins = GetPooled(src);
    if (!ins) return Create(src, parentGo);
    const Pose& pose = _poses[src.path];
    // The local pose is set under the new parent, and activation comes last, so the object wakes
    // in its final place.
    ins->SetParent(parentGo, false);
    Transform* t = ins->transform();
    t->SetLocalPosition(pose.pos);
    t->SetLocalRotation(pose.rot);
    t->SetLocalScale(pose.scale);
    ins->SetActive(true);
    return ins;
}

GameObject* PoolM::GetInstanceGO(const TemplateRef& src, glm::vec3 pos, glm::quat rot) {
    GameObject* ins = GetPooled(src);
    if (ins) {
        Transform* t = ins->transform();
        t->SetPosition(pos);
        t->SetRotation(rot);
        t->SetLocalScale(_poses[src.path].scale);
        ins->SetActive(true);
        return ins;
    }
    GameObject* top = gameObject();
    while (top->Parent()) top = top->Parent();
    ins = Create(src, top);
    if (!ins) return nullptr;
    ins->transform()->SetPosition(pos);
    ins->transform()->SetRotation(rot);
    return ins;
}

void PoolM::releaseSton() {
    for (auto& [path, list] : _dic)
        for (const Ref<GameObject>& r : list)
            if (GameObject* g = r.Get()) World::Destroy(g);
    _dic.clear();
    _poses.clear();
}
