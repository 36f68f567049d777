/*
 * Turns JSON files into trees of GameObjects and writes such trees back as JSON. Parsed files stay
 * in a shared cache; a TemplateLoader builds objects without running hooks, fills component fields
 * through their reflected descriptions and queues object references. Once the tree is complete,
 * Resolve looks up the queued paths, AfterLoad runs the after-load hooks, and then the tree is
 * activated. Scenes take the same route through SceneBuild, one root per call, in the order Parse,
 * BuildNext, Resolve, Activate. Check stops after Resolve, and Save writes the keys and value
 * forms that the loader reads.
 */
#include "engine/core/Template.h"

#include "engine/core/AssetCheck.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Each error ends in a newline, the last one included; with no errors the result is an empty
// string.
std::string LoadReport::Joined() const {
    std::string s;
    for (auto& e : errors) {
        s += e;
        s += '\n';
    }
    return s;
}

namespace {

// The outcome of reading one file: json is meant for use when ok is true, and error says why when
// it is false.
struct Parsed {
    bool ok = false;
    std::string error;
    Json json;
};

// Keyed by the path as it was passed in. Map nodes do not move, so a reference to one entry stays
// valid while nested templates add others; clearing the map is what ends it.
std::map<std::string, Parsed>& Cache() {
    static std::map<std::string, Parsed> cache;
    return cache;
}

const Parsed& Parse(const std::string& path) {
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    Parsed p;
    std::string err;
    auto text = Content::ReadText(path, &err);
    if (!text)
        p.error = err;
    else
        p.ok = jsonread::Parse(*text, p.json, &p.error);
    // Failures are stored as well: a file that was missing or malformed gives the same error on
    // later calls until the cache is cleared.
    return cache.emplace(path, std::move(p)).first->second;
}

using jsonread::TypeName;

// Template instances nested deeper than this are refused (a chain of files, each naming the next).
constexpr size_t MAX_TEMPLATE_NESTING = 32;
// Objects one load may build: shipped scenes hold a few hundred. Template instances multiply (a file of
// 1,000 instances of a file of 1,000 objects), so the count of the whole load is capped, not each file's.
constexpr size_t MAX_OBJECTS = 20000;

// True just for an object whose "scene" is the boolean true. With "scene": false, or without the
// key, the file is treated as an ordinary template.
bool IsScene(const Json& j) {
    if (!j.is_object()) return false;
    auto it = j.find("scene");
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// A scene file holds "scene", "name" and "children" only; name, when given and a string, goes to name.
void CheckSceneKeys(const std::string& path, const Json& j, LoadReport& rep, std::string* name) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            if (it->is_string()) {
                if (name) *name = it->get<std::string>();
            } else {
                rep.Add(path + ": /name: expected a string, got " + TypeName(*it));
            }
        } else if (k == "children") {
            if (!it->is_array()) rep.Add(path + ": /children: expected a list, got " + TypeName(*it));
        } else if (k != "scene") {
            rep.Add(path + ": /: unknown key '" + k + "' in a scene");
        }
    }
}

// A reference waiting for the tree to be complete, since its target may be built later than the
// field that names it. field is an address inside a component already on the heap, so handing the
// component to its object does not move it. desc points into a type's long-lived field
// descriptions.
struct Fixup {
    void* field;
    const FieldDesc* desc;
    std::string path;
    std::string type; // component type name, "" for the field's own
    int index;        // -1, or which of the object's components of that type (0 = the first)
    std::string where;
    GameObject* base; // the template root; null for scene references
    Scene* scene;
};

} // namespace

// Builds trees from JSON; a friend of GameObject for construction without hooks.
class TemplateLoader {
public:
    // The report is held by reference and must outlive the loader.
    TemplateLoader(std::string file, LoadReport& rep) : _file(std::move(file)), _rep(rep) {}

    std::string _file;
    LoadReport& _rep;
    std::vector<Fixup> _fixups;
    // Components in the order they were built, waiting for their after-load hook. The pointers do
    // not own, so a component freed before AfterLoad has to be taken out first.
    std::vector<Component*> _created;
    std::vector<std::string> _stack; // template files being built, to refuse cycles
    // The object path being built ("/children/2/children/0"): one buffer that each level appends to and
    // cuts back, so that memory stays linear in the depth of the tree.
    std::string _path;
    std::vector<AssetUse>* _assets = nullptr; // when checking: every asset a field names
    size_t _objects = 0;                      // objects built so far, against MAX_OBJECTS

    // With where at "/children/2/transform/pos" the line reads "file: /children/2/transform/pos:
    // message"; an empty where, the top object, is shown as "/".
    void Error(const std::string& where, const std::string& msg) {
        _rep.Add(_file + ": " + (where.empty() ? "/" : where) + ": " + msg);
    }
    // Adds the component type and the field to the position, as in "file: /children/0/components/1
    // (Spinner): field `speed`: message".
    void FieldError(const std::string& where, std::string_view type, const std::string& field,
                    const std::string& msg) {
        _rep.Add(_file + ": " + (where.empty() ? "/" : where) + " (" + std::string(type) + "): field `" +
                 field + "`: " + msg);
    }

    // ---- values ------------------------------------------------------------------------------------------

    // n finite floats from a list of n numbers (or one number when n is 1).
    bool ReadFloats(const Json& v, float* out, int n) {
        if (n == 1 && v.is_number()) return jsonread::ReadFloating(v, out[0]).empty();
        if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
        // Numbers are gathered here first, so a list with a bad third number leaves out untouched
        // instead of half written. The buffer limits n to 4.
        float tmp[4];
        for (int i = 0; i < n; ++i)
            if (!jsonread::ReadFloating(v[static_cast<size_t>(i)], tmp[i]).empty()) return false;
        std::copy_n(tmp, n, out);
        return true;
    }

