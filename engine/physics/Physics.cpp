#include "engine/physics/Physics.h"

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {

using detail::BodyKind;
using detail::Num;
using detail::PhysicsBody;
using detail::ToBt;
using detail::ToGlm;

namespace {

constexpr glm::vec3 DEFAULT_GRAVITY{0.0f, -9.81f, 0.0f};

struct State {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    // Bullet's default for sphere against box is its general convex test, which sinks a ball into a thin
    // box by the box's inner half thickness; the dedicated sphere-box test is exact.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<PhysicsBody>> bodies; // in the order their objects joined
    std::vector<std::string> errors;
    glm::vec3 gravity = DEFAULT_GRAVITY;
    // The material values the bodies were last given (-1: none yet).
    float appliedFriction = -1.0f;
    float appliedBounciness = -1.0f;

    State() {
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        // One contact distance for every pair (Bullet's 0.02 m) rather than one scaled by the shapes' size:
        // a 0.02 m ball then keeps speculative contacts up to its radius away, and lands without sinking
        // in at the speeds continuous collision leaves to discrete contacts.
        dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() &
                                      ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
        world.setGravity(ToBt(gravity));
        // Static bodies' bounds are updated when they are re-posed, not every step.
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_allowedCcdPenetration = Physics::CCD_ALLOWED_PENETRATION;
        btContactSolverInfo& solverInfo = world.getSolverInfo();
        solverInfo.m_splitImpulse = 1;
        solverInfo.m_splitImpulsePenetrationThreshold = -Physics::SPLIT_IMPULSE_DEPTH;
    }
    ~State() {
        // The world's destructor would touch bodies still in it.
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->bt.get());
    }
};

State& S() {
    static State s;
    return s;
}

// Prints a problem with designer data once and keeps it for Errors().
void Report(std::string_view who, const std::string& message) {
    std::string full = std::string(who) + ": " + message;
    auto& errors = S().errors;
    if (std::find(errors.begin(), errors.end(), full) != errors.end()) return;
    std::fprintf(stderr, "error: physics: %s\n", full.c_str());
    errors.push_back(std::move(full));
}

void Report(const GameObject* go, std::string_view type, const std::string& message) {
    Report("'" + go->name + "' (" + std::string(type) + ")", message);
}

BodyKind KindOf(const PhysicsBody& b) {
    if (!b.rigidbody) return BodyKind::Static;
    return b.rigidbody->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
}

glm::vec3 WorldScale(const PhysicsBody& b) {
    return glm::abs(b.go->transform()->LossyScale());
}

// Bit for bit, so that a bad (NaN) value rebuilds once rather than every step.
bool Same(glm::vec3 a, glm::vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool ShapeChanged(const PhysicsBody& b) {
    if (!Same(WorldScale(b), b.builtScale)) return true;
    for (const detail::BodyPart& part : b.colliders)
        if (!Same(part.collider->center, part.center) || !Same(part.collider->Dims(), part.dims)) return true;
    return false;
}

void RemoveFromWorld(PhysicsBody& b) {
    if (!b.inWorld) return;
    S().world.removeRigidBody(b.bt.get());
    b.inWorld = false;
}

PhysicsBody& BodyOf(GameObject* go) {
    State& s = S();
    for (auto& b : s.bodies)
        if (b->go == go && b->owner == go->Handle()) return *b;
    auto b = std::make_unique<PhysicsBody>();
    b->go = go;
    b->owner = go->Handle();
    s.bodies.push_back(std::move(b));
    return *s.bodies.back();
}

void DropIfEmpty(PhysicsBody& b) {
    if (!b.colliders.empty() || b.rigidbody) return;
    RemoveFromWorld(b);
    auto& bodies = S().bodies;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == &b; });
    if (it != bodies.end()) bodies.erase(it);
}

void ApplyFriction(PhysicsBody& b) {
    const PhysicsMaterial& m = PhysicsMaterial::Shared();
    bool dynamic = b.kind == BodyKind::Dynamic;
    // Written so that NaN falls to 0.
    float friction = m.dynamicFriction >= 0.0f ? m.dynamicFriction : 0.0f;
    float bounciness = m.bounciness >= 0.0f ? std::min(m.bounciness, 1.0f) : 0.0f;
    b.bt->setFriction(dynamic ? friction : 1.0f);
    b.bt->setRestitution(dynamic ? bounciness : 1.0f);
}

