/*
 * Checks particle emission, ageing and motion by stepping systems by hand, then checks what
 * cameras draw of them. The logic tests reset the world, the clock and the random seed around each
 * run, set the public fields of a system and call Simulate, after which they count or inspect the
 * live particles. The drawing tests use the shared graphics fixture: they simulate first, render a
 * camera into a small target and read its pixels back.
 */
#include "engine/gfx/ParticleSystem.h"

#include "GfxTestSupport.h"
#include "engine/core/Random.h"

using namespace engine;
using namespace engine::test;

namespace {

// Particle logic on a plain object: no drawing, time stepped by hand.
struct Particles : ::testing::Test {
    void SetUp() override {
        World::Reset();
        Time::Reset();
        // A fixed seed makes the random lifetimes, sizes and directions repeat from run to run.
        Random::Seed(7);
    }
    void TearDown() override { World::Reset(); }

    // A system that emits only what a test asks for: no rate, long lives, no speed.
    static ParticleSystem* Make(float rate = 0.0f) {
        GameObject* go = GameObject::Create("Ptcl");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->rateOverTime = rate;
        // No test that keeps this value simulates anywhere near 100 seconds, so nothing dies and
        // the live count equals the number emitted so far.
        ps->startLifetime = {100.0f, 100.0f};
        ps->startSpeed = {0.0f, 0.0f};
        return ps;
    }
    // Splits the time into equal steps, so a test can cover the same span coarsely or finely.
    static void Step(ParticleSystem* ps, float seconds, int steps) {
        for (int i = 0; i < steps; ++i) ps->Simulate(seconds / static_cast<float>(steps));
    }
};

} // namespace

TEST_F(Particles, RateEmitsItsCountOverSteppedTimeWhateverTheStep) {
    struct Case {
        float rate, seconds;
        int steps, expected;
    } cases[] = {{10.0f, 1.0f, 10, 10}, {10.0f, 1.0f, 60, 10}, {3.5f, 2.0f, 2, 7}, {30.0f, 0.5f, 1, 15}};
    // At 10 per second, 60 steps bring a sixth of a particle each, so the fraction has to carry
    // over between steps. The last case is the opposite: a single step owes 30 * 0.5 = 15
    // particles at once.
    for (const Case& c : cases) {
        World::Reset();
        ParticleSystem* ps = Make(c.rate);
        // A tiny nudge past the end so that float sums of the steps reach the last whole particle.
        Step(ps, c.seconds + 1e-4f, c.steps);
        // The nudge adds at most 30 * 0.0001 = 0.003 of a particle, too little to produce an extra
        // one.
        EXPECT_EQ(ps->ParticleCount(), c.expected) << c.rate << "/s over " << c.steps << " steps";
    }
}

TEST_F(Particles, BurstsFireOnceAtTheirTimeInEachCycle) {
    ParticleSystem* ps = Make();
    ps->duration = 1.0f;
    // Each entry is a time within the cycle and a count. With the rate at 0, bursts are the sole
    // source of particles here.
    ps->bursts = {{0.0f, 5}, {0.5f, 3}};
    // The first step covers time 0 itself, so a burst at 0 fires in it. Quarter-second steps are
    // exact in binary, which lets the next step land precisely on 0.5.
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 5);
    ps->Simulate(0.25f); // reaches 0.5: the second burst
    EXPECT_EQ(ps->ParticleCount(), 8);
    // Time runs from 0.5 to 0.75. The burst at 0.5 was already spent by the step that reached it
    // and must not fire a second time.
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 8);
    ps->Simulate(0.5f); // wraps into the next cycle: its burst at 0 again
    EXPECT_EQ(ps->ParticleCount(), 13);
    ps->Simulate(3.0f); // one long step: 0.25 .. 1 (3), two whole cycles (8 each), then 0 .. 0.25 (5)
    EXPECT_EQ(ps->ParticleCount(), 13 + 3 + 2 * 8 + 5);
}

