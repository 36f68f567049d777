/*
 * Simulates particles on the CPU and draws them as quads that face the camera. Each Update runs
 * Simulate, which ages and moves the live particles and then emits new ones from bursts and a
 * steady rate; DrawFor turns the survivors into vertices for the camera it is given. Live
 * particles fill the first _count slots of _particles, and emission, removal and drawing all rely
 * on that. Reserve sizes the particle and vertex arrays together and has to run before anything is
 * emitted. Play and Stop control emission only, while OnDisable also drops what is alive.
 */
#include "engine/gfx/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <epoxy/gl.h>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<ParticleSystem>("ParticleSystem");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<ParticleShape>({{"Sphere", ParticleShape::Sphere}, {"Circle", ParticleShape::Circle}}) &&
    RegisterEnum<ParticleSpace>({{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}}) &&
    RegisterEnum<ParticleBlend>({{"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive}});

constexpr float GRAVITY = 9.81f;     // m/s^2
constexpr int MAX_CAPACITY = 100000; // a designer value beyond this is taken as this
// Bounds the emission loop in Simulate: with the shortest cycle, 0.001 s, it covers about one
// second of a step, and the rest of that step emits nothing.
constexpr int MAX_CYCLES_PER_STEP = 1000;

// Linear between keys sorted by time; before the first and after the last key, their values.
template <class Key, class V, class Get>
V Evaluate(const std::vector<Key>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        // The first key at or after t ends the segment. Keys at 0 and 1 with values 1 and 3 give
        // 1.5 at t = 0.25. Two keys with the same time make a jump: at that time the earlier one's
        // value holds, just past it the later one's.
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            float f = span > 0.0f ? (t - a.time) / span : 1.0f;
            return get(a) * (1.0f - f) + get(b) * f;
        }
    }
    return get(keys.back());
}

glm::vec3 RandomInsideSphere() {
    // Rejection keeps the points uniform in the ball; the loop ends with probability 1 (52% a try).
    for (;;) {
        glm::vec3 p(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 RandomInsideDisc() {
    for (;;) {
        glm::vec3 p(Random::Range(-1.0f, 1.0f), 0.0f, Random::Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

// Normalising a point drawn evenly from the ball or disc gives all directions the same chance; one
// from the enclosing cube or square would favour the corners. Points near the centre are drawn
// again, as their length is too small to divide by.
glm::vec3 RandomDirection(ParticleShape shape) {
    for (;;) {
        glm::vec3 p = shape == ParticleShape::Circle ? RandomInsideDisc() : RandomInsideSphere();
        float len = glm::length(p);
        if (len > 1e-3f) return p / len;
    }
}
} // namespace

float ParticleRange::Pick() const {
    return min == max ? min : Random::Range(std::min(min, max), std::max(min, max));
}

Color ParticleColorRange::Pick() const {
    if (min == max) return min;
    // One factor blends all channels, so the pick lies on the straight line between the two
    // colours: red to blue gives purples but no green.
    float f = Random::Value();
    return min * (1.0f - f) + max * f;
}

void ParticleRange::Reflect(TypeBuilder<ParticleRange>& b) {
    b.Field("min", &ParticleRange::min);
    b.Field("max", &ParticleRange::max);
}

void ParticleColorRange::Reflect(TypeBuilder<ParticleColorRange>& b) {
    b.Field("min", &ParticleColorRange::min);
    b.Field("max", &ParticleColorRange::max);
}

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& b) {
    b.Field("time", &ParticleBurst::time);
    b.Field("count", &ParticleBurst::count);
}

void ParticleSizeKey::Reflect(TypeBuilder<ParticleSizeKey>& b) {
    b.Field("time", &ParticleSizeKey::time);
    b.Field("size", &ParticleSizeKey::size);
}

void ParticleColorKey::Reflect(TypeBuilder<ParticleColorKey>& b) {
    b.Field("time", &ParticleColorKey::time);
    b.Field("color", &ParticleColorKey::color);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration);
    b.Field("looping", &ParticleSystem::looping);
    b.Field("playOnAwake", &ParticleSystem::playOnAwake);
    b.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    b.Field("rateOverTime", &ParticleSystem::rateOverTime);
    b.Field("bursts", &ParticleSystem::bursts);
    b.Field("startLifetime", &ParticleSystem::startLifetime);
    b.Field("startSpeed", &ParticleSystem::startSpeed);
    b.Field("startSize", &ParticleSystem::startSize);
    b.Field("startColor", &ParticleSystem::startColor);
    b.Field("shape", &ParticleSystem::shape);
    b.Field("shapeRadius", &ParticleSystem::shapeRadius);
    b.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    b.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    b.Field("gravityModifier", &ParticleSystem::gravityModifier);
    b.Field("simulationSpace", &ParticleSystem::simulationSpace);
    b.Field("maxParticles", &ParticleSystem::maxParticles);
    b.Field("blend", &ParticleSystem::blend);
    b.Field("material", &ParticleSystem::material);
}

ParticleSystem::~ParticleSystem() {
    Camera::RemoveDrawable(this);
}

// ---- simulation -------------------------------------------------------------------------------------------

void ParticleSystem::Reserve() {
    int cap = std::clamp(maxParticles, 0, MAX_CAPACITY);
    if (cap == _capacity) return;
    _capacity = cap;
    _particles.resize(static_cast<size_t>(cap));
    _vertices.resize(static_cast<size_t>(cap) * 4);
    _count = std::min(_count, cap);
}

void ParticleSystem::Play() {
    // A second call while emitting changes nothing, so the cycle does not restart. Particles still
    // alive from an earlier run are kept.
    if (_emitting) return;
    Reserve();
    _emitting = true;
    _time = 0.0f;
    _emitAcc = 0.0f;
}

void ParticleSystem::Stop() {
    _emitting = false;
}

void ParticleSystem::Clear() {
    _count = 0;
}

// An index names a particle only until the next step, because Simulate fills the slot of a dead
// one with the last.
const ParticleSystem::Particle& ParticleSystem::GetParticle(int i) const {
    assert(i >= 0 && i < _count && "GetParticle reads live particles only (0 .. ParticleCount() - 1)");
    return _particles[static_cast<size_t>(i)];
}

float ParticleSystem::SizeFactor(float t) const {
    return Evaluate(sizeOverLifetime, t, 1.0f, [](const ParticleSizeKey& k) { return k.size; });
}

Color ParticleSystem::ColorFactor(float t) const {
    return Evaluate(colorOverLifetime, t, Color::White(), [](const ParticleColorKey& k) { return k.color; });
}

// Fills the slot just past the live ones with a particle born `age` seconds ago. When the system
// is full it does nothing, and the particle is lost rather than queued.
void ParticleSystem::EmitOne(float age) {
    if (_count >= _capacity) return;
    Particle& p = _particles[static_cast<size_t>(_count)];
    p.lifetime = startLifetime.Pick();
    // Returning before the count goes up leaves the slot free. A lifetime of zero ends here even
    // at age 0.
    if (age >= p.lifetime) return; // born and gone within this step
    ++_count;
    glm::vec3 dir = RandomDirection(shape);
    glm::vec3 offset = (shape == ParticleShape::Circle ? RandomInsideDisc() : RandomInsideSphere()) *
                       std::max(shapeRadius, 0.0f);
    float speed = startSpeed.Pick();
    // A world particle takes the object's transform only here, at birth, and stays behind when the
    // object moves; a local one is transformed at each draw and follows it.
    if (simulationSpace == ParticleSpace::World) {
        const Transform* t = transform();
        p.position = t->TransformPoint(offset);
        p.velocity = t->TransformDirection(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    p.position += p.velocity * age;
    p.age = age;
    p.size = startSize.Pick();
    p.color = startColor.Pick();
}

void ParticleSystem::Emit(int n, float age) {
    for (int i = 0; i < n && _count < _capacity; ++i) EmitOne(age);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    Reserve();

    // Age, move and drop the live particles; a dead one is replaced by the last.
    glm::vec3 gravity(0.0f, -GRAVITY * gravityModifier, 0.0f);
    // Local particles keep their velocity in the object's axes, so world down is turned into them;
    // otherwise a tilted object would make its particles fall sideways.
    if (simulationSpace == ParticleSpace::Local && gravityModifier != 0.0f)
        gravity = transform()->InverseTransformDirection(gravity);
    for (int i = 0; i < _count;) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The particle moved in here has not been aged yet, so i stays put and the loop
            // handles it next.
            p = _particles[static_cast<size_t>(--_count)];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    if (!_emitting) return;
    // Emission in cycles of `duration`; a step that crosses the end of a cycle finishes it first. A burst
    // fires once its time is reached (time 0 at the start of each cycle). New particles are aged by the
    // part of the step after their birth, so counts do not depend on the step size.
    float cycle = std::max(duration, 1e-3f);
    float rate = std::max(rateOverTime, 0.0f);
    float left = dt;
    for (int guard = 0; left > 0.0f && _emitting && guard < MAX_CYCLES_PER_STEP; ++guard) {
        // Cuts the step at the cycle's end: with a cycle of 1, _time 0.9 and dt 0.25, the first
        // pass covers 0.1 s and leaves 0.15 s for the next cycle.
        float step = std::min(left, cycle - _time);
        float from = _time, to = _time + step, after = left - step; // after: seconds of dt past this chunk
        // The window excludes `from` and includes `to`, so a burst on the edge between two chunks
        // fires once; time 0 needs its own case because no chunk starts before it. In a chunk from
        // 0.2 to 0.5 with nothing left after it, a burst at 0.3 is born with age 0.2.
        for (const ParticleBurst& b : bursts)
            if (b.time <= to && (b.time > from || (from == 0.0f && b.time == 0.0f)))
                Emit(b.count, to - std::max(b.time, from) + after);
        // _emitAcc carries the fraction of a particle still owed, below 1. At rate 10 with 0.5
        // carried, a 0.2 s chunk gives 2.5: two births, at 0.05 s and 0.15 s, and 0.5 carried on.
        float acc = _emitAcc + rate * step;
        int n = static_cast<int>(std::floor(acc));
        for (int j = 1; j <= n; ++j) {
            // A rate of 0 adds nothing to the fraction, so n is 0 and this division is not
            // reached.
            float born = (static_cast<float>(j) - _emitAcc) / rate; // seconds into this chunk
            EmitOne(std::max(step - born, 0.0f) + after);
        }
        _emitAcc = acc - static_cast<float>(n);
        _time = to;
        left = after;
        if (_time >= cycle) {
            if (looping) {
                _time = 0.0f;
            } else {
                _emitting = false;
                _time = cycle;
            }
        }
    }
}

// ---- lifecycle --------------------------------------------------------------------------------------------

void ParticleSystem::OnCreate() {
    Reserve();
}

void ParticleSystem::OnEnable() {
    Camera::AddDrawable(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Camera::RemoveDrawable(this);
    Stop();
    Clear();
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

// ---- drawing ----------------------------------------------------------------------------------------------

const std::shared_ptr<Material>& ParticleSystem::GetMaterial() {
    if (!_materialFromCode && _materialPath != material.path) {
        // Read once per path: a file that fails is reported once, not every frame.
        _materialPath = material.path;
        _material = _materialPath.empty() ? nullptr : Material::Load(_materialPath);
    }
    // Only an empty path gets the stock material; a named file that yields none leaves the result
    // null, and DrawFor draws nothing. The flag keeps a failed attempt from being repeated each
    // frame.
    if (!_materialFromCode && !_material && _materialPath.empty() && !_triedDefault) {
        // No material named: the stock particle shader, in the transparent queue.
        _triedDefault = true;
        _material = Material::FromJson(R"({"shader": "shaders/effects/Particle.shader", "queue": 3000})",
                                       "default particle material");
    }
    return _material;
}

void ParticleSystem::SetMaterial(std::shared_ptr<Material> m) {
    _materialFromCode = m != nullptr;
    _material = std::move(m);
    // Lets GetMaterial make the stock material again after null is set.
    _triedDefault = false;
    if (!_materialFromCode) _materialPath.clear();
}

int ParticleSystem::DrawLayer() const {
    return gameObject()->Layer();
}

void ParticleSystem::DrawFor(const Camera& camera) {
    if (_count == 0) return;
    const Material* mat = GetMaterial().get();
    if (!mat || !mat->GetShader()) return;
    int pass = mat->FindPass(blend == ParticleBlend::Additive ? "Additive" : "Alpha");
    if (pass < 0) pass = 0;

    if (_gpuCapacity != _capacity || !_vao) {
        // Index buffer and vertex storage for the whole capacity, made once per capacity.
        std::vector<uint32_t> indices(static_cast<size_t>(_capacity) * 6);
        constexpr uint32_t QUAD[6] = {0, 1, 2, 0, 2, 3}; // two triangles per quad
        // Quad 1 uses vertices 4 to 7, so i = 6 to 11 gives 4, 5, 6, 4, 6, 7. The pattern depends
        // on the capacity alone, so later draws send only vertices.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint32_t>(i / 6 * 4) + QUAD[i % 6];
        GLuint id = 0;
        if (!_vao) {
            glGenVertexArrays(1, &id);
            _vao.Reset(id);
            glGenBuffers(1, &id);
            _vbo.Reset(id);
            glGenBuffers(1, &id);
            _ibo.Reset(id);
        }
        glBindVertexArray(_vao.Get());
        glBindBuffer(GL_ARRAY_BUFFER, _vbo.Get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        auto attrib = [](GLuint index, GLint n, size_t offset) {
            glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offset));
            glEnableVertexAttribArray(index);
        };
        attrib(Shader::ATTRIB_POSITION, 3, offsetof(Vertex, position));
        attrib(Shader::ATTRIB_UV, 2, offsetof(Vertex, uv));
        attrib(Shader::ATTRIB_COLOR, 4, offsetof(Vertex, color));
        glDisableVertexAttribArray(Shader::ATTRIB_NORMAL);
        // The vertex array object records this binding, so it has to be made while that object is
        // bound; the draw then needs to bind only the object to get its indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo.Get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        _gpuCapacity = _capacity;
    }

    // Quads in world space facing the camera: its right and up span each one.
    const Transform* camTra = camera.transform();
    glm::vec3 right = camTra->Right(), up = camTra->Up();
    const Transform* t = transform();
    bool local = simulationSpace == ParticleSpace::Local;
    const glm::mat4& toWorld = t->LocalToWorldMatrix();
    for (int i = 0; i < _count; ++i) {
        const Particle& p = _particles[static_cast<size_t>(i)];
        float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
        float half = 0.5f * p.size * SizeFactor(life);
        glm::vec4 col = (p.color * ColorFactor(life)).ToVec4();
        glm::vec3 c = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        glm::vec3 r = right * half, u = up * half;
        Vertex* v = &_vertices[static_cast<size_t>(i) * 4];
        // Corners run bottom left, top left, top right, bottom right as the camera sees them,
        // which makes both triangles clockwise.
        v[0] = {c - r - u, {0.0f, 0.0f}, col};
        v[1] = {c - r + u, {0.0f, 1.0f}, col};
        v[2] = {c + r + u, {1.0f, 1.0f}, col};
        v[3] = {c + r - u, {1.0f, 0.0f}, col};
    }

    if (!mat->SetPass(pass)) return;
    glBindVertexArray(_vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, _vbo.Get());
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(static_cast<size_t>(_count) * 4 * sizeof(Vertex)),
                    _vertices.data());
    // The normal array is off, so the shader reads this constant. It belongs to the context, not
    // to the vertex array object, and is therefore set before each draw.
    glVertexAttrib3f(Shader::ATTRIB_NORMAL, 0.0f, 0.0f, -1.0f);
    glDrawElements(GL_TRIANGLES, _count * 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

} // namespace engine
