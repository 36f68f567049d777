/*
 * Builds object trees from JSON templates and scenes in the fixtures folder or from inline text,
 * then checks the fields, the references, the order of hooks, the error reports and the JSON
 * written back. The component types declared here list their fields in Reflect and are registered
 * before any test runs, which lets the loader create them by name and fill them by key. Hooks
 * leave entries in a log that a test collects with TakeLog, so one list shows both which hooks ran
 * and in what order. The fixture must set the content root and the layer name before anything is
 * loaded.
 */
#include "engine/core/Template.h"

#include "Recorder.h"
#include "RoundTrip.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using namespace engine::test;

namespace {

// An element of Gadget::steps. It has its own Reflect because the loader fills list items key by
// key, as it does components; a key left out leaves the initialiser here in force.
struct Step {
    float time = 0.0f;
    glm::vec3 target{0.0f};
    static void Reflect(TypeBuilder<Step>& b) {
        b.Field("time", &Step::time);
        b.Field("target", &Step::target);
    }
};

enum class Mode { Off = 0, Slow = 1, Fast = 2 };

// Registered as a type of its own so that Gadget can name it as base. Gadget's Reflect does not
// list speed, so a loaded speed shows that the base's fields are filled too.
struct GadgetBase : Component {
    float speed = 1.0f;
    static void Reflect(TypeBuilder<GadgetBase>& b) { b.Field("speed", &GadgetBase::speed); }
};

struct Gadget : GadgetBase {
    int count = 0;
    bool on = false;
    Mode mode = Mode::Off;
    std::string title;
    glm::vec3 offset{0.0f};
    // glm::quat takes w first, so this is the identity rotation.
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    // The reference fields cover separate cases: an object, a component on another object, the
    // object itself, and a list of objects. They can only be resolved once the objects they point
    // to exist.
    Ref<GameObject> hinge;
    Ref<Recorder> hingeRec;
    Ref<GameObject> self;
    std::vector<Ref<GameObject>> others;
    std::vector<Step> steps;
    TemplateRef spark;
    AssetRef sound;
    static void Reflect(TypeBuilder<Gadget>& b) {
        b.Field("count", &Gadget::count);
        b.Field("on", &Gadget::on);
        b.Field("mode", &Gadget::mode);
        b.Field("title", &Gadget::title);
        b.Field("offset", &Gadget::offset);
        b.Field("turn", &Gadget::turn);
        b.Field("tint", &Gadget::tint);
        b.Field("hinge", &Gadget::hinge);
        b.Field("hingeRec", &Gadget::hingeRec);
        b.Field("self", &Gadget::self);
        b.Field("others", &Gadget::others);
        b.Field("steps", &Gadget::steps);
        b.Field("spark", &Gadget::spark);
        b.Field("sound", &Gadget::sound);
    }
};

// Turns another object on when it is created.
struct Activator : Component {
    Ref<GameObject> target;
    // Runs while the hooks of a load are still being handed out, so the target may be an object
    // whose own turn has not come yet. An unset target is skipped.
    void OnCreate() override {
        if (target) target->SetActive(true);
    }
    static void Reflect(TypeBuilder<Activator>& b) { b.Field("target", &Activator::target); }
};

// Initialising this constant is what performs the registrations. The && keeps them in order, so
// GadgetBase is known before Gadget names it as its base; a false result would skip the ones after
// it.
const bool s_reg = RegisterComponent<GadgetBase>("GadgetBase") &&
                   RegisterComponent<Gadget, GadgetBase>("Gadget") &&
                   RegisterComponent<Activator>("Activator");

struct TemplateFixture : EngineFixture {
    // The base set-up comes first. The cache is cleared so that a template read by an earlier test
    // is not reused, and layer 3 gets the name "Items" because door.json is expected to end up on
    // layer 3.
    void SetUp() override {
        EngineFixture::SetUp();
        Content::SetRoot(std::string(DRIPDALE_TEST_DIR) + "/fixtures");
        Templates::ClearCache();
        Layers::Define(3, "Items");
    }
};

} // namespace

using TemplateLoad = TemplateFixture;