    // Reads one value; on a bad value says what was expected (returns the message, "" when fine).
    std::string ReadValue(const Json& v, void* addr, const FieldDesc& f, const std::string& where,
                          GameObject* base, Scene* scene, std::string_view typeName) {
        // Problems are returned, not reported, so that an enclosing list or record can put its own
        // position in front and the outermost caller reports once. base and scene are passed
        // through for references alone: they decide where a path starts.
        switch (f.kind) {
        case FieldKind::Bool:
            return jsonread::ReadBool(v, *static_cast<bool*>(addr));
        case FieldKind::Int:
            return jsonread::ReadInteger(v, *static_cast<int32_t*>(addr));
        case FieldKind::Enum: {
            int64_t x = 0;
            if (std::string msg = jsonread::ReadEnum(v, x, f.enumNames, f.enumSize); !msg.empty()) return msg;
            // The value is written in the enum's own width. A 4-byte store into a 1-byte enum
            // would overwrite the members that follow it.
            if (f.enumSize == 1)
                *static_cast<int8_t*>(addr) = static_cast<int8_t>(x);
            else if (f.enumSize == 2)
                *static_cast<int16_t*>(addr) = static_cast<int16_t>(x);
            else if (f.enumSize == 8)
                *static_cast<int64_t*>(addr) = x;
            else
                *static_cast<int32_t*>(addr) = static_cast<int32_t>(x);
            return "";
        }
        case FieldKind::Float:
            return jsonread::ReadFloating(v, *static_cast<float*>(addr));
        case FieldKind::Double:
            return jsonread::ReadFloating(v, *static_cast<double*>(addr));
        case FieldKind::String:
            return jsonread::ReadString(v, *static_cast<std::string*>(addr));
        case FieldKind::Vec2:
            if (!ReadFloats(v, &(*static_cast<glm::vec2*>(addr))[0], 2)) return "expected [x, y]";
            return "";
        case FieldKind::Vec3:
            if (!ReadFloats(v, &(*static_cast<glm::vec3*>(addr))[0], 3)) return "expected [x, y, z]";
            return "";
        case FieldKind::Vec4:
            if (!ReadFloats(v, &(*static_cast<glm::vec4*>(addr))[0], 4)) return "expected [x, y, z, w]";
            return "";
        case FieldKind::Quat: {
            float e[4];
            // A list of three is Euler angles. A list of four fails the size test and ends in the
            // error below, so the four-number form has to be an object with named keys.
            if (ReadFloats(v, e, 3)) {
                *static_cast<glm::quat*>(addr) = EulerToQuat({e[0], e[1], e[2]});
                return "";
            }
            if (v.is_object() && v.contains("w")) {
                // Keys left out keep the identity's values: {"w": 1} is no rotation, and {"y": 1,
                // "w": 1} has length 1.414 and is normalised below to 90 degrees about y.
                e[0] = e[1] = e[2] = 0.0f;
                e[3] = 1.0f;
                const char* keys[4] = {"x", "y", "z", "w"};
                for (auto it = v.begin(); it != v.end(); ++it) {
                    int k = 0;
                    while (k < 4 && it.key() != keys[k]) ++k;
                    // k reaches 4 when none of the four names matched, so a misspelt key is an
                    // error and does not silently leave a zero.
                    if (k == 4) return "unknown key '" + it.key() + "' in a quaternion {x, y, z, w}";
                    if (std::string msg = jsonread::ReadFloating(*it, e[k]); !msg.empty())
                        return it.key() + ": " + msg;
                }
                glm::quat q(e[3], e[0], e[1], e[2]);
                // Saved quaternions are unit already; normalising them again would drift the last digit.
                if (std::abs(glm::length(q) - 1.0f) > 1e-5f) q = glm::normalize(q);
                *static_cast<glm::quat*>(addr) = q;
                return "";
            }
            return "expected Euler angles [x, y, z] in degrees or a quaternion {x, y, z, w}";
        }
        case FieldKind::Color: {
            auto* c = static_cast<Color*>(addr);
            if (v.is_string()) {
                auto parsed = Color::ParseHex(v.get<std::string>());
                if (!parsed) return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
                *c = *parsed;
                return "";
            }
            // Alpha starts at 1 and stays there for [r, g, b]: the attempt to read four numbers
            // fails on the size before it writes anything.
            float e[4] = {1, 1, 1, 1};
            if (ReadFloats(v, e, 4) || ReadFloats(v, e, 3)) {
                *c = Color(e[0], e[1], e[2], e[3]);
                return "";
            }
            return "expected a colour [r, g, b, a] (0..1) or \"#RRGGBB\"";
        }
        case FieldKind::Template:
        case FieldKind::Asset: {
            if (!v.is_string() && !v.is_null())
                return "expected a file path under content/, got " + TypeName(v);
            // Null is read as an empty path, which clears a default the field may have had.
            std::string p = v.is_null() ? "" : v.get<std::string>();
            if (std::string why; !Content::StaysInside(p, &why)) return why;
            if (f.kind == FieldKind::Template) {
                // The path is stored before the file is tried, so the field keeps the name even
                // when an error is returned. The named file is parsed but its objects are not
                // built, so a template may refer to itself in a field without recursion.
                static_cast<TemplateRef*>(addr)->path = p;
                if (!p.empty() && !Parse(p).ok) return "template '" + p + "': " + Parse(p).error;
            } else {
                static_cast<AssetRef*>(addr)->path = p;
                // Each use is recorded with its position, so that whoever examines the list can
                // name the field that asked for the asset.
                if (_assets && !p.empty())
                    _assets->push_back({p, _file + ": " + (where.empty() ? "/" : where) + " (" +
                                               std::string(typeName) + "): field `" + f.name + "`"});
            }
            return "";
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // Null queues nothing and leaves the field as it is. It is also what saving writes for
            // a reference that has no path in the saved tree.
            if (v.is_null()) return "";
            std::string path, type;
            int index = -1;
            if (v.is_string()) {
                path = v.get<std::string>();
            } else if (v.is_object() && v.contains("path") && v["path"].is_string()) {
                path = v["path"].get<std::string>();
                if (v.contains("type")) {
                    if (!v["type"].is_string()) return "a reference's \"type\" is a component type name";
                    type = v["type"].get<std::string>();
                }
                // Without "index" the value stays -1, which makes Resolve choose by type alone;
                // "index": 0 asks for the first match explicitly.
                if (v.contains("index")) {
                    if (!v["index"].is_number_unsigned() || v["index"].get<int64_t>() > 1000)
                        return "a reference's \"index\" is a whole number from 0";
                    index = v["index"].get<int>();
                }
            } else {
                return "expected an object path (\"A/B\") or {\"path\", \"type\"}, got " + TypeName(v);
            }
            std::string fwhere = where;
            // The field is not set yet: Resolve does that once the objects exist. Position, type
            // and field name travel in one string with \x1f between them, a character that cannot
            // occur in the position, which is made of fixed words and numbers.
            _fixups.push_back({addr, &f, path, type, index,
                               fwhere + "\x1f" + std::string(typeName) + "\x1f" + f.name, base, scene});
            return "";
        }
        case FieldKind::List: {
            if (!v.is_array()) return "expected a list, got " + TypeName(v);
            // The list gets its final size before an item is read. Queued references keep
            // addresses of items, and growing the vector item by item would move those already
            // read.
            f.listResize(addr, v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                std::string msg =
                    ReadValue(v[i], f.listAt(addr, i), *f.element, where, base, scene, typeName);
                // Prefixes build up on the way out: a bad "speed" in the third record of a list
                // gives "item 2: speed: ...". Reading stops at the first bad item, and the later
                // ones keep the values that resizing gave them.
                if (!msg.empty()) return "item " + std::to_string(i) + ": " + msg;
            }
            return "";
        }
        case FieldKind::Record: {
            if (!v.is_object()) return "expected an object, got " + TypeName(v);
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldDesc* sub = nullptr;
                // Fields are found by name, so key order is free and a field that is not mentioned
                // keeps its value. An unknown key ends the record, leaving the keys after it
                // unread.
                for (auto& rf : f.record->fields)
                    if (rf.name == it.key()) sub = &rf;
                if (!sub) return "unknown key '" + it.key() + "'";
                std::string msg = ReadValue(*it, sub->access(addr), *sub, where, base, scene, typeName);
                if (!msg.empty()) return it.key() + ": " + msg;
            }
            return "";
        }
        }
        return "unsupported field kind";
    }

    // ---- objects -----------------------------------------------------------------------------------------

    void ReadTransform(const Json& t, GameObject* g, const std::string& where) {
        if (!t.is_object()) {
            Error(where + "/transform", "expected {\"pos\", \"rot\", \"scale\"}");
            return;
        }
        // Keys are applied one at a time: a bad "pos" is reported and "rot" and "scale" still take
        // effect. On a template instance, keys left out keep the template's values.
        Transform* tr = g->transform();
        for (auto it = t.begin(); it != t.end(); ++it) {
            float e[3];
            const std::string& k = it.key();
            if (k == "pos") {
                if (ReadFloats(*it, e, 3))
                    tr->SetLocalPosition({e[0], e[1], e[2]});
                else
                    Error(where + "/transform/pos", "expected [x, y, z]");
            } else if (k == "rot") {
                glm::quat q;
                // A bare description is enough here because reading a quaternion uses the kind
                // alone. A reference kind would queue the address of this local, which is gone by
                // the time Resolve runs.
                FieldDesc qd;
                qd.kind = FieldKind::Quat;
                std::string msg = ReadValue(*it, &q, qd, where, nullptr, nullptr, "Transform");
                if (msg.empty())
                    tr->SetLocalRotation(q);
                else
                    Error(where + "/transform/rot", msg);
            } else if (k == "scale") {
                // One number scales the three axes alike: 2 becomes (2, 2, 2).
                if (it->is_number() && ReadFloats(*it, e, 1))
                    tr->SetLocalScale(glm::vec3(e[0]));
                else if (ReadFloats(*it, e, 3))
                    tr->SetLocalScale({e[0], e[1], e[2]});
                else
                    Error(where + "/transform/scale", "expected [x, y, z] or a number");
            } else {
                Error(where + "/transform", "unknown key '" + k + "' (pos, rot, scale)");
            }
        }
    }

    // Reads one entry of "components": creates the component, fills its fields and hands it to g.
    // A bad field is reported and skipped, so the component still exists with its default there;
    // an entry without a usable type adds nothing.
    void ReadComponent(const Json& cj, GameObject* g, const std::string& where, GameObject* base,
                       Scene* scene) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            Error(where, "a component is an object with a \"type\"");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(type);
        if (!info) {
            Error(where, "unknown component type '" + type + "'");
            return;
        }
        // Transform ends here, being registered as not creatable: a plain transform is set through
        // the object's "transform" key.
        if (!info->create) {
            Error(where, "component type '" + type + "' cannot be created from a template");
            return;
        }
        std::unique_ptr<Component> comp = info->create();
        comp->_type = info;
        Component* raw = comp.get();
        // A transform type stands in for the object's transform. An entry of the type the object already has
        // (a template instance's own) sets fields on it, as "transform" overrides do.
        bool isTransform = dynamic_cast<Transform*>(raw) != nullptr;
        // The new component served to find out what kind it is. When the object already has a
        // transform of this very type, the new one is dropped and the fields below go to the
        // existing one, so values that the entry does not mention survive.
        if (isTransform && g->transform()->_type == info) {
            comp.reset();
            raw = g->transform();
        }
        // Base types first, so that their fields are known; each level converts the component to its own
        // address.
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* t = info; t; t = t->Base()) chain.insert(chain.begin(), t);
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            // Sets the flag directly, so no enable or disable hook runs while the tree is still
            // being built.
            if (key == "enabled") {
                if (it->is_boolean())
                    raw->_enabled = it->get<bool>();
                else
                    FieldError(where, type, key, "expected true or false");
                continue;
            }
            const FieldDesc* fd = nullptr;
            const TypeInfo* owner = nullptr;
            // The search runs on after a match, so the last one counts: when a base and a derived
            // type both have a field of this name, the derived type's field is set.
            for (const TypeInfo* t : chain)
                for (auto& f : t->fields)
                    if (f.name == key) {
                        fd = &f;
                        owner = t;
                    }
            if (!fd) {
                FieldError(where, type, key, "unknown field");
                continue;
            }
            // The field's accessor expects the address of the type that declared it, and a base
            // part need not start at the same address as the whole component.
            void* self = owner->self(raw);
            std::string msg = ReadValue(*it, fd->access(self), *fd, where, base, scene, type);
            if (!msg.empty()) FieldError(where, type, key, msg);
        }
        if (isTransform) {
            if (comp) {
                // The old transform may be listed from building the template this object is an
                // instance of. Left in, AfterLoad would call a hook on a freed component.
                std::erase(_created, g->transform()); // freed by the replacement
                g->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(comp.release())));
            }
            // An existing transform may be in the list from the nested template; adding it again
            // would run its after-load hook twice.
            if (std::find(_created.begin(), _created.end(), raw) == _created.end()) _created.push_back(raw);
            return;
        }
        // The raw pointer remains good after the move below, since ownership passes to the object
        // and the component stays where it is.
        _created.push_back(raw);
        raw->_go = g;
        g->_components.push_back(std::move(comp));
    }

    // Builds one object (not yet owned by anyone). base is the root of the template being built (null for the
    // scene's roots, which are their own bases only through scene paths).
    std::unique_ptr<GameObject> Build(const Json& j, const std::string& where, GameObject* base,
                                      Scene* scene) {
        if (!j.is_object()) {
            Error(where, "an object is a JSON object");
            return nullptr;
        }
        if (_objects >= MAX_OBJECTS) {
            // The first 20000 calls pass. The next finds the count at 20000, reports, and raises
            // it to 20001; those after it are refused without another message, so the report does
            // not fill with copies.
            if (_objects++ == MAX_OBJECTS)
                Error(where, "more than " + std::to_string(MAX_OBJECTS) +
                                 " objects in one load; the rest is left out");
            return nullptr;
        }
        ++_objects;
        std::unique_ptr<GameObject> g;
        GameObject* myBase = base;
        if (j.contains("template")) {
            if (!j["template"].is_string()) {
                Error(where + "/template", "expected a template path");
                return nullptr;
            }
            std::string path = j["template"].get<std::string>();
            if (std::string why; !Content::StaysInside(path, &why)) {
                Error(where + "/template", why);
                return nullptr;
            }
            // A top file that is on the stack counts as one, so 31 more can nest below it; a file
            // named inside the last of these finds 32 entries and is refused.
            if (_stack.size() >= MAX_TEMPLATE_NESTING) {
                Error(where + "/template", "template instances nested deeper than " +
                                               std::to_string(MAX_TEMPLATE_NESTING) + " files");
                return nullptr;
            }
            // The stack holds just the chain of files now open. The same template used twice side
            // by side is fine, because the first use has been popped by then; A naming B naming A
            // is refused.
            for (auto& s : _stack)
                if (s == path) {
                    Error(where + "/template", "template '" + path + "' includes itself");
                    return nullptr;
                }
            const Parsed& p = Parse(path);
            if (!p.ok) {
                Error(where + "/template", "template '" + path + "': " + p.error);
                return nullptr;
            }
            _stack.push_back(path);
            // where refers to _path, so moving the path away empties where too. Both strings are
            // put back before the outer object is continued, and until then messages name the
            // nested file and positions inside it.
            std::string savedFile = std::move(_file), savedPath = std::move(_path);
            _file = path;
            _path.clear();
            // With neither base nor scene the nested root becomes its own base, so references
            // written in the template file stay within this instance, however many there are.
            g = Build(p.json, _path, nullptr, nullptr);
            _file = std::move(savedFile);
            _path = std::move(savedPath);
            _stack.pop_back();
            // When the template's root cannot be built the whole entry is dropped, with the
            // overrides and children written next to it.
            if (!g) return nullptr;
        } else {
            g = std::make_unique<GameObject>("GameObject");
        }
        // The top object of a template is the base for its whole tree. A scene root keeps a null
        // base, and its children with it, so that their paths start at the name of a scene root
        // instead.
        if (!myBase && !scene) myBase = g.get();

        // On an instance, g already holds what the template built. Simple keys then override its
        // values, while "components" and "children" add to what is there.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = *it;
            if (k == "name") {
                if (v.is_string())
                    g->name = v.get<std::string>();
                else
                    Error(where + "/name", "expected a string");
            } else if (k == "active") {
                if (v.is_boolean())
                    g->_activeSelf = v.get<bool>();
                else
                    Error(where + "/active", "expected true or false");
            } else if (k == "tag") {
                if (v.is_string())
                    g->_tag = v.get<std::string>();
                else
                    Error(where + "/tag", "expected a string");
            } else if (k == "layer") {
                // -1 stands for no valid layer. A fraction, a boolean or an unknown name leaves it
                // so, and the range test below turns it into one error for these cases.
                int layer = -1;
                if (v.is_number_integer()) {
                    if (!jsonread::ReadInteger(v, layer).empty()) layer = -1;
                } else if (v.is_string())
                    layer = Layers::IndexOf(v.get<std::string>());
                if (layer < 0 || layer >= Layers::COUNT)
                    Error(where + "/layer", "expected a layer name or a number 0..31, got " + v.dump());
                else
                    g->_layer = layer;
            } else if (k == "transform") {
                ReadTransform(v, g.get(), where);
            } else if (k == "components") {
                if (!v.is_array()) {
                    Error(where + "/components", "expected a list");
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i)
                    ReadComponent(v[i], g.get(), where + "/components/" + std::to_string(i), myBase, scene);
            } else if (k == "children") {
                if (!v.is_array()) {
                    Error(where + "/children", "expected a list");
                    continue;
                }
                assert(&where == &_path && "Build runs on the loader's path buffer");
                for (size_t i = 0; i < v.size(); ++i) {
                    // From "/children/2" the first child extends the buffer to
                    // "/children/2/children/0", and cutting back to the mark restores it for the
                    // next. where is the same buffer, so it is longer during the child's build and
                    // right again after it.
                    const size_t mark = _path.size();
                    _path += "/children/" + std::to_string(i);
                    auto child = Build(v[i], _path, myBase, scene);
                    _path.resize(mark);
                    // A child that cannot be built has been reported already; its siblings are
                    // kept.
                    if (!child) continue;
                    child->_parent = g.get();
                    g->_children.push_back(std::move(child));
                }
            } else if (k == "template" || k == "scene") {
                // handled above / by the scene loader
            } else {
                Error(where, "unknown key '" + k + "'");
            }
        }
        return g;
    }

    // Builds a tree from its top (path: where it sits in its file). Anything the checks above missed is
    // reported, not thrown.
    std::unique_ptr<GameObject> BuildRoot(const Json& j, std::string path, GameObject* base, Scene* scene) {
        // Build takes its position by reference and lengthens it as it descends, so the path has
        // to live in _path and not in a temporary string.
        _path = std::move(path);
        try {
            return Build(j, _path, base, scene);
        } catch (const std::exception& e) {
            Error(_path, std::string("cannot be built: ") + e.what());
            return nullptr;
        }
    }

    // ---- references --------------------------------------------------------------------------------------

    GameObject* FindInScene(Scene* scene, std::vector<std::unique_ptr<GameObject>>* pendingRoots,
                            const std::string& path) {
        // "A/B/C" splits into root "A" and rest "B/C". Without a slash the whole path is the
        // root's name and rest is empty.
        size_t slash = path.find('/');
        std::string root = path.substr(0, slash);
        std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        auto look = [&](std::vector<std::unique_ptr<GameObject>>& roots) -> GameObject* {
            // Roots may share a name: when the rest of the path is not found under the first
            // match, the search goes on to the next.
            for (auto& r : roots)
                if (r->name == root)
                    if (GameObject* g = r->Find(rest)) return g;
            return nullptr;
        };
        if (pendingRoots)
            if (GameObject* g = look(*pendingRoots)) return g;
        return scene ? look(scene->_roots) : nullptr;
    }

    // Fills the queued references. A failed one is reported and the loop continues, so one load
    // lists its broken references together. It has to run after the last object is built, and
    // pendingRoots supplies scene roots that do not belong to a scene yet.
    void Resolve(std::vector<std::unique_ptr<GameObject>>* pendingRoots) {
        for (auto& f : _fixups) {
            // where, type and field were packed into one string.
            std::string where = f.where.substr(0, f.where.find('\x1f'));
            std::string rest = f.where.substr(where.size() + 1);
            std::string type = rest.substr(0, rest.find('\x1f'));
            std::string field = rest.substr(type.size() + 1);
            // References from a template are searched from its own root, which keeps two instances
            // of one file apart.
            GameObject* g = f.base ? f.base->Find(f.path) : FindInScene(f.scene, pendingRoots, f.path);
            if (!g) {
                FieldError(where, type, field, "no object at path '" + f.path + "'");
                continue;
            }
            Object* target = g;
            // A plain object reference is done at this point. A component field, or a reference
            // that names a type, still has to pick one of the object's components.
            if (f.desc->kind == FieldKind::ComponentRef || !f.type.empty()) {
                Component* c = nullptr;
                if (f.index >= 0) {
                    // The n-th component of the named type, or of the field's type.
                    int seen = 0;
                    for (auto& comp : g->_components) {
                        bool match = !f.type.empty() ? comp->_type && comp->_type->name == f.type
                                                     : f.desc->assign(f.field, comp.get());
                        // seen counts matches, not components: with index 1, the first match
                        // compares 0 and moves on, and the second compares 1 and is taken.
                        if (match && seen++ == f.index) {
                            c = comp.get();
                            break;
                        }
                    }
                    // Without a type name, assign served as the test and wrote to the field on
                    // each try. With index 2 and two matches, the field may still hold the second
                    // one here; clearing it keeps a failed lookup from leaving a wrong target.
                    if (f.type.empty()) f.desc->assign(f.field, nullptr);
                    if (!c) {
                        FieldError(where, type, field,
                                   "object '" + f.path + "' has no component " +
                                       (f.type.empty() ? std::string("of the field's type") : f.type) +
                                       " number " + std::to_string(f.index));
                        continue;
                    }
                } else if (!f.type.empty()) {
                    for (auto& comp : g->_components)
                        if (comp->_type && comp->_type->name == f.type) c = comp.get();
                    if (!c) {
                        FieldError(where, type, field,
                                   "object '" + f.path + "' has no " + f.type + " component");
                        continue;
                    }
                } else {
                    // With neither type nor index, the component is chosen by the C++ type of the
                    // field, through the function stored in its description.
                    c = f.desc->findOn(g);
                    if (!c) {
                        const TypeInfo* t =
                            f.desc->targetType ? TypeRegistry::Find(*f.desc->targetType) : nullptr;
                        FieldError(where, type, field,
                                   "object '" + f.path + "' has no " +
                                       (t ? t->name : std::string("matching")) + " component");
                        continue;
                    }
                }
                target = c;
            }
            // The cast inside assign has the last word: a component found by type name that does
            // not fit the field leaves it null and is reported here.
            if (!f.desc->assign(f.field, target))
                FieldError(where, type, field, "object '" + f.path + "' is not of the referenced type");
        }
        _fixups.clear();
    }

    void AfterLoad() {
        // Runs after Resolve, so a hook can follow the references of its component. Components of
        // a nested template come before those its instance adds, as they were built first.
        for (Component* c : _created) c->OnAfterLoad();
        _created.clear();
    }

    static GameObject* Place(TemplateLoader& L, std::unique_ptr<GameObject> root, GameObject* parent);
};

