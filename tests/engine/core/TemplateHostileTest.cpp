// Content of any shape: wrong types, deep nesting, huge numbers, devices, paths out of the content folder.
// Loading reports each problem with file, object path, component and field; nothing throws or crashes.

#include "Recorder.h"
#include "engine/core/Content.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Template.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace engine;
using namespace engine::test;

namespace {

// One byte wide and with gaps in its values: a reader must store just that byte, and a number such
// as 3 fits the type without being one of its values.
enum class Shape : int8_t { Sphere = 0, Box = 1, Disc = 5 };
enum class Loose { A = 0, B = 1 }; // no names registered: numbers only

// Has a field for each kind of value the tests feed with bad content. The defaults matter, because
// a refused value must leave them in place.
struct Sturdy : Component {
    int count = 0;
    float size = 1.0f;
    double weight = 0.0;
    bool on = false;
    Shape shape = Shape::Sphere;
    Loose loose = Loose::A;
    std::string title;
    glm::vec3 offset{0.0f};
    glm::quat turn{1, 0, 0, 0};
    std::vector<int> counts;
    Ref<GameObject> other;
    TemplateRef spawn;
    AssetRef clip;
    static void Reflect(TypeBuilder<Sturdy>& b) {
        b.Field("count", &Sturdy::count);
        b.Field("size", &Sturdy::size);
        b.Field("weight", &Sturdy::weight);
        b.Field("on", &Sturdy::on);
        b.Field("shape", &Sturdy::shape);
        b.Field("loose", &Sturdy::loose);
        b.Field("title", &Sturdy::title);
        b.Field("offset", &Sturdy::offset);
        b.Field("turn", &Sturdy::turn);
        b.Field("counts", &Sturdy::counts);
        b.Field("other", &Sturdy::other);
        b.Field("spawn", &Sturdy::spawn);
        b.Field("clip", &Sturdy::clip);
    }
};

// The order of the names here is the order in which error messages list them: Sphere, Box, Disc.
// The enum is registered after the component, and just when that registration gives true.
const bool s_reg =
    RegisterComponent<Sturdy>("Sturdy") &&
    RegisterEnum<Shape>({{"Sphere", Shape::Sphere}, {"Box", Shape::Box}, {"Disc", Shape::Disc}});

// A content folder of its own, filled by each test.
struct HostileContent : EngineFixture {
    std::filesystem::path dir;
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("dd-hostile-" + std::to_string(::getpid()));
        // Removes what a run that ended early may have left under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "sub");
        Content::SetRoot(dir.string());
        Templates::ClearCache();
    }
    void TearDown() override {
        // Undoes this fixture's own setup first and leaves the engine reset to the base class, the
        // reverse of SetUp.
        Templates::ClearCache();
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed and complete when the statement ends.
        // Folders are not created here; just the root and "sub" exist.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Checks the text as a file and returns every error, one a line.
    std::string CheckText(const std::string& text) {
        Write("t.json", text);
        // Each call rewrites the same file name, so a cached parse of the previous text must not
        // answer for the new one.
        Templates::ClearCache();
        LoadReport rep;
        Templates::Check("t.json", rep);
        // An empty result means that the text had no errors, which the accepting tests compare
        // against.
        return rep.Joined();
    }
};

} // namespace