TEST_F(Particles, OneShotEmitsItsBurstsOnceThenStopsEmittingAtItsDuration) {
    ParticleSystem* ps = Make(2.0f);
    ps->looping = false;
    ps->duration = 1.0f;
    ps->bursts = {{0.0f, 4}, {1.0f, 6}}; // a burst at the very end still fires
    // Twelve quarter-second steps run two seconds past the duration, so emission that failed to
    // stop would show up as a larger count.
    Step(ps, 3.0f, 12);
    // 4 from the first burst, 2 per second * 1 second = 2 from the rate, and 6 from the burst at
    // the end.
    EXPECT_EQ(ps->ParticleCount(), 4 + 2 + 6);
    EXPECT_FALSE(ps->IsEmitting());
    // Emission is over, but the 12 particles have lives of 100 seconds, and live particles are
    // enough to keep the system alive.
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();
    // The burst at 0 fires again while the rate adds just 0.02 of a particle. The earlier 12 stay,
    // so Play restarts the cycle without clearing.
    ps->Simulate(0.01f);
    EXPECT_EQ(ps->ParticleCount(), 12 + 4) << "Play starts a new cycle";
}

TEST_F(Particles, LifetimeEndsParticles) {
    ParticleSystem* ps = Make();
    ps->startLifetime = {1.0f, 1.0f};
    ps->bursts = {{0.0f, 4}};
    // A cycle much longer than the test keeps the burst from coming round again and hiding the
    // deaths.
    ps->duration = 10.0f;
    ps->Simulate(0.5f);
    // The particles are now about 0.99 seconds old, just short of their life of 1. The next step
    // takes them to 1.01.
    Step(ps, 0.49f, 7);
    EXPECT_EQ(ps->ParticleCount(), 4);
    ps->Simulate(0.02f);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(Particles, AfterStopIsAliveGoesFalseOnlyWhenTheLongestLifetimeHasPassed) {
    ParticleSystem* ps = Make(50.0f);
    ps->startLifetime = {1.0f, 2.0f};
    Step(ps, 1.0f, 60);
    ps->Stop();
    int count = ps->ParticleCount();
    // Lives last at least 1 second, so hardly anything can have died yet and about 50 particles
    // are expected. The loose limit leaves room for rounding.
    EXPECT_GT(count, 40);
    EXPECT_FALSE(ps->IsEmitting());
    ps->Simulate(0.1f);
    EXPECT_LE(ps->ParticleCount(), count) << "no emission after Stop";
    EXPECT_TRUE(ps->IsAlive());
    Step(ps, 1.85f, 37); // 1.95 s after Stop: the longest-lived could still be there
    float longestLeft = 0.0f;
    // A particle born right at Stop with the full 2 seconds has 2 - 1.95 = 0.05 left. If all have
    // died already, the result stays 0 and passes too.
    for (int i = 0; i < ps->ParticleCount(); ++i)
        longestLeft = std::max(longestLeft, ps->GetParticle(i).lifetime - ps->GetParticle(i).age);
    EXPECT_LE(longestLeft, 0.06f);
    // This brings the time since Stop to 2.01 seconds, past the longest possible life.
    ps->Simulate(0.06f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, ClearRemovesLiveParticlesAndEmissionGoesOn) {
    ParticleSystem* ps = Make(10.0f);
    Step(ps, 1.0f + 1e-4f, 10);
    ASSERT_EQ(ps->ParticleCount(), 10);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    // No particles are left, yet the system counts as alive because it is still emitting.
    EXPECT_TRUE(ps->IsAlive());
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 5);
    ps->Stop();
    // Stop leaves the 5 live particles in place. It takes both calls to meet the two conditions
    // for not being alive: no emission and no particles.
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, MaxParticlesCapsTheLiveCount) {
    ParticleSystem* ps = Make();
    ps->maxParticles = 20;
    // The burst asks for more than the limit. The surplus 30 are not emitted, and the step does
    // not fail.
    ps->bursts = {{0.0f, 50}};
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 20);
}