// Puts a built root in place (inactive), resolves, runs after-load hooks, then activates it.
GameObject* TemplateLoader::Place(TemplateLoader& L, std::unique_ptr<GameObject> root, GameObject* parent) {
    // Taken before ownership moves to the parent or the scene, which is why the pointer can still
    // be used and returned.
    GameObject* raw = root.get();
    bool active = raw->ActiveSelf();
    raw->_activeSelf = false; // no hook runs until the whole tree is in place
    if (parent) {
        raw->_parent = parent;
        parent->_children.push_back(std::move(root));
    } else {
        raw->_scene = World::ActiveScene();
        raw->_scene->_roots.push_back(std::move(root));
    }
    raw->transform()->MarkDirty();
    // No pending roots are needed: templates are built without a scene, so each queued reference
    // has a base to search from.
    L.Resolve(nullptr);
    L.AfterLoad();
    // The authored flag comes back last, when references are set and after-load hooks have run. A
    // root written as inactive stays inactive.
    raw->SetActive(active);
    return raw;
}

// Null means that the file or its top object could not be used. Smaller errors still give an
// object, with the bad parts left out or at their defaults, so a caller who cares must pass a
// report: without one the messages are lost.
GameObject* Templates::Instantiate(const std::string& path, GameObject* parent, LoadReport* report) {
    LoadReport local;
    LoadReport& rep = report ? *report : local;
    const Parsed& p = Parse(path);
    if (!p.ok) {
        rep.Add(path + ": " + p.error);
        return nullptr;
    }
    TemplateLoader L(path, rep);
    // The file itself opens the stack, so a child that names it again is caught as a cycle.
    L._stack.push_back(path);
    auto root = L.BuildRoot(p.json, "", nullptr, nullptr);
    if (!root) return nullptr;
    return TemplateLoader::Place(L, std::move(root), parent);
}