// Applies a dynamic body's mass, gravity and frozen axes.
void ApplyFields(PhysicsBody& b) {
    Rigidbody& rb = *b.rigidbody;
    float mass = rb.mass;
    if (!(mass >= Physics::MIN_MASS) || !std::isfinite(mass)) {
        Report(b.go, "Rigidbody",
               "mass " + Num(mass) + " is not a positive number; using " + Num(Physics::MIN_MASS));
        mass = Physics::MIN_MASS;
    }
    if (mass != b.appliedMass) {
        btVector3 inertia(0, 0, 0);
        if (b.shape != &b.empty) b.shape->calculateLocalInertia(mass, inertia);
        b.bt->setMassProps(mass, inertia);
        b.bt->updateInertiaTensor();
        b.appliedMass = mass;
    }
    // setGravity scales by the mass, so it comes after setMassProps.
    int flags = b.bt->getFlags();
    if (rb.useGravity) {
        b.bt->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        b.bt->setGravity(ToBt(S().gravity));
    } else {
        b.bt->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        b.bt->setGravity(btVector3(0, 0, 0));
    }
    using C = RigidbodyConstraints;
    auto axis = [&](C bit) { return HasAny(rb.constraints, bit) ? 0.0f : 1.0f; };
    b.bt->setLinearFactor(
        btVector3(axis(C::FreezePositionX), axis(C::FreezePositionY), axis(C::FreezePositionZ)));
    b.bt->setAngularFactor(
        btVector3(axis(C::FreezeRotationX), axis(C::FreezeRotationY), axis(C::FreezeRotationZ)));
}

// Re-creates the body's shape and kind from its components and puts it back into the world at its object's
// pose. A dynamic body keeps its velocities; a static or kinematic one starts at rest.
void Rebuild(PhysicsBody& b) {
    State& s = S();
    RemoveFromWorld(b);
    const glm::vec3 scale = WorldScale(b);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    float extent = std::numeric_limits<float>::infinity();
    for (detail::BodyPart& part : b.colliders) {
        const Collider& c = *part.collider;
        std::vector<std::string> errors;
        float e = 0.0f;
        shapes.push_back(c.MakeShape(scale, e, errors));
        for (const std::string& m : errors) Report(b.go, c.TypeName(), m);
        extent = std::min(extent, e);
        part.center = c.center;
        part.dims = c.Dims();
    }
    btCollisionShape* shape = nullptr;
    if (shapes.empty()) {
        shape = &b.empty;
        extent = 0.0f;
    } else if (shapes.size() == 1 && b.colliders[0].center == glm::vec3(0.0f)) {
        shape = shapes[0].get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(shapes.size()));
        for (size_t i = 0; i < b.colliders.size(); ++i) {
            glm::vec3 center = b.colliders[i].center;
            if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
                Report(b.go, b.colliders[i].collider->TypeName(),
                       "center is not a finite point; using (0, 0, 0)");
                center = glm::vec3(0.0f);
            }
            btTransform local(btQuaternion::getIdentity(), ToBt(center * scale));
            compound->addChildShape(local, shapes[i].get());
        }
        shape = compound.get();
        shapes.push_back(std::move(compound));
    }

    if (!b.bt) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, &b.motion, shape);
        b.bt = std::make_unique<btRigidBody>(info);
    } else {
        b.bt->setCollisionShape(shape);
    }
    b.shapes.swap(shapes); // the old shapes go when `shapes` does, after bt has let go of them
    b.shape = shape;
    b.builtScale = scale;
    b.kind = KindOf(b);

    btRigidBody& bt = *b.bt;
    int flags = bt.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    bt.setCollisionFlags(flags);
    if (b.kind == BodyKind::Dynamic) {
        b.appliedMass = -1.0f;
        ApplyFields(b);
        bool ccd = extent > 0.0f;
        bt.setCcdMotionThreshold(ccd ? Physics::CCD_MOTION_FRACTION * extent : 0.0f);
        bt.setCcdSweptSphereRadius(ccd ? Physics::CCD_SWEPT_FRACTION * extent : 0.0f);
    } else {
        bt.setMassProps(0.0f, btVector3(0, 0, 0));
        bt.updateInertiaTensor();
        b.appliedMass = 0.0f;
        bt.setLinearVelocity(btVector3(0, 0, 0));
        bt.setAngularVelocity(btVector3(0, 0, 0));
        bt.setCcdMotionThreshold(0.0f);
    }
    if (b.kind != BodyKind::Static) bt.forceActivationState(DISABLE_DEACTIVATION);
    ApplyFriction(b);

    Transform* t = b.go->transform();
    b.pos = t->Position();
    b.rot = t->Rotation();
    btTransform pose(ToBt(b.rot), ToBt(b.pos));
    bt.setWorldTransform(pose);
    bt.setInterpolationWorldTransform(pose);
    b.motion.setWorldTransform(pose);

    s.world.addRigidBody(&bt);
    b.inWorld = true;
    b.rebuild = false;
    // The world gives a body its gravity as it is added; a Rigidbody without gravity takes it off again.
    if (b.kind == BodyKind::Dynamic) ApplyFields(b);
}