TEST_F(TemplateLoad, BuildsEveryKindOfFieldAndResolvesReferences) {
    LoadReport rep;
    GameObject* door = Templates::Instantiate("door.json", nullptr, &rep);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    EXPECT_EQ(door->Tag(), "Gimmick");
    EXPECT_EQ(door->Layer(), 3);
    EXPECT_NEAR(door->transform()->LocalScale().y, 2.0f, 1e-6f);
    // Forward is compared through the length of the difference, which allows for rounding in the
    // rotation. The expected direction is +X.
    EXPECT_NEAR(glm::length(door->transform()->Forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);

    auto* g = door->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->speed, 2.5f); // a field of the registered base type
    EXPECT_EQ(g->count, 7);
    EXPECT_TRUE(g->on);
    EXPECT_EQ(g->mode, Mode::Fast);
    EXPECT_EQ(g->title, "door");
    EXPECT_EQ(g->offset, glm::vec3(1, 0, -1));
    EXPECT_NEAR(g->tint.r, 1.0f, 1e-6f);
    // An alpha of 128 out of 255 is about 0.502; the wider tolerance leaves room for rounding.
    EXPECT_NEAR(g->tint.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_EQ(g->hinge.Get(), door->Find("Hinge"));
    EXPECT_EQ(g->hingeRec.Get(), door->Find("Hinge")->GetComponent<Recorder>());
    EXPECT_EQ(g->self.Get(), door);
    ASSERT_EQ(g->others.size(), 2u);
    // The path "Hinge/Pin" steps down through children: Pin is looked up below Hinge, not below
    // the door itself.
    EXPECT_EQ(g->others[1].Get(), door->Find("Hinge/Pin"));
    ASSERT_EQ(g->steps.size(), 2u);
    EXPECT_FLOAT_EQ(g->steps[0].time, 0.5f);
    EXPECT_EQ(g->steps[1].target, glm::vec3(0.0f)); // missing key keeps its default
    EXPECT_EQ(g->spark.path, "spark.json");
    EXPECT_EQ(g->sound.path, "sounds/door.wav");

    // The nested template instance: renamed, moved, and its references resolve inside itself.
    GameObject* spark = door->Find("SparkA");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform()->LocalPosition(), glm::vec3(0, 1, 0));
    // The reference sits on the child Glow but points to the Recorder on the spark's root, so its
    // path is resolved within the nested instance and not from the door.
    EXPECT_EQ(spark->Find("Glow")->GetComponent<Gadget>()->hingeRec.Get(), spark->GetComponent<Recorder>());
}

// Both AfterLoad entries come before the first Create, so AfterLoad is a pass over the whole tree.
// After that each object gets Create and Enable together before the next object starts: hinge,
// then spark.
TEST_F(TemplateLoad, HooksRunAfterTheWholeTreeIsBuiltInTreeOrder) {
    Templates::Instantiate("door.json");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"hinge.AfterLoad", "spark.AfterLoad", "hinge.Create",
                                                   "hinge.Enable", "spark.Create", "spark.Enable"}));
}

TEST_F(TemplateLoad, ReportsEveryErrorWithFileObjectPathComponentAndKey) {
    LoadReport rep;
    GameObject* g = Templates::Instantiate("broken.json", nullptr, &rep);
    ASSERT_NE(g, nullptr) << "what could be built is built";
    std::string all = rep.Joined();
    const char* expected[] = {
        "broken.json: /: unknown key 'colour'",
        "broken.json: /components/0 (Gadget): field `speed`: expected a number, got a string",
        "broken.json: /components/0 (Gadget): field `nope`: unknown field",
        "broken.json: /components/0 (Gadget): field `steps`: item 0: unknown key 'extra'",
        "broken.json: /components/1: unknown component type 'NoSuchType'",
        "loop.json: /children/0/template: template 'loop.json' includes itself",
        "broken.json: /children/2/template: template 'absent.json': cannot open",
        "broken.json: /components/0 (Gadget): field `hinge`: no object at path 'Missing/Door'",
        "broken.json: /components/0 (Gadget): field `hingeRec`: object 'Plain' has no Recorder component",
    };
    // Each message is searched for in the joined text, so the order of the errors is free. A
    // search alone would let surplus errors pass, which is why the number of errors is compared as
    // well: nine strings, nine errors.
    for (const char* e : expected)
        EXPECT_NE(all.find(e), std::string::npos) << "missing: " << e << "\n" << all;
    EXPECT_EQ(rep.errors.size(), std::size(expected)) << all;

    LoadReport bad;
    // Text that cannot be parsed gives no object at all, unlike broken.json, whose faulty parts
    // are reported while the rest is built. The name passed in, "inline", stands where a file name
    // would in the message.
    EXPECT_EQ(Templates::InstantiateText("{ not json", "inline", nullptr, &bad), nullptr);
    EXPECT_NE(bad.Joined().find("inline: invalid JSON"), std::string::npos);
}

TEST_F(TemplateLoad, CheckReportsErrorsWithoutRunningHooks) {
    LoadReport rep;
    EXPECT_FALSE(Templates::Check("broken.json", rep));
    EXPECT_FALSE(rep.Ok());
    LoadReport ok;
    EXPECT_TRUE(Templates::Check("door.json", ok)) << ok.Joined();
    EXPECT_TRUE(Templates::Check("scene.json", ok)) << ok.Joined();
    EXPECT_TRUE(TakeLog().empty());
    // With the empty log above, this shows that checking leaves no Gadget behind in the world,
    // even for files that pass.
    EXPECT_EQ(World::FindObjectOfType<Gadget>(true), nullptr);
}

