#pragma once
// Small scene components that make pooled effects and level objects behave: return themselves to the pool
// when their particles are done, follow a target, face the camera, spin, flicker in size, restore their
// transforms when deactivated, and copy one transform value into another.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {
class ParticleSystem;
}

// Deactivates its object once the particle system in itself or its children is no longer alive, and when a
// parent's deactivation disables it, so that the effect goes back to the pool either way.
class AutoDeactiveParticle : public engine::Component {
public:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<AutoDeactiveParticle>&) {}

private:
    engine::Ref<engine::ParticleSystem> _ptcl;
};

// After all updates, moves to the target's world position while a target is set.
class FollowTargetPos : public engine::Component {
public:
    engine::Ref<engine::Transform> Target;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<FollowTargetPos>& b) {
        b.Field("Target", &FollowTargetPos::Target);
    }
};

// Turns every frame to look at the main camera (taken from MainCamM on its first frame).
class Billboard : public engine::Component {
public:
    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<Billboard>&) {}

private:
    engine::Ref<engine::Transform> _camTra;
};

// Spins about a world axis.
class AutoRotate : public engine::Component {
public:
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float speed = 10.0f; // degrees per second of scaled time
    void Update() override;
    static void Reflect(engine::TypeBuilder<AutoRotate>& b) {
        b.Field("axis", &AutoRotate::axis);
        b.Field("speed", &AutoRotate::speed);
    }
};

// Every frame, local scale = the scale it started with + r * Randomize, r uniform in [-1, 1].
class RandamSize : public engine::Component {
public:
    glm::vec3 Randomize{0.0f};
    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<RandamSize>& b) { b.Field("Randomize", &RandamSize::Randomize); }

private:
    glm::vec3 _baseScale{1.0f};
};

// Records the local pose of itself and every descendant (inactive ones too) when created; when disabled,
// kills the tweens of each recorded transform and puts the pose back, so a reused effect starts clean.
class ResetTraOnDeactivate : public engine::Component {
public:
    void OnCreate() override;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<ResetTraOnDeactivate>&) {}

private:
    struct Saved {
        engine::Ref<engine::Transform> tra;
        glm::vec3 pos;
        glm::quat rot;
        glm::vec3 scale;
    };
    std::vector<Saved> _saved;
};

// After all updates, reads one component of Src's local position, Euler angles or scale; when it differs
// from the last value read, writes value * Mul + Add into one component of Dst's, keeping the other two.
// Between changes it writes nothing, so other code may move Dst meanwhile.
class TraConvert : public engine::Component {
public:
    enum class Typ { LPos = 0, LRot = 1, Scale = 2 };
    enum class Axis { X = 0, Y = 1, Z = 2 };

    engine::Ref<engine::Transform> Src;
    Typ SrcTyp = Typ::LPos;
    Axis SrcAxis = Axis::X;
    engine::Ref<engine::Transform> Dst;
    Typ DstTyp = Typ::LPos;
    Axis DstAxis = Axis::X;
    float Mul = 1.0f;
    float Add = 0.0f;

    // Disables itself when either transform is missing.
    void OnEnable() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<TraConvert>& b);

private:
    bool _hasLast = false;
    float _last = 0.0f;
};