// A change of the shared material reaches every body before the next step (contacts take the bodies'
// values again as the step finds them).
void SyncMaterial(State& s) {
    const PhysicsMaterial& m = PhysicsMaterial::Shared();
    if (m.dynamicFriction == s.appliedFriction && m.bounciness == s.appliedBounciness) return;
    s.appliedFriction = m.dynamicFriction;
    s.appliedBounciness = m.bounciness;
    if (!(m.dynamicFriction >= 0.0f))
        Report("shared material",
               "dynamicFriction " + Num(m.dynamicFriction) + " is not a number >= 0; using 0");
    if (!(m.bounciness >= 0.0f && m.bounciness <= 1.0f))
        Report("shared material", "bounciness " + Num(m.bounciness) + " is not in 0..1; using the nearest");
    for (auto& b : s.bodies)
        if (b->bt) ApplyFriction(*b);
}

// Bullet's damping keeps (1 - d)^dt of the speed; drag keeps 1 - drag * dt of it per step.
float DampingFor(float drag, float dt) {
    float keep = std::max(0.0f, 1.0f - drag * dt);
    return 1.0f - std::pow(keep, 1.0f / dt);
}

float CheckedDrag(const PhysicsBody& b, float drag, const char* field) {
    if (drag >= 0.0f && std::isfinite(drag)) return drag;
    Report(b.go, "Rigidbody", std::string(field) + " " + Num(drag) + " is not a number >= 0; using 0");
    return 0.0f;
}

// Pushes pending moves, forces and the object's pose into Bullet before a step.
void BeforeStep(PhysicsBody& b, float dt) {
    State& s = S();
    btRigidBody& bt = *b.bt;
    if (b.kind == BodyKind::Dynamic) {
        const Rigidbody& rb = *b.rigidbody;
        bt.setDamping(DampingFor(CheckedDrag(b, rb.drag, "drag"), dt),
                      DampingFor(CheckedDrag(b, rb.angularDrag, "angularDrag"), dt));
        if (b.angularAcceleration != glm::vec3(0.0f)) {
            bt.setAngularVelocity(bt.getAngularVelocity() +
                                  ToBt(b.angularAcceleration * dt) * bt.getAngularFactor());
            b.angularAcceleration = glm::vec3(0.0f);
        }
    }
    Transform* t = b.go->transform();
    if (b.movePosition) t->SetPosition(*b.movePosition);
    if (b.moveRotation) t->SetRotation(*b.moveRotation);
    b.movePosition.reset();
    b.moveRotation.reset();

    const glm::vec3 p = t->Position();
    const glm::quat q = t->Rotation();
    btTransform pose(ToBt(q), ToBt(p));
    if (b.kind == BodyKind::Kinematic) {
        // Bullet reads it at the start of the step and derives the velocity from the last pose.
        b.motion.setWorldTransform(pose);
    } else if (p != b.pos || q != b.rot) {
        bt.setWorldTransform(pose);
        bt.setInterpolationWorldTransform(pose);
        if (b.kind == BodyKind::Static) s.world.updateSingleAabb(&bt);
    }
    b.pos = p;
    b.rot = q;
}

