/*
 * Checks materials from both ends: the pixels they produce and the values and messages their files
 * give. The drawing tests render a small scene through a top-down camera and sample single pixels,
 * while the loading tests read the messages that the fixture collects in errors. Rendering is
 * explicit, so a change to a renderer shows only after the next Render call.
 */
#include "GfxTestSupport.h"
#include "engine/core/Template.h"

using namespace engine;
using namespace engine::test;

using MaterialGpu = GfxTest;

TEST_F(MaterialGpu, ColourReachesTheDrawThroughARenderer) {
    auto rt = Target(16, 16);
    Camera* cam = TopCamera(rt);
    // The box is larger than the 8 m the camera sees, so the sampled pixel lies well inside it.
    Renderer("Quad", std::make_shared<Mesh>(Mesh::Box({20, 0.1f, 20})), Unlit(Color(0.2f, 0.4f, 0.6f, 1.0f)),
             {0, 0, 0});
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 3, 12), Color(0.2f, 0.4f, 0.6f, 1.0f)));
}

TEST_F(MaterialGpu, ValuesResolveBlockThenMaterialThenGlobal) {
    auto rt = Target(32, 8);
    // 8 pixels for 2 m make 4 pixels per metre, with the centre at x = 16: the renderers at -3, -1
    // and 1 m land on pixels 4, 12 and 20. Pixel 28 has no renderer and shows the background.
    Camera* cam = TopCamera(rt, 1.0f); // 8 m wide, 2 m high: one renderer per 8-pixel column block
    Shader::SetGlobalColor("_Color", Color::Red());
    auto plain = std::make_shared<Material>(Shader::Load("shaders/Unlit.shader")); // no _Color of its own
    auto green = Unlit(Color::Green());
    // A radius of 0.9 keeps each disc inside its own 2 m column, so neighbours cannot cover each
    // other's sample.
    auto disc = Disc(0.9f);
    Renderer("Global", disc, plain, {-3, 0, 0});
    Renderer("Material", disc, green, {-1, 0, 0});
    // Uses the same material object as the renderer before it, so a blue pixel here can come from
    // the block alone.
    MeshRenderer* blocked = Renderer("Block", disc, green, {1, 0, 0});
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::Blue());
    blocked->SetPropertyBlock(block);
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 4, 4), Color::Red()));
    EXPECT_TRUE(Near(Pixel(*rt, 12, 4), Color::Green()));
    EXPECT_TRUE(Near(Pixel(*rt, 20, 4), Color::Blue()));
    EXPECT_TRUE(Near(Pixel(*rt, 28, 4), Color::Black()));

    // The block belongs to its renderer: the shared material is untouched.
    EXPECT_EQ(green->GetColor("_Color"), Color::Green());
    // An empty block counts as none: the getter returns null and the material's own value shows
    // again.
    blocked->SetPropertyBlock(MaterialPropertyBlock{});
    EXPECT_EQ(blocked->PropertyBlock(), nullptr);
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 20, 4), Color::Green()));
}

TEST_F(MaterialGpu, MaterialFileSetsShaderQueueKeywordsAndEveryKindOfValue) {
    std::shared_ptr<Material> m = Material::Load("materials/Red.mat");
    ASSERT_TRUE(m);
    // The message is evaluated only when the check fails, which is when errors has a first
    // element.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(m->GetShader(), Shader::Load("shaders/Unlit.shader"));
    EXPECT_EQ(m->renderQueue, 2100);
    EXPECT_TRUE(m->IsKeywordEnabled("RED_ON"));
    EXPECT_EQ(m->GetColor("_Color"), Color::Red());
    EXPECT_EQ(m->GetFloat("_Scale"), 0.5f);
    EXPECT_EQ(m->GetFloat("_Flag"), 1.0f);
    EXPECT_EQ(m->GetVector("_Offset"), glm::vec4(1, 2, 0, 0));
    // glm indexes a matrix by column, so [3] is the last column, which holds the translation.
    EXPECT_EQ(m->GetMatrix("_Matrix")[3], glm::vec4(7, 8, 9, 1)); // column by column
    // Compares pointers: a second load returns the cached material, so a change made to it reaches
    // all its users.
    EXPECT_EQ(Material::Load("materials/Red.mat"), m);
}