// The same as Instantiate for JSON held in memory. The text bypasses the cache, and label takes
// the place of the file name in messages. It is not a path to compare with, so the stack starts
// empty.
GameObject* Templates::InstantiateText(std::string_view json, const std::string& label, GameObject* parent,
                                       LoadReport* report) {
    LoadReport local;
    LoadReport& rep = report ? *report : local;
    Json j;
    if (std::string why; !jsonread::Parse(json, j, &why)) {
        rep.Add(label + ": " + why);
        return nullptr;
    }
    TemplateLoader L(label, rep);
    auto root = L.BuildRoot(j, "", nullptr, nullptr);
    if (!root) return nullptr;
    return TemplateLoader::Place(L, std::move(root), parent);
}

// Runs the steps of a spread-out load in one go. Null comes from Parse alone: roots that cannot be
// built are reported and the scene is made from the others.
Scene* Templates::LoadScene(const std::string& path, bool additive, LoadReport* report) {
    SceneBuild build(path, report);
    if (!build.Parse()) return nullptr;
    while (build.BuildNext()) {
    }
    build.Resolve();
    return build.Activate(additive);
}

struct SceneBuild::Impl {
    Impl(std::string p, LoadReport* report)
        : path(std::move(p)), rep(report ? *report : local), loader(path, rep) {}
    // Declaration order matters, because members are initialised in it: loader takes path and rep,
    // and rep may refer to local, so these three have to come first.
    std::string path;
    LoadReport local;
    LoadReport& rep;
    TemplateLoader loader;
    Json json; // a copy: the parse cache may be cleared while the build is spread over frames
    std::string name;
    // Marks references as scene paths while the roots are built; it is never registered and holds nothing.
    Scene staging;
    // Built roots wait here, owned by the build and belonging to no scene. A build dropped before
    // Activate frees them with it.
    std::vector<std::unique_ptr<GameObject>> roots;
    size_t next = 0;
    bool parsed = false;
    bool resolved = false;
    bool activated = false;
};