void AfterStep(PhysicsBody& b) {
    if (b.kind != BodyKind::Dynamic) return;
    const btTransform& pose = b.bt->getWorldTransform();
    Transform* t = b.go->transform();
    t->SetPosition(ToGlm(pose.getOrigin()));
    t->SetRotation(ToGlm(pose.getRotation()));
    // Read back, so that rounding through a parent's matrix does not look like a move by game code.
    b.pos = t->Position();
    b.rot = t->Rotation();
}

} // namespace

std::string detail::Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

PhysicsMaterial& PhysicsMaterial::Shared() {
    static PhysicsMaterial s_shared;
    return s_shared;
}

glm::vec3 Physics::Gravity() {
    return S().gravity;
}

void Physics::SetGravity(glm::vec3 g) {
    State& s = S();
    s.gravity = g;
    s.world.setGravity(ToBt(g)); // reaches every body in the world that uses gravity
}

void Physics::Step(float dt) {
    if (!(dt > 0.0f)) return;
    State& s = S();
    // A body whose object was freed without its hooks (never in a running game) is dropped untouched.
    std::erase_if(s.bodies, [&](const std::unique_ptr<PhysicsBody>& b) {
        if (b->owner.Alive()) return false;
        if (b->inWorld) s.world.removeRigidBody(b->bt.get());
        return true;
    });
    SyncMaterial(s);
    for (auto& b : s.bodies) {
        Refresh(*b);
        BeforeStep(*b, dt);
    }
    s.world.stepSimulation(dt, 0); // one step of exactly dt
    for (auto& b : s.bodies) AfterStep(*b);
}

int Physics::BodyCount() {
    return static_cast<int>(S().bodies.size());
}

const std::vector<std::string>& Physics::Errors() {
    return S().errors;
}

void Physics::Reset() {
    State& s = S();
    for (auto& b : s.bodies) {
        if (!b->owner.Alive()) continue;
        for (detail::BodyPart& part : b->colliders) part.collider->_body = nullptr;
        if (b->rigidbody) b->rigidbody->_body = nullptr;
    }
    s.~State();
    new (&s) State();
    PhysicsMaterial::Shared() = PhysicsMaterial{};
}

void Physics::Join(Collider& c) {
    if (!DD_CHECK(!c._body, "a collider joined the physics world twice")) return;
    PhysicsBody& b = BodyOf(c.gameObject());
    b.colliders.push_back({&c, c.center, c.Dims()});
    b.rebuild = true;
    c._body = &b;
}

void Physics::Leave(Collider& c) {
    if (!c._body) return;
    PhysicsBody& b = *c._body;
    c._body = nullptr;
    std::erase_if(b.colliders, [&](const detail::BodyPart& part) { return part.collider == &c; });
    b.rebuild = true;
    DropIfEmpty(b);
}

void Physics::Join(Rigidbody& rb) {
    if (!DD_CHECK(!rb._body, "a Rigidbody joined the physics world twice")) return;
    PhysicsBody& b = BodyOf(rb.gameObject());
    if (!DD_CHECK(!b.rigidbody, "an object has at most one enabled Rigidbody")) return;
    b.rigidbody = &rb;
    b.rebuild = true;
    rb._body = &b;
}

void Physics::Leave(Rigidbody& rb) {
    if (!rb._body) return;
    PhysicsBody& b = *rb._body;
    rb._body = nullptr;
    b.rigidbody = nullptr;
    b.rebuild = true;
    DropIfEmpty(b);
}

void Physics::Refresh(PhysicsBody& b) {
    if (b.rebuild || !b.bt || KindOf(b) != b.kind || ShapeChanged(b))
        Rebuild(b);
    else if (b.kind == BodyKind::Dynamic)
        ApplyFields(b);
}

} // namespace engine