TEST_F(MaterialGpu, FaultyMaterialFileReportsEveryProblemWithItsKey) {
    std::shared_ptr<Material> m = Material::Load("materials/Faulty.mat");
    ASSERT_TRUE(m); // the good parts still load
    EXPECT_EQ(m->GetFloat("_Good"), 2.0f);
    std::string all;
    // Joined into one string, so the checks do not depend on the order of the messages and a
    // failure prints them all.
    for (const std::string& e : errors) all += e + "\n";
    for (const char* part :
         {"materials/Faulty.mat: queue: expected a whole number", "materials/Faulty.mat: colour: unknown key",
          "materials/Faulty.mat: properties/_Color: expected a colour",
          "materials/Faulty.mat: properties/_Tex: cannot load the texture 'textures/none.png'",
          "materials/Faulty.mat: properties/_Vec: expected 2 to 4 numbers"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\nin:\n" << all;

    errors.clear();
    // Without a usable shader or readable JSON there is no material at all, unlike the faulty
    // values above, which cost only themselves. Each of the three attempts reports exactly one
    // message.
    EXPECT_EQ(Material::FromJson("{\"queue\": 1}", "noshader.mat"), nullptr);
    EXPECT_EQ(Material::FromJson("{not json", "garbage.mat"), nullptr);
    EXPECT_EQ(Material::Load("materials/Missing.mat"), nullptr);
    // An ASSERT, because the lines below index the three messages.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("noshader.mat: shader: expected the path of a shader file"), std::string::npos);
    EXPECT_NE(errors[1].find("garbage.mat: not valid JSON"), std::string::npos);
    EXPECT_NE(errors[2].find("Missing.mat"), std::string::npos);

    // A material names files inside the content folder only.
    errors.clear();
    EXPECT_EQ(Material::FromJson(R"({"shader": "/etc/hostname"})", "abs.mat"), nullptr);
    // A bad texture path loses the property but not the material, whereas the bad shader path
    // above gives null.
    std::shared_ptr<Material> climb = Material::FromJson(
        R"({"shader": "shaders/Unlit.shader", "properties": {"_Tex": "../../etc/x.png"}})", "climb.mat");
    EXPECT_TRUE(climb);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("abs.mat: shader: the path '/etc/hostname' leaves the content folder"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("climb.mat: properties/_Tex: the path '../../etc/x.png' leaves"),
              std::string::npos)
        << errors[1];
}

TEST_F(MaterialGpu, RendererFromATemplateDrawsItsShapeWithItsMaterialFile) {
    auto rt = Target(16, 16);
    Camera* cam = TopCamera(rt);
    LoadReport report;
    GameObject* go = Templates::InstantiateText(R"({"name": "Ball", "transform": {"pos": [2, 0, 2]},
        "components": [{"type": "MeshRenderer", "material": "materials/Red.mat",
                        "mesh": {"kind": 2, "radius": 1.0, "segments": 16, "rings": 8}}]})",
                                                "ball.json", nullptr, &report);
    // Stops here if the template gave no object or reported a problem, since go is dereferenced
    // next.
    ASSERT_TRUE(go && report.Ok()) << report.Joined();
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r->GetMesh());
    EXPECT_EQ(r->GetMesh()->name, "Sphere");
    // The template refers to the cached material, not to a copy of it.
    EXPECT_EQ(r->GetMaterial(), Material::Load("materials/Red.mat"));
    // At 2 pixels per metre the sphere of radius 1 m is centred on pixel (12, 12) and reaches
    // about 2 pixels each way, far from the background sample at (4, 4).
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 12, 12), Color::Red())); // (2, 2) metres: right of and above the centre
    EXPECT_TRUE(Near(Pixel(*rt, 4, 4), Color::Black()));

    // Disabling the renderer, or its object, takes it out of every camera.
    r->SetEnabled(false);
    // The target still holds the red sphere from the last render, so a black pixel also needs the
    // camera to clear to its background first.
    cam->Render();
    EXPECT_TRUE(Near(Pixel(*rt, 12, 12), Color::Black()));
    EXPECT_TRUE(MeshRenderer::Enabled().empty());
}