TEST_F(Particles, PlayOnAwakeDecidesWhetherEnablingEmitsAndDisablingClears) {
    GameObject* go = GameObject::Create("Ptcl");
    // The object is made inactive before the component is added, so that playOnAwake can be
    // changed before the component is first enabled.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    go->SetActive(true);
    EXPECT_FALSE(ps->IsAlive());
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 0);

    ParticleSystem* awake = Make(10.0f);
    // Nothing has been simulated yet: with playOnAwake left at its default, enabling alone starts
    // emission.
    EXPECT_TRUE(awake->IsEmitting());
    awake->Simulate(0.5f);
    // Stopping first shows that enabling again overrides an explicit Stop. The 5 particles emitted
    // so far go when the object is disabled.
    awake->Stop();
    awake->gameObject()->SetActive(false);
    EXPECT_FALSE(awake->IsAlive());
    awake->gameObject()->SetActive(true); // a pooled effect reused: it plays again from the start
    EXPECT_TRUE(awake->IsEmitting());
    EXPECT_EQ(awake->ParticleCount(), 0);
}

TEST_F(Particles, StartValuesStayInsideTheirRangesAndShape) {
    for (ParticleShape shape : {ParticleShape::Sphere, ParticleShape::Circle}) {
        World::Reset();
        ParticleSystem* ps = Make();
        ps->shape = shape;
        ps->shapeRadius = 0.5f;
        ps->startSize = {0.2f, 0.4f};
        ps->startSpeed = {1.0f, 2.0f};
        ps->startColor = {Color::Red(), Color::Blue()};
        ps->bursts = {{0.0f, 200}};
        // The limit matches the burst, so all 200 samples exist to be checked.
        ps->maxParticles = 200;
        // The step is just long enough to fire the burst. At a speed of at most 2 the particles
        // move 0.0002, well within the 0.001 allowed on positions below.
        ps->Simulate(1e-4f);
        ASSERT_EQ(ps->ParticleCount(), 200);
        for (int i = 0; i < ps->ParticleCount(); ++i) {
            const auto& p = ps->GetParticle(i);
            EXPECT_LE(glm::length(p.position), 0.5f + 1e-3f);
            EXPECT_GE(p.size, 0.2f);
            EXPECT_LE(p.size, 0.4f);
            float speed = glm::length(p.velocity);
            EXPECT_GE(speed, 1.0f - 1e-4f);
            EXPECT_LE(speed, 2.0f + 1e-4f);
            // Red to blue at fraction t gives r = 1 - t and b = t, which sum to 1. Picking red and
            // blue independently would break that sum.
            EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-4f) << "a mix of the two colours";
            if (shape == ParticleShape::Circle) {
                // The circle lies in the local xz plane, for positions as well as for directions.
                EXPECT_NEAR(p.position.y, 0.0f, 1e-3f);
                EXPECT_EQ(p.velocity.y, 0.0f);
            }
        }
    }
}