SceneBuild::SceneBuild(std::string path, LoadReport* report)
    : _impl(std::make_unique<Impl>(std::move(path), report)) {}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Parse() {
    Impl& m = *_impl;
    assert(!m.parsed && "SceneBuild::Parse called twice");
    const Parsed& p = engine::Parse(m.path);
    if (!p.ok) {
        m.rep.Add(m.path + ": " + p.error);
        return false;
    }
    if (!IsScene(p.json)) {
        m.rep.Add(m.path + ": not a scene (a scene template has \"scene\": true)");
        return false;
    }
    m.json = p.json;
    // The path serves as the name until a valid "name" key replaces it.
    m.name = m.path;
    CheckSceneKeys(m.path, m.json, m.rep, &m.name);
    m.loader._stack.push_back(m.path);
    m.parsed = true;
    return true;
}

// Counts the entries in the file, including ones that will fail to build. Before Parse the JSON is
// null, find gives its end and the result is 0.
int SceneBuild::RootCount() const {
    const Json& j = _impl->json;
    auto it = j.find("children");
    return it != j.end() && it->is_array() ? static_cast<int>(it->size()) : 0;
}

int SceneBuild::BuiltCount() const {
    return static_cast<int>(_impl->next);
}

bool SceneBuild::BuildNext() {
    Impl& m = *_impl;
    assert(m.parsed && !m.resolved && "SceneBuild::BuildNext belongs between Parse and Resolve");
    if (m.next >= static_cast<size_t>(RootCount())) return false;
    // The counter moves on before the build, so a root that fails still counts. BuiltCount
    // therefore reaches RootCount, and the return value tells that an entry was handled, not that
    // it gave an object.
    size_t i = m.next++;
    // The staging scene goes in with a null base, which marks the root's references as scene
    // paths.
    auto r = m.loader.BuildRoot(m.json["children"][i], "/children/" + std::to_string(i), nullptr, &m.staging);
    if (r) m.roots.push_back(std::move(r));
    return true;
}