TEST_F(HostileContent, WrongTypesAreErrorsNamingTheFieldNotCrashes) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message gives the file, the object path with list indexes, then for components the type
    // and field. The wanted text is searched as a part of the result, so some entries leave out
    // the front. Numbers are picked to pass one type and fail another: 3000000000 is whole but
    // above the int maximum of 2147483647, and 1e300 fits a double but not a float.
    const Case cases[] = {
        {R"({"name": 7})", "t.json: /name: expected a string"},
        {R"({"active": "yes"})", "t.json: /active: expected true or false"},
        {R"({"layer": 1e10})", "t.json: /layer: expected a layer name or a number 0..31"},
        {R"({"layer": 40})", "t.json: /layer: expected a layer name or a number 0..31"},
        {R"({"transform": {"pos": {}}})", "t.json: /transform/pos: expected [x, y, z]"},
        {R"({"transform": {"rot": {"w": "x"}}})",
         "t.json: /transform/rot: w: expected a number, got a string"},
        {R"({"transform": 3})", "t.json: /transform: expected {"},
        {R"({"components": {}})", "t.json: /components: expected a list"},
        {R"({"components": [{"type": 7}]})",
         "t.json: /components/0: a component is an object with a \"type\""},
        {R"({"components": [{"type": "Sturdy", "count": "yes"}]})",
         "t.json: /components/0 (Sturdy): field `count`: expected a whole number, got a string"},
        {R"({"components": [{"type": "Sturdy", "count": 3000000000}]})",
         "(Sturdy): field `count`: expected a whole number in -2147483648..2147483647"},
        {R"({"components": [{"type": "Sturdy", "count": 1.5}]})",
         "(Sturdy): field `count`: expected a whole number, got a number"},
        {R"({"components": [{"type": "Sturdy", "size": {"a": 1}}]})",
         "(Sturdy): field `size`: expected a number, got an object"},
        {R"({"components": [{"type": "Sturdy", "size": 1e300}]})",
         "(Sturdy): field `size`: the number 1e+300 is out of range"},
        {R"({"components": [{"type": "Sturdy", "on": 1}]})", "(Sturdy): field `on`: expected true or false"},
        {R"({"components": [{"type": "Sturdy", "title": []}]})",
         "(Sturdy): field `title`: expected a string, got a list"},
        {R"({"components": [{"type": "Sturdy", "shape": 3}]})",
         "(Sturdy): field `shape`: the value 3 is none of Sphere, Box, Disc"},
        {R"({"components": [{"type": "Sturdy", "shape": "Cube"}]})",
         "(Sturdy): field `shape`: unknown value 'Cube' (one of Sphere, Box, Disc)"},
        {R"({"components": [{"type": "Sturdy", "shape": true}]})",
         "(Sturdy): field `shape`: expected one of Sphere, Box, Disc, got a boolean"},
        {R"({"components": [{"type": "Sturdy", "loose": 5000000000}]})",
         "(Sturdy): field `loose`: expected a whole number in"},
        {R"({"components": [{"type": "Sturdy", "offset": [1, "2", 3]}]})",
         "(Sturdy): field `offset`: expected [x, y, z]"},
        {R"({"components": [{"type": "Sturdy", "counts": [1, null]}]})",
         "(Sturdy): field `counts`: item 1: expected a whole number, got null"},
        {R"({"components": [{"type": "Sturdy", "other": {"path": 5}}]})",
         "(Sturdy): field `other`: expected an object path"},
        {R"({"components": [{"type": "Sturdy", "other": {"path": "", "type": 5}}]})",
         "(Sturdy): field `other`: a reference's \"type\" is a component type name"},
        {R"({"components": [{"type": "Sturdy", "spawn": 5}]})",
         "(Sturdy): field `spawn`: expected a file path under content/, got a number"},
        {R"({"components": [{"type": "Sturdy", "enabled": "no"}]})",
         "(Sturdy): field `enabled`: expected true or false"},
        {R"({"template": 5})", "t.json: /template: expected a template path"},
        {R"({"children": {}})", "t.json: /children: expected a list"},
        {R"({"children": [3]})", "t.json: /children/0: an object is a JSON object"},
        {R"({"children": [{}, {"children": [{"name": false}]}]})", "t.json: /children/1/children/0/name:"},
        {R"([1, 2])", "t.json: /: an object is a JSON object"},
        {R"("text")", "t.json: /: an object is a JSON object"},
        {R"({"scene": "yes"})", "t.json: /scene: expected true or false, got a string"},
        {R"({"scene": true, "name": 7, "children": [{"name": 8}]})", "t.json: /name: expected a string"},
        {R"({"scene": true, "children": {}})", "t.json: /children: expected a list, got an object"},
    };
    for (const Case& c : cases) {
        std::string errors;
        // The assignment sits inside the macro, so if it throws, errors stays empty, the next
        // check fails too, and the loop still goes on to the other cases.
        EXPECT_NO_THROW(errors = CheckText(c.json)) << c.json;
        EXPECT_NE(errors.find(c.error), std::string::npos)
            << c.json << "\nwanted: " << c.error << "\ngot: " << errors;
    }

    // Instantiating the same kind of content builds what it can and runs no hook on a half-read field.
    LoadReport rep;
    // Two values are bad here, the name and the count. The size and shape after the bad count must
    // still be read, which shows that one refused field does not stop the rest.
    GameObject* g = Templates::InstantiateText(
        R"({"name": 7, "components": [{"type": "Sturdy", "count": 3000000000, "size": 2, "shape": "Box"}]})",
        "inline", nullptr, &rep);
    // Asserted because the component is read through g below.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(rep.errors.size(), 2u) << rep.Joined();
    auto* s = g->GetComponent<Sturdy>();
    EXPECT_EQ(s->count, 0) << "an out-of-range number leaves the default";
    EXPECT_EQ(s->size, 2.0f);
    EXPECT_EQ(s->shape, Shape::Box);
}

