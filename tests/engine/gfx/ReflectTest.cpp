/*
 * Saves an object with three rendering components to template text, builds a second object from
 * that text and saves it again. Equal texts show that nothing the format writes is lost or changed
 * on loading.
 */
#include "GfxTestSupport.h"
#include "engine/core/Template.h"
#include "engine/gfx/PointLight.h"

using namespace engine;
using namespace engine::test;

using GfxReflect = GfxTest;

// The designer fields of the rendering components save, load and save to the same JSON.
TEST_F(GfxReflect, RenderingComponentsRoundTripThroughTemplates) {
    GameObject* g = GameObject::Create("Holder");
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh.kind = MeshKind::Cone;
    r->mesh.radius = 0.25f;
    r->mesh.segments = 7;
    r->material.path = "materials/Red.mat";
    auto* l = g->AddComponent<PointLight>();
    l->color = Color(1, 0.5f, 0, 1);
    l->range = 2.5f;
    auto* c = g->AddComponent<Camera>();
    c->orthographic = true;
    c->cullingMask = 1 << 3;
    c->clearFlags = CameraClear::DepthOnly;

    std::string saved = Templates::Save(g);
    // Looking for literal text pins the format itself: enums are written by name, and the mask 1
    // << 3 as the number 8.
    for (const char* key :
         {"\"MeshRenderer\"", "\"kind\": \"Cone\"", "\"segments\": 7", "\"materials/Red.mat\"",
          "\"PointLight\"", "\"range\": 2.5", "\"Camera\"", "\"cullingMask\": 8"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << " in\n" << saved;
    LoadReport report;
    GameObject* back = Templates::InstantiateText(saved, "saved", nullptr, &report);
    // Stops here on failure, since the lines below dereference the loaded object.
    ASSERT_TRUE(back && report.Ok()) << report.Joined();
    EXPECT_EQ(Templates::Save(back), saved);
    // Compares the values in memory as well, because a field missing from both texts would go
    // unnoticed by the comparison above.
    EXPECT_EQ(back->GetComponent<MeshRenderer>()->mesh, r->mesh);
}
