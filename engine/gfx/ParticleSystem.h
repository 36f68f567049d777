#pragma once
// Particle systems: camera-facing quads emitted from a sphere or a circle, simulated on the CPU in Update
// with the frame's scaled time (or unscaled time when asked), and drawn by every camera whose culling mask
// has the object's layer (through Camera's drawable registry, after the mesh renderers).
//
// Disabling stops and clears the system. Arrays are sized to maxParticles when the system is created (and
// again only if maxParticles changes), so a running system allocates nothing per frame. Particles are not
// sorted by depth.
//
// The material's shader draws the quads with its pass "Alpha" or "Additive" (blend), else its first pass;
// vertex colour (start colour times colour over lifetime) and uv (0..1 over the quad) feed it, as in
// content/shaders/effects/Particle.shader.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlHandle.h"
#include "engine/math/Color.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;

enum class ParticleShape { Sphere = 0, Circle = 1 }; // Circle: in the object's local xz plane
enum class ParticleSpace { Local = 0, World = 1 };   // where live particles stay when the object moves
enum class ParticleBlend { Alpha = 0, Additive = 1 };

// A value picked uniformly in min..max for each new particle.
struct ParticleRange {
    float min = 1.0f;
    float max = 1.0f;
    float Pick() const;
    static void Reflect(TypeBuilder<ParticleRange>& b);
};

struct ParticleColorRange {
    Color min = Color::White();
    Color max = Color::White();
    Color Pick() const;
    static void Reflect(TypeBuilder<ParticleColorRange>& b);
};

// count particles at time seconds into each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
    static void Reflect(TypeBuilder<ParticleBurst>& b);
};

// A key of a curve over a particle's life: time 0 (born) .. 1 (dies); values between keys are linear.
struct ParticleSizeKey {
    float time = 0.0f;
    float size = 1.0f; // factor on the start size
    static void Reflect(TypeBuilder<ParticleSizeKey>& b);
};

struct ParticleColorKey {
    float time = 0.0f;
    Color color = Color::White(); // factor on the start colour (alpha fades)
    static void Reflect(TypeBuilder<ParticleColorKey>& b);
};

class ParticleSystem final : public Component, public CameraDrawable {
public:
    struct Particle {
        glm::vec3 position{0.0f}; // in the simulation space
        glm::vec3 velocity{0.0f}; // metres per second, same space
        float age = 0.0f;         // seconds
        float lifetime = 1.0f;    // seconds
        float size = 1.0f;        // start size, metres
        Color color = Color::White();
    };

    float duration = 5.0f; // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;      // starts emitting each time it is enabled (a reused effect plays again)
    bool useUnscaledTime = false; // Update steps with unscaled frame time
    float rateOverTime = 10.0f;   // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleRange startLifetime{5.0f, 5.0f}; // seconds
    ParticleRange startSpeed{5.0f, 5.0f};    // metres per second, outward from the centre
    ParticleRange startSize{1.0f, 1.0f};     // quad edge, metres
    ParticleColorRange startColor;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 1.0f;                      // metres; particles start inside the sphere or on the disc
    std::vector<ParticleSizeKey> sizeOverLifetime; // empty: 1 throughout
    std::vector<ParticleColorKey> colorOverLifetime; // empty: white throughout
    float gravityModifier = 0.0f;                    // times 9.81 m/s^2 along world -y
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000; // live particles at most; emission beyond is dropped
    ParticleBlend blend = ParticleBlend::Alpha;
    // A .mat file. Empty: the one given to SetMaterial, else content/shaders/effects/Particle.shader.
    AssetRef material;

    ~ParticleSystem() override;

    // Starts a new emission cycle (nothing when already emitting).
    void Play();
    // Stops emitting; live particles run out their lifetimes.
    void Stop();
    // Removes every live particle (emission goes on if it was on).
    void Clear();
    bool IsEmitting() const { return _emitting; }
    // Emitting, or any particle still alive.
    bool IsAlive() const { return _emitting || _count > 0; }
    // Advances the system by dt seconds: ages and moves particles, removes dead ones, emits new ones.
    void Simulate(float dt);

    int ParticleCount() const { return _count; }
    const Particle& GetParticle(int i) const;
    // Size and colour factors of the curves at t (0..1 of a life).
    float SizeFactor(float t) const;
    Color ColorFactor(float t) const;

    const std::shared_ptr<Material>& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> m);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    int DrawLayer() const override;
    void DrawFor(const Camera& camera) override;

    static void Reflect(TypeBuilder<ParticleSystem>& b);

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };

    void Reserve();
    // age: seconds the particle has already lived by the end of this step.
    void EmitOne(float age);
    void Emit(int n, float age);

    std::vector<Particle> _particles; // first _count are alive
    int _count = 0;
    int _capacity = -1;
    bool _emitting = false;
    float _time = 0.0f;    // seconds into the current cycle
    float _emitAcc = 0.0f; // fraction of a particle owed by the rate

    std::vector<Vertex> _vertices; // four per particle, rebuilt for each camera
    gl::VertexArray _vao;
    gl::Buffer _vbo, _ibo;
    int _gpuCapacity = 0;

    std::shared_ptr<Material> _material;
    std::string _materialPath;
    bool _materialFromCode = false;
    bool _triedDefault = false; // the stock material is made (or fails) once
};

} // namespace engine