void SceneBuild::Resolve() {
    Impl& m = *_impl;
    assert(m.parsed && !m.resolved && "SceneBuild::Resolve runs once, after Parse");
    // The roots are in no scene yet, so they are passed in for the search. References between
    // roots work in either direction because the caller has built them all by now.
    m.loader.Resolve(&m.roots);
    m.loader.AfterLoad();
    m.resolved = true;
}

Scene* SceneBuild::Activate(bool additive) {
    Impl& m = *_impl;
    assert(m.resolved && !m.activated && "SceneBuild::Activate runs once, after Resolve");
    m.activated = true;
    // Ownership of the roots passes to the new scene, and the vector comes back empty.
    return Templates::PlaceScene(m.name, m.path, m.roots, additive);
}

Scene* Templates::PlaceScene(const std::string& name, const std::string& path,
                             std::vector<std::unique_ptr<GameObject>>& roots, bool additive) {
    Scene* previous = World::ActiveScene();
    Scene* scene = World::CreateScene(name, additive);
    scene->path = path;
    // The roots are placed with their authored active flags but no hook has run yet; then each active root
    // goes live in order. A hook of an earlier root may activate or deactivate a later one: that change
    // stands (activating an object twice runs its hooks once).
    std::vector<Ref<GameObject>> placed;
    for (auto& r : roots) {
        GameObject* raw = r.get();
        // Held weakly, since a hook of one root may destroy another: the reference then reads null
        // and the loop below skips it. Going through this list also keeps that loop independent of
        // roots that hooks add to the scene.
        placed.emplace_back(raw);
        raw->_scene = scene;
        scene->_roots.push_back(std::move(r));
    }
    roots.clear();
    // The scene's objects go live with it as the active scene, so that objects they create land in it.
    World::SetActiveScene(scene);
    for (auto& g : placed)
        if (GameObject* raw = g.Get(); raw && raw->ActiveSelf() && !raw->_destroying)
            World::ActivateTree(raw);
    // An additive load borrows the active role just for the hooks above and then hands it back.
    if (additive && previous && previous->IsLoaded()) World::SetActiveScene(previous);
    return scene;
}