TEST_F(HostileContent, EnumerationsReadNamesAndOldNumbersAndAreWrittenByName) {
    LoadReport rep;
    // Shape has registered names but accepts its number too: 5 is Disc. Loose has none, so a
    // number is its form.
    GameObject* g = Templates::InstantiateText(
        R"({"components": [{"type": "Sturdy", "shape": 5, "loose": 1}]})", "inline", nullptr, &rep);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(rep.Ok()) << rep.Joined();
    EXPECT_EQ(g->GetComponent<Sturdy>()->shape, Shape::Disc);
    EXPECT_EQ(g->GetComponent<Sturdy>()->loose, Loose::B);
    std::string saved = Templates::Save(g);
    // Saving turns the number 5 into its name, while Loose, having no names, stays a number.
    EXPECT_NE(saved.find(R"("shape": "Disc")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("loose": 1)"), std::string::npos) << saved;
}

TEST_F(HostileContent, NestingDeeperThanTheLimitIsAnErrorNotAStackOverflow) {
    const int deep = 100000;
    // Opens 100,000 lists inside one another. A parser that recursed for each would use up the
    // stack, so the limit has to act during parsing and not on the finished value.
    std::string arrays = R"({"name": )" + std::string(deep, '[') + std::string(deep, ']') + "}";
    EXPECT_NE(CheckText(arrays).find("t.json: invalid JSON: nested deeper than 256 levels"),
              std::string::npos);

    // Children nest two levels a generation (object, list): 200 generations is past the limit, 100 is not.
    auto chain = [](int generations) {
        std::string s;
        for (int i = 0; i < generations; ++i) s += R"({"name": "n", "children": [)";
        s += "{}";
        for (int i = 0; i < generations; ++i) s += "]}";
        return s;
    };
    // 200 generations are 400 levels plus the innermost object, past 256; 100 generations come to
    // 201 and pass.
    EXPECT_NE(CheckText(chain(200)).find("nested deeper than 256 levels"), std::string::npos);
    EXPECT_EQ(CheckText(chain(100)), "");

    // A huge object is refused before its keys are compared with each other (quadratic time).
    std::string keys = "{";
    // Builds 2000 different keys, k0 to k1999, twice the number allowed. The comma goes before
    // each key but the first.
    for (int i = 0; i < 2000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 0";
    EXPECT_NE(CheckText(keys + "}").find("invalid JSON: an object with more than 1000 keys"),
              std::string::npos);

    // Long lists are parsed in linear time and counted: past 250,000 values a file is refused.
    auto list = [](int n) {
        // Gives a root object with n empty children, so n sets both the number of JSON values and
        // the number of objects built.
        std::string s = R"({"children": [)";
        for (int i = 0; i < n; ++i) s += i ? ",{}" : "{}";
        return s + "]}";
    };
    EXPECT_NE(CheckText(list(260000)).find("t.json: invalid JSON: more than 250000 values"),
              std::string::npos);

    // One load builds at most 20,000 objects, however instances multiply them (200 x 200 x 200 here).
    Write("leaf.json", list(200));
    Write(
        "mid.json", R"({"children": [)" + [] {
            std::string s;
            for (int i = 0; i < 200; ++i)
                s += i ? R"(,{"template": "leaf.json"})" : R"({"template": "leaf.json"})";
            return s;
        }() + "]}");
    std::string many = R"({"children": [)";
    for (int i = 0; i < 200; ++i) many += i ? R"(,{"template": "mid.json"})" : R"({"template": "mid.json"})";
    std::string errors = CheckText(many + "]}");
    EXPECT_NE(errors.find("more than 20000 objects in one load; the rest is left out"), std::string::npos)
        << errors.substr(0, 500);
    // One line break means one error: the limit is reported once, not again for each object left
    // out.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors.substr(0, 500);
    // 19,000 children and their root stay under both the object limit and the value limit, so the
    // same kind of file loads without errors.
    EXPECT_EQ(CheckText(list(19000)), "");

    LoadReport rep;
    GameObject* g = Templates::InstantiateText(chain(100), "inline", nullptr, &rep);
    ASSERT_NE(g, nullptr) << rep.Joined();
    int depth = 0;
    // Follows the first child down to the innermost empty object: 101 objects in a line make 100
    // steps.
    for (GameObject* n = g; n->ChildCount() > 0; n = n->Child(0)) ++depth;
    EXPECT_EQ(depth, 100);
}

TEST_F(HostileContent, NonFiniteAndOversizedNumbersAreErrors) {
    // 1e400 is above the largest double, about 1.8e308, so the whole text is refused and no field
    // path can be given.
    EXPECT_NE(
        CheckText(R"({"components": [{"type": "Sturdy", "weight": 1e400}]})").find("t.json: invalid JSON"),
        std::string::npos)
        << "a number beyond double is refused by the parser";
    // 1e39 is a valid double but above the float maximum of about 3.4e38, so the error comes from
    // the field and names it.
    EXPECT_NE(CheckText(R"({"transform": {"pos": [0, 1e39, 0]}})").find("/transform/pos: expected [x, y, z]"),
              std::string::npos);
    EXPECT_NE(CheckText(R"({"transform": {"scale": -1e300}})").find("/transform/scale:"), std::string::npos);
    // The same 1e300 is fine for weight, which is a double, and -3.4e38 still lies just inside the
    // float range.
    EXPECT_EQ(CheckText(R"({"components": [{"type": "Sturdy", "weight": 1e300, "size": -3.4e38}]})"), "");
}

TEST_F(HostileContent, OnlyRegularFilesBelowTheCapAreRead) {
    std::string error;
    // "sub" is the folder made in SetUp: it exists, but it is not a file.
    EXPECT_FALSE(Content::ReadText("sub", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // /dev/zero gives bytes without end, so it has to be refused by its kind; reading up to its
    // end would not finish.
    EXPECT_FALSE(Content::ReadText("/dev/zero", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // The link's name lies in the content folder, so the check must look at what the link leads
    // to.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
    EXPECT_FALSE(Content::ReadText("zero.json", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    // A sparse file just past the cap is refused without being read.
    {
        // Seeking to the cap and writing one byte makes the file one byte too large. The block
        // closes the stream, so the size is final before ReadText looks at it.
        std::ofstream big(dir / "big.json", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(Content::MAX_FILE_BYTES));
        big.put(' ');
    }
    EXPECT_FALSE(Content::ReadText("big.json", &error));
    EXPECT_NE(error.find("larger than 16 MiB"), std::string::npos) << error;

    // Both children are reported, each under its own index, so one template that cannot be opened
    // does not hide the next.
    std::string errors = CheckText(R"({"children": [{"template": "zero.json"}, {"template": "sub"}]})");
    EXPECT_NE(errors.find("/children/0/template: template 'zero.json': cannot open"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("/children/1/template: template 'sub': cannot open"), std::string::npos) << errors;
}

TEST_F(HostileContent, PathsInContentStayInsideTheContentFolder) {
    // Must exist, because the accepted paths below are loaded as templates and have to come back
    // without errors.
    Write("sub/inner.json", R"({"name": "Inner"})");
    struct Case {
        const char* path;
        bool inside;
    };
    // A ".." is accepted while the path stays at or below the root: "sub/../sub/inner.json" goes
    // down, up and down again, while "sub/../../x.json" climbs one step too far. A leading
    // "content/" stands for the root itself, so "content/../x.json" already leaves it. A leading
    // "./" and the backslash forms are refused outright.
    const Case cases[] = {
        {"sub/inner.json", true},
        {"sub/../sub/inner.json", true},
        {"./sub/inner.json", false},
        {"/etc/hostname", false},
        {"../x.json", false},
        {"sub/../../x.json", false},
        {"\\etc\\x", false},
        {"sub\\..\\..\\x", false},
        {"", true},
        {"content/sub/inner.json", true},
        {"content/../x.json", false},
        {"content/sub/../../x", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Content::StaysInside(c.path, &why), c.inside) << c.path << ": " << why;
        // The empty path is judged by StaysInside alone and is not tried as a file.
        if (!c.path[0]) continue;
        // Puts the same path in three places that read one: a child's template, an asset field and
        // a template field. In the JSON library a list of key and value pairs becomes an object,
        // so the extra braces are what make a list holding one object.
        jsonread::Json t = {{"children", {{{"template", c.path}}}},
                            {"components", {{{"type", "Sturdy"}, {"clip", c.path}, {"spawn", c.path}}}}};
        std::string errors = CheckText(t.dump());
        if (c.inside) {
            EXPECT_EQ(errors, "") << c.path;
        } else {
            // All three places must report the path in the same check, so a refusal in one does
            // not end the reading of the others.
            for (const char* where : {"/children/0/template: the path", "(Sturdy): field `clip`: the path",
                                      "(Sturdy): field `spawn`: the path"})
                EXPECT_NE(errors.find(where), std::string::npos) << c.path << ": " << where << "\n" << errors;
        }
    }
}

// The readers return an empty text on success and the reason otherwise. They work on values in
// memory, so neither content files nor the engine fixture are needed.
TEST(JsonRead, IntegerReadersKeepTheTargetInRangeOrSayWhy) {
    using jsonread::Json;
    int8_t small = 9;
    EXPECT_EQ(jsonread::ReadInteger(Json(127), small), "");
    EXPECT_EQ(small, 127);
    // 128 and -129 are the first values outside the int8_t range on each side, and 127 above is
    // the last one inside.
    EXPECT_NE(jsonread::ReadInteger(Json(128), small), "");
    EXPECT_NE(jsonread::ReadInteger(Json(-129), small), "");
    EXPECT_EQ(small, 127) << "a refused value leaves the target";
    uint32_t u = 1;
    // A plain conversion would turn -1 into 4294967295, which the next line accepts as a real
    // value, so the sign has to be checked before converting.
    EXPECT_NE(jsonread::ReadInteger(Json(-1), u), "");
    EXPECT_EQ(jsonread::ReadInteger(Json(4294967295u), u), "");
    EXPECT_EQ(u, 4294967295u);
    int64_t big = 0;
    // The largest 64-bit unsigned number does not fit int64_t and would turn into -1 if it were
    // just cast.
    EXPECT_NE(jsonread::ReadInteger(Json(18446744073709551615u), big), "");
    float f = 0;
    // JSON text has no form for infinity or NaN, so these values are built directly to reach the
    // reader.
    EXPECT_NE(jsonread::ReadFloating(Json(std::numeric_limits<double>::infinity()), f), "");
    EXPECT_NE(jsonread::ReadFloating(Json(std::nan("")), f), "");
    // A whole number is accepted where a float is wanted; the reverse, such as 1.5 for an int, is
    // an error.
    EXPECT_EQ(jsonread::ReadFloating(Json(3), f), "");
    EXPECT_EQ(f, 3.0f);
    Shape s = Shape::Sphere;
    EXPECT_EQ(jsonread::ReadEnumOf(Json("Disc"), s), "");
    EXPECT_EQ(s, Shape::Disc);
    // 2 fits the enum's byte but is not one of its values 0, 1 and 5, so the range alone does not
    // decide.
    EXPECT_NE(jsonread::ReadEnumOf(Json(2), s), "");
    EXPECT_EQ(jsonread::WriteEnum(1, &EnumNamesOf<Shape>()), Json("Box"));
    // A value without a name is written as its number, so saving does not lose it.
    EXPECT_EQ(jsonread::WriteEnum(7, &EnumNamesOf<Shape>()), Json(7));
}