TEST_F(Particles, GravityModifierAcceleratesAlongWorldDown) {
    ParticleSystem* ps = Make();
    ps->transform()->SetEulerAngles({0, 0, 90}); // local space rolled: gravity still points to world -y
    ps->gravityModifier = 0.5f;
    ps->bursts = {{0.0f, 1}};
    // The tiny step creates the particle, so that the full second after it counts as acceleration.
    ps->Simulate(1e-4f);
    Step(ps, 1.0f, 100);
    // Velocity is kept in the system's local space here, so it has to be turned into world space
    // before it is compared with world down.
    glm::vec3 worldVel = ps->transform()->TransformDirection(ps->GetParticle(0).velocity);
    // Half of 9.81 over one second is 4.905. The tolerance covers the extra 0.0001 seconds of the
    // first step.
    EXPECT_NEAR(worldVel.y, -9.81f * 0.5f, 0.01f);
    EXPECT_NEAR(worldVel.x, 0.0f, 1e-4f);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindWhenTheObjectMoves) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = ParticleSpace::World;
    // With radius 0 the particle is born exactly at the object's position, so its expected place
    // is known.
    ps->shapeRadius = 0.0f;
    ps->transform()->SetPosition({3, 0, 0});
    ps->bursts = {{0.0f, 1}};
    ps->Simulate(0.1f);
    ps->transform()->SetPosition({-5, 0, 0});
    ps->Simulate(0.1f);
    // In world space the stored position is a world position, so moving the object to x = -5
    // leaves the particle at x = 3.
    EXPECT_NEAR(glm::distance(ps->GetParticle(0).position, glm::vec3(3, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(Particles, CurvesInterpolateLinearlyBetweenKeysAndHoldOutside) {
    ParticleSystem* ps = Make();
    // An empty curve is neutral: size times 1, and colour times white.
    EXPECT_EQ(ps->SizeFactor(0.3f), 1.0f);
    EXPECT_EQ(ps->ColorFactor(0.3f), Color::White());
    ps->sizeOverLifetime = {{0.2f, 1.0f}, {0.6f, 3.0f}, {1.0f, 0.0f}};
    struct Case {
        float t, size;
    } cases[] = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.4f, 2.0f}, {0.6f, 3.0f}, {0.8f, 1.5f}, {1.0f, 0.0f}};
    // 0.4 is halfway between the keys at 0.2 and 0.6, so the size is halfway from 1 to 3, which is
    // 2. 0.8 is halfway from 3 to 0, giving 1.5. Before the first key its value holds.
    for (const Case& c : cases) EXPECT_NEAR(ps->SizeFactor(c.t), c.size, 1e-5f) << c.t;
    ps->colorOverLifetime = {{0.0f, Color::White()}, {1.0f, Color(1, 1, 1, 0)}};
    EXPECT_NEAR(ps->ColorFactor(0.25f).a, 0.75f, 1e-5f);
}

TEST_F(Particles, UpdateStepsWithScaledTimeUnlessUnscaledIsAsked) {
    ParticleSystem* scaled = Make(10.0f);
    ParticleSystem* unscaled = Make(10.0f);
    unscaled->useUnscaledTime = true;
    Time::SetTimeScale(0.0f);
    // A quarter second of real time passes while the time scale is 0. At 10 per second that is 2.5
    // particles, of which the unscaled system emits 2 whole ones.
    Time::Advance(1.0 / 4.0);
    World::RunStarts();
    World::RunUpdates();
    EXPECT_EQ(scaled->ParticleCount(), 0);
    EXPECT_EQ(unscaled->ParticleCount(), 2);
}

// ---- drawing ----------------------------------------------------------------------------------------------

using ParticleGpu = GfxTest;

namespace {
// The content root has to be set before the load, because the shader path is relative to it.
std::shared_ptr<Material> ParticleMaterial() {
    Content::SetRoot(DRIPDALE_SOURCE_CONTENT_DIR);
    auto m = std::make_shared<Material>(Shader::Load("shaders/effects/Particle.shader"));
    m->renderQueue = Material::QUEUE_TRANSPARENT;
    return m;
}

// Counts pixels whose red, green and blue sum to more than 0.1, leaving alpha out. It reads four
// floats per pixel, so it needs an RGBA target.
int LitPixels(const RenderTarget& rt) {
    std::vector<float> px;
    rt.ReadPixels(px);
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i] + px[i + 1] + px[i + 2] > 0.1f) ++n;
    return n;
}
} // namespace

