#pragma once
// Named shader inputs: property ids and the sets of values that materials, property blocks and the global
// shader state hold. A draw looks each uniform up in its property block, then its material, then the
// per-draw values (object matrices), then the globals. A uniform found nowhere reads zero, a matrix
// identity and a sampler a white texture.

#include "engine/math/Color.h"

#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

// A stable small integer for a property or keyword name, the same for the whole run.
int PropertyToID(std::string_view name);
const std::string& PropertyName(int id);

enum class PropertyType { Float, Vector, Matrix, Texture, FloatArray, VectorArray };

struct PropertyValue {
    int id = -1;
    PropertyType type = PropertyType::Float;
    glm::vec4 vector{0.0f}; // Float: x
    glm::mat4 matrix{1.0f};
    std::shared_ptr<Texture> texture;
    std::vector<glm::vec4> array; // FloatArray: x of each element
};

class PropertySet {
public:
    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToID(name), v); }
    void SetFloat(int id, float v);
    // Stored as a float; an int uniform receives it truncated.
    void SetInt(std::string_view name, int v) { SetFloat(PropertyToID(name), static_cast<float>(v)); }
    void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
    void SetVector(std::string_view name, const glm::vec4& v) { SetVector(PropertyToID(name), v); }
    void SetVector(int id, const glm::vec4& v);
    void SetColor(std::string_view name, const Color& c) { SetVector(PropertyToID(name), c.ToVec4()); }
    void SetColor(int id, const Color& c) { SetVector(id, c.ToVec4()); }
    void SetMatrix(std::string_view name, const glm::mat4& m) { SetMatrix(PropertyToID(name), m); }
    void SetMatrix(int id, const glm::mat4& m);
    // Null unsets the texture (the sampler then reads white).
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetTexture(PropertyToID(name), std::move(t));
    }
    void SetTexture(int id, std::shared_ptr<Texture> t);
    void SetFloatArray(std::string_view name, std::span<const float> v) {
        SetFloatArray(PropertyToID(name), v);
    }
    void SetFloatArray(int id, std::span<const float> v);
    void SetVectorArray(std::string_view name, std::span<const glm::vec4> v) {
        SetVectorArray(PropertyToID(name), v);
    }
    void SetVectorArray(int id, std::span<const glm::vec4> v);

    // Absent values read as zero (a matrix as identity, a texture as null).
    float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
    float GetFloat(int id) const;
    glm::vec4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
    glm::vec4 GetVector(int id) const;
    Color GetColor(std::string_view name) const { return Color(GetVector(PropertyToID(name))); }
    Color GetColor(int id) const { return Color(GetVector(id)); }
    glm::mat4 GetMatrix(std::string_view name) const { return GetMatrix(PropertyToID(name)); }
    glm::mat4 GetMatrix(int id) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(PropertyToID(name));
    }
    std::shared_ptr<Texture> GetTexture(int id) const;

    bool HasProperty(std::string_view name) const { return Find(PropertyToID(name)) != nullptr; }
    bool HasProperty(int id) const { return Find(id) != nullptr; }
    const PropertyValue* Find(int id) const;
    void Remove(int id);
    void Clear() { _values.clear(); }
    bool Empty() const { return _values.empty(); }
    const std::vector<PropertyValue>& Values() const { return _values; }

private:
    PropertyValue& Slot(int id, PropertyType type);
    std::vector<PropertyValue> _values; // few per set: searched in order
};

// Where a draw looks its uniforms up, first to last; the globals come after these. Any may be null.
struct PropertySources {
    const PropertySet* block = nullptr; // per renderer (or the values a full-screen copy sets)
    const PropertySet* material = nullptr;
    const PropertySet* draw = nullptr; // per draw: object matrices
};

// A per-renderer set of values that take precedence over the renderer's material.
class MaterialPropertyBlock : public PropertySet {};

} // namespace engine