// Builds the file as a load would, but places nothing and runs no after-load hook. When assets is
// given, it receives the asset paths met in fields.
bool Templates::Check(const std::string& path, LoadReport& report, std::vector<AssetUse>* assets) {
    // The report may already hold errors from other files; the result is about those added from
    // here on.
    size_t before = report.errors.size();
    const Parsed& p = Parse(path);
    if (!p.ok) {
        report.Add(path + ": " + p.error);
        return false;
    }
    if (p.json.is_object() && p.json.contains("scene") && !p.json["scene"].is_boolean()) {
        report.Add(path + ": /scene: expected true or false, got " + TypeName(p.json["scene"]));
        return false;
    }
    if (IsScene(p.json)) {
        // Scenes are checked as a tree under a throwaway holder: references start at a root's name.
        CheckSceneKeys(path, p.json, report, nullptr);
        auto children = p.json.find("children");
        // The holder makes the roots children of one object, so a path such as "A/B" searched from
        // it begins with a root's name. It keeps them under "children", so the positions in
        // messages match the real file.
        Json holder = {
            {"name", ""},
            {"children", children != p.json.end() && children->is_array() ? *children : Json::array()}};
        TemplateLoader L(path, report);
        L._assets = assets;
        L._stack.push_back(path);
        auto root = L.BuildRoot(holder, "", nullptr, nullptr);
        if (root) L.Resolve(nullptr);
        return report.errors.size() == before;
    }
    TemplateLoader L(path, report);
    L._assets = assets;
    L._stack.push_back(path);
    auto root = L.BuildRoot(p.json, "", nullptr, nullptr);
    if (root) L.Resolve(nullptr);
    // Nothing ran a hook; the tree is freed as it is.
    return report.errors.size() == before;
}

bool Templates::IsTemplateFile(const std::string& path) {
    const Parsed& p = Parse(path);
    // A file that cannot be parsed counts as a template, so filtering by this test does not hide
    // it from a later Check, which reports the error.
    if (!p.ok) return true;
    const Json& j = p.json;
    return j.is_object() && (j.contains("scene") || j.contains("components") || j.contains("children") ||
                             j.contains("template") || j.contains("transform"));
}

// Lets changed files be read again. References returned by Parse end here, so this must not run
// while a template is being built; SceneBuild keeps its own copy of the scene's JSON.
void Templates::ClearCache() {
    Cache().clear();
}

// ---- saving
// ------------------------------------------------------------------------------------------------

namespace {

Json WriteValue(const void* addr, const FieldDesc& f, const GameObject* root);

// For root > A > B the chain is B, A and the path "A/B"; root itself gives an empty path and its
// name is left out, as the loader searches from the root. Because empty is a real answer, "\x1f"
// stands for no path. If the walk met root, the last item in the chain is a direct child of it.
std::string PathFrom(const GameObject* root, const GameObject* g) {
    std::vector<const GameObject*> chain;
    for (const GameObject* x = g; x && x != root; x = x->Parent()) chain.push_back(x);
    if (!chain.empty() && chain.back()->Parent() != root) return "\x1f"; // outside the saved tree
    if (chain.empty() && g != root) return "\x1f";
    std::string p;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!p.empty()) p += '/';
        p += (*it)->name;
    }
    return p;
}