TEST_F(ParticleGpu, CamerasDrawLiveParticlesOfTheLayersTheySee) {
    auto rt = Target(64, 64, RenderFormat::RGBA8, 24);
    Camera* cam = TopCamera(rt); // 8 pixels a metre
    GameObject* go = GameObject::Create("Ptcl");
    go->SetLayer(3);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->SetMaterial(ParticleMaterial());
    ps->blend = ParticleBlend::Additive;
    ps->rateOverTime = 0.0f;
    ps->bursts = {{0.0f, 1}};
    ps->startSpeed = {0.0f, 0.0f};
    ps->shapeRadius = 0.0f;
    ps->startSize = {2.0f, 2.0f};
    ps->startLifetime = {1.0f, 1.0f};
    ps->startColor = {Color::Red(), Color::Red()};
    // The particle must exist before the camera renders. It is 0.1 seconds old afterwards.
    ps->Simulate(0.1f);

    cam->Render();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Near(Pixel(*rt, 32, 32), Color::Red()));
    // A soft disc filling a 2 x 2 metre quad: 16 pixels across, the quad's corners dark.
    EXPECT_GT(LitPixels(*rt), 150);
    // A full disc of radius 8 covers about 201 pixels, so the two limits tell a soft disc from a
    // filled quad of 256. Pixel (25, 25) is inside the quad but about 9.2 pixels from the centre,
    // beyond the disc.
    EXPECT_LT(LitPixels(*rt), 16 * 16);
    EXPECT_TRUE(Near(Pixel(*rt, 25, 25), Color::Black()));

    // All layers except 3, the one the object is on. The count of 0 also shows that rendering
    // clears the previous picture.
    cam->cullingMask = ~(1 << 3);
    cam->Render();
    EXPECT_EQ(LitPixels(*rt), 0);

    // -1 has all bits set, so layer 3 is visible again and the empty picture below can't be the
    // mask's doing.
    cam->cullingMask = -1;
    ps->Simulate(1.0f); // the particle's life is over
    cam->Render();
    EXPECT_EQ(LitPixels(*rt), 0);
}

TEST_F(ParticleGpu, AlphaPassFadesWithColourOverLifetime) {
    auto rt = Target(16, 16, RenderFormat::RGBA8, 24);
    Camera* cam = TopCamera(rt, 1.0f);
    auto* ps = GameObject::Create("Ptcl")->AddComponent<ParticleSystem>();
    ps->SetMaterial(ParticleMaterial());
    ps->rateOverTime = 0.0f;
    ps->bursts = {{0.0f, 1}};
    ps->startSpeed = {0.0f, 0.0f};
    ps->shapeRadius = 0.0f;
    ps->startSize = {4.0f, 4.0f};
    ps->startLifetime = {2.0f, 2.0f};
    ps->colorOverLifetime = {{0.0f, Color::White()}, {1.0f, Color(1, 1, 1, 0)}};
    ps->Simulate(1e-4f);
    ps->Simulate(1.0f); // half its life: alpha 0.5 over black
    // At half the life the alpha curve gives 0.5, and white at 0.5 over black comes out as mid
    // grey. The size of 4 metres keeps the sampled pixel well inside the soft edge.
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 8, 8), Color(0.5f, 0.5f, 0.5f, 1.0f), 3.0f / 255.0f)) << Pixel(*rt, 8, 8);
}

TEST_F(ParticleGpu, WithoutAMaterialTheStockParticleShaderDraws) {
    Content::SetRoot(DRIPDALE_SOURCE_CONTENT_DIR);
    auto rt = Target(16, 16, RenderFormat::RGBA8, 24);
    Camera* cam = TopCamera(rt, 1.0f);
    auto* ps = GameObject::Create("Ptcl")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0.0f;
    ps->bursts = {{0.0f, 1}};
    ps->startSpeed = {0.0f, 0.0f};
    ps->shapeRadius = 0.0f;
    ps->startSize = {2.0f, 2.0f};
    // No material has been set, so drawing falls back to the stock shader, which is loaded from
    // the content root set at the top. The default start colour shows as white.
    ps->Simulate(0.1f);
    cam->Render();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Near(Pixel(*rt, 8, 8), Color::White()));
}
