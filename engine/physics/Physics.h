#pragma once
// The physics world: one Bullet world stepped once per fixed step, holding a body for every scene object
// that has an enabled collider or Rigidbody.
// Layering: engine/physics includes engine/core, engine/math and engine/time; Bullet only in its sources
// (no Bullet type in a public header); never game/.
//
// Sync rule, each Step(dt):
//   before  bodies whose components changed are rebuilt; kinematic bodies take their object's pose (or the
//           pose of MovePosition/MoveRotation) through their motion state, so Bullet derives their velocity
//           and they drag what rests on them; any other body whose object was moved by game code since the
//           last step is teleported there (a moved static collider does not push anything: it is re-posed);
//   after   dynamic bodies write their pose to their object's transform (world position and rotation).
//
// Bodies: a collider without a Rigidbody on its object is static; colliders belong to the body of their
// own object (a child's collider is a body of its own). Several colliders, or one with a non-zero center,
// make a compound body whose centre of mass is the object's origin; Bullet sweeps only single convex
// shapes, so continuous collision needs one collider at the origin (as the ball has). The ground plate
// under the ball is a static BoxCollider that game code re-poses every step (not a kinematic body): it
// has no velocity of its own to give the ball, only a new plane.
//
// Friction: Bullet multiplies the frictions (and restitutions) of the two bodies of a contact. Dynamic
// bodies take the shared material's dynamicFriction and bounciness, static and kinematic bodies 1, so a
// ball on the ground or on a moving box meets exactly the material's values; two dynamic bodies meet the
// square of them.

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct PhysicsBody;
}

// The one material every body uses. The level sets its friction at run time; the next Step gives it to
// every body.
struct PhysicsMaterial {
    float dynamicFriction = 0.6f; // >= 0; the Coulomb friction coefficient Bullet uses
    float staticFriction = 0.6f;  // >= 0; kept for designers, Bullet has a single coefficient
    float bounciness = 0.0f;      // 0..1; the ball never bounces at 0

    static PhysicsMaterial& Shared();
};

class Physics {
public:
    // Metres per second squared; (0, -9.81, 0) until set.
    static glm::vec3 Gravity();
    static void SetGravity(glm::vec3 g);

    // Advances the world by dt seconds (one fixed step; dt <= 0 does nothing). The frame loop calls it in
    // the physics phase, after the fixed updates of the same step:
    //   Frame::AddHook(FramePhase::Physics, [] { Physics::Step(Time::FixedDeltaTime()); });
    static void Step(float dt);

    // Scene objects that have a body now (static ones included).
    static int BodyCount();

    // Problems with designer values met while building bodies ("'Ball' (SphereCollider): radius -1 ..."),
    // oldest first; each is also printed to stderr once.
    static const std::vector<std::string>& Errors();

    // Drops every body and the world, and puts gravity and the shared material back to their defaults
    // (tests). Components still enabled are forgotten; they join again when next enabled.
    static void Reset();

    // Bullet's length constants are tuned for objects of about a metre; ours go down to a 0.02 m ball.
    // Collision margin of boxes, metres (Bullet's 0.04 would round a thin plate away), capped at a fifth of
    // the smallest half extent.
    static constexpr float BOX_MARGIN = 0.001f;
    // A dynamic body sweeps for continuous collision once a step would move it more than this fraction of
    // its smallest extent (radius or half extent): 0.6 m/s for the ball at 60 steps a second. Slower
    // approaches are caught by speculative contacts, which every pair keeps within 0.02 m.
    static constexpr float CCD_MOTION_FRACTION = 0.5f;
    // The sweep uses a sphere this much of that extent: a ball resting on a surface rolls along it without
    // its sweep touching the surface. A fast landing sinks in by the rest (2 mm) for one step.
    static constexpr float CCD_SWEPT_FRACTION = 0.9f;
    // A sweep ignores surfaces it approaches by less than this per step (metres; Bullet's 0.04 is twice the
    // ball), so that rolling along the ground does not stop the ball.
    static constexpr float CCD_ALLOWED_PENETRATION = 0.001f;
    // Penetrations deeper than this (metres; Bullet's 0.04) are pushed out without adding velocity (split
    // impulse), so that a landing ball does not pop back up.
    static constexpr float SPLIT_IMPULSE_DEPTH = 0.001f;
    // Smallest mass (kg) and radius or half extent (metres) accepted from designer data; smaller or
    // invalid values are raised to these and reported.
    static constexpr float MIN_MASS = 1e-6f;
    static constexpr float MIN_SIZE = 1e-4f;

private:
    friend class Collider;
    friend class Rigidbody;
    // Called from the components' OnEnable and OnDisable.
    static void Join(Collider& c);
    static void Leave(Collider& c);
    static void Join(Rigidbody& rb);
    static void Leave(Rigidbody& rb);
    // Rebuilds the body if its components changed and applies the Rigidbody's fields.
    static void Refresh(detail::PhysicsBody& b);
};

} // namespace engine