// The counterpart of ReadValue: for each kind it writes a form that ReadValue accepts. root is the
// top of the saved tree, from which reference paths are counted.
Json WriteValue(const void* addr, const FieldDesc& f, const GameObject* root) {
    switch (f.kind) {
    case FieldKind::Bool:
        return *static_cast<const bool*>(addr);
    case FieldKind::Int:
        return *static_cast<const int32_t*>(addr);
    case FieldKind::Enum: {
        int64_t v = f.enumSize == 1   ? *static_cast<const int8_t*>(addr)
                    : f.enumSize == 2 ? *static_cast<const int16_t*>(addr)
                    : f.enumSize == 8 ? *static_cast<const int64_t*>(addr)
                                      : *static_cast<const int32_t*>(addr);
        return jsonread::WriteEnum(v, f.enumNames);
    }
    case FieldKind::Float:
        return *static_cast<const float*>(addr);
    case FieldKind::Double:
        return *static_cast<const double*>(addr);
    case FieldKind::String:
        return *static_cast<const std::string*>(addr);
    case FieldKind::Vec2: {
        auto v = *static_cast<const glm::vec2*>(addr);
        return Json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
        auto v = *static_cast<const glm::vec3*>(addr);
        return Json::array({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
        auto v = *static_cast<const glm::vec4*>(addr);
        return Json::array({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Quat: {
        auto q = *static_cast<const glm::quat*>(addr);
        // Saved as the four components and not as angles, which spares a conversion on each save
        // and load.
        return Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
    }
    case FieldKind::Color: {
        auto c = *static_cast<const Color*>(addr);
        return Json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Template:
        return static_cast<const TemplateRef*>(addr)->path;
    case FieldKind::Asset:
        return static_cast<const AssetRef*>(addr)->path;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
        Object* o = f.read(addr);
        // A target that was destroyed is saved as null, and so is one outside the saved tree, as
        // its path would mean nothing in the file.
        if (!o) return nullptr;
        const GameObject* g = dynamic_cast<const GameObject*>(o);
        const Component* c = dynamic_cast<const Component*>(o);
        if (c) g = c->gameObject();
        std::string p = PathFrom(root, g);
        if (p == "\x1f") return nullptr;
        if (f.kind == FieldKind::ObjectRef && c)
            return Json{{"path", p}, {"type", std::string(c->TypeName())}};
        // A path alone is enough when loading would find this same component. Otherwise the
        // position is added: the second Spinner on A becomes {"path": "A", "type": "Spinner",
        // "index": 1}, and Resolve counts in the same way.
        if (c && f.findOn && f.findOn(const_cast<GameObject*>(g)) != c) {
            // Not the first of its kind on the object: name it by type and position among that type.
            int k = 0;
            for (auto& comp : g->Components()) {
                if (comp.get() == c) break;
                if (comp->TypeName() == c->TypeName()) ++k;
            }
            return Json{{"path", p}, {"type", std::string(c->TypeName())}, {"index", k}};
        }
        return p;
    }
    case FieldKind::List: {
        Json a = Json::array();
        // The cast is there because listAt takes a mutable pointer; the list is only read.
        void* mut = const_cast<void*>(addr);
        size_t n = f.listSize(addr);
        for (size_t i = 0; i < n; ++i) a.push_back(WriteValue(f.listAt(mut, i), *f.element, root));
        return a;
    }
    case FieldKind::Record: {
        Json o = Json::object();
        void* mut = const_cast<void*>(addr);
        for (auto& rf : f.record->fields) o[rf.name] = WriteValue(rf.access(mut), rf, root);
        return o;
    }
    }
    return nullptr;
}

// Writes g and its descendants in full, so an instance of a template is saved as plain objects
// without a "template" key. root stays the same through the recursion, because reference paths
// start there at every depth.
Json SaveObject(const GameObject* g, const GameObject* root) {
    Json j = Json::object();
    j["name"] = g->name;
    if (!g->ActiveSelf()) j["active"] = false;
    if (g->Tag() != "Untagged") j["tag"] = g->Tag();
    if (g->Layer() != 0) {
        const std::string& ln = Layers::NameOf(g->Layer());
        // The loader takes a name or a number; the number is used for a layer that has no name.
        j["layer"] = ln.empty() ? Json(g->Layer()) : Json(ln);
    }
    const Transform* t = g->transform();
    Json tj = Json::object();
    glm::vec3 p = t->LocalPosition(), s = t->LocalScale();
    glm::quat q = t->LocalRotation();
    if (p != glm::vec3(0.0f)) tj["pos"] = Json::array({p.x, p.y, p.z});
    // glm takes w first, so this compares with the identity rotation. The comparison is exact: a
    // rotation that is off by the last digit is still written.
    if (q != glm::quat(1, 0, 0, 0)) tj["rot"] = Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
    if (s != glm::vec3(1.0f)) tj["scale"] = Json::array({s.x, s.y, s.z});
    if (!tj.empty()) j["transform"] = tj;
    Json comps = Json::array();
    // Components without a registered type are left out, since nothing describes their fields and
    // the loader could not create them.
    for (auto& c : g->Components()) {
        // The plain transform is the "transform" key; a transform type (creatable) is saved as a component.
        if (!c->Type() || (c.get() == g->transform() && !c->Type()->create)) continue;
        Json cj = Json::object();
        cj["type"] = c->Type()->name;
        if (!c->Enabled()) cj["enabled"] = false;
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* ti = c->Type(); ti; ti = ti->Base()) chain.insert(chain.begin(), ti);
        // Base types first, as in ReadComponent. When a derived type repeats a field name, its
        // value is written last and takes the key, which is the field that loading will set.
        for (const TypeInfo* ti : chain) {
            void* self = ti->self(const_cast<Component*>(c.get()));
            for (auto& f : ti->fields) cj[f.name] = WriteValue(f.access(self), f, root);
        }
        comps.push_back(cj);
    }
    if (!comps.empty()) j["components"] = comps;
    if (g->ChildCount() > 0) {
        Json ch = Json::array();
        for (int i = 0; i < g->ChildCount(); ++i) ch.push_back(SaveObject(g->Child(i), root));
        j["children"] = ch;
    }
    return j;
}

} // namespace

// The object is its own root, so references inside the tree become paths below it. The text is
// indented by two spaces per level.
std::string Templates::Save(const GameObject* root) {
    return SaveObject(root, root).dump(2);
}

} // namespace engine