TEST_F(TemplateLoad, ScenesResolveReferencesAcrossRootsAndLoadAdditively) {
    Scene* s = World::LoadScene("scene.json", false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "TestScene");
    EXPECT_EQ(World::ActiveScene(), s);
    GameObject* root = World::FindWithTag("Root");
    ASSERT_NE(root, nullptr);
    // Other and Root are separate roots of one scene, and they refer to each other's objects in
    // both directions. Neither could be resolved if each root were finished before the next was
    // built.
    auto* other = World::Find("Other")->GetComponent<Gadget>();
    EXPECT_EQ(other->hinge.Get(), root->Find("Cam"));
    EXPECT_EQ(other->hingeRec.Get(), root->GetComponent<Recorder>());
    EXPECT_EQ(root->Find("Cam")->GetComponent<Gadget>()->hinge.Get(), root);

    LoadReport rep;
    Scene* extra = World::LoadScene("scene.json", true, &rep);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    EXPECT_NE(extra, s);
    EXPECT_EQ(World::ActiveScene(), s);
    std::vector<Gadget*> all;
    World::FindObjectsOfType(all);
    // Each load of the scene brings two Gadgets, one on Other and one on Cam. The additive load
    // keeps the first scene, so 2 + 2 = 4.
    EXPECT_EQ(all.size(), 4u);
}

// Every registered type with a default constructor saves, loads and saves to the same JSON, with a new
// value in every field.
TEST_F(TemplateLoad, EveryRegisteredTypeRoundTrips) {
    GameObject* door = Templates::Instantiate("door.json");
    // The saved text is compared with a second save of what it loads to, not with door.json, so
    // key order or omitted defaults in the fixture do not matter.
    std::string first = Templates::Save(door);
    GameObject* again = Templates::InstantiateText(first, "saved");
    EXPECT_EQ(Templates::Save(again), first);

    RoundTripEveryRegisteredType({.templatePath = "spark.json", .skip = {}});
}

TEST_F(TemplateLoad, AnEarlierRootsHookMayTurnOnALaterRootAndItStaysOn) {
    LoadReport rep;
    ASSERT_NE(World::LoadScene("activate-later-root.json", false, &rep), nullptr) << rep.Joined();
    std::vector<Recorder*> found;
    World::FindObjectsOfType(found, true);
    // One Recorder and three log entries together show that the later root was turned on by the
    // earlier one's hook, and that the load neither repeated its hooks when it reached that root
    // nor turned it off again.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0]->gameObject()->ActiveSelf());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"later.AfterLoad", "later.Create", "later.Enable"}))
        << "its hooks ran once, not twice";
}

TEST_F(TemplateLoad, AReferenceMayNameTheNthComponentOfItsTypeAndSavesItSo) {
    // No "type" is given in the reference, so the component type comes from the field,
    // Ref<Recorder>. The index counts from 0 among components of that type, so 1 means the second
    // Recorder on Two.
    const char* text = R"({"name": "R", "components": [
        {"type": "Gadget", "hingeRec": {"path": "Two", "index": 1}}],
        "children": [{"name": "Two", "components": [{"type": "Recorder"}, {"type": "Recorder"}]}]})";
    LoadReport rep;
    GameObject* g = Templates::InstantiateText(text, "nth", nullptr, &rep);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    std::vector<Recorder*> recs;
    g->Find("Two")->GetComponents(recs);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(g->GetComponent<Gadget>()->hingeRec.Get(), recs[1]);
    const std::string saved = Templates::Save(g);
    // Two carries two Recorders, so a saved path alone would not tell them apart; loading the text
    // again must lead to the second one.
    EXPECT_NE(saved.find("\"index\""), std::string::npos) << saved;
    GameObject* back = Templates::InstantiateText(saved, "saved");
    std::vector<Recorder*> backRecs;
    back->Find("Two")->GetComponents(backRecs);
    EXPECT_EQ(back->GetComponent<Gadget>()->hingeRec.Get(), backRecs[1]);

    LoadReport bad;
    // Index 2 would need three Recorders, but Two has one. The message repeats the index as
    // written, counted from 0.
    Templates::InstantiateText(R"({"name": "R", "components": [
        {"type": "Gadget", "hingeRec": {"path": "Two", "type": "Recorder", "index": 2}}],
        "children": [{"name": "Two", "components": [{"type": "Recorder"}]}]})",
                               "nth", nullptr, &bad);
    EXPECT_NE(bad.Joined().find("field `hingeRec`: object 'Two' has no component Recorder number 2"),
              std::string::npos)
        << bad.Joined();
}
