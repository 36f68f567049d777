#pragma once
// Cameras: each draws the mesh renderers of its culling mask into its target (a render target, or the
// screen), in order of depth. Before it culls and after it renders, the components on the camera's object
// are told (OnBeforeCull / OnAfterRender), so they can change the camera or read what it drew.
//
// A camera looks along its +z with +y up (left-handed). Its view matrix is the inverse of its object's
// position and rotation (scale ignored); the projection maps near..far to GL's -1..1 depth range.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderTarget;
class Shader;

enum class CameraClear { Color = 0, DepthOnly = 1, Nothing = 2 };

class Camera;

// Something besides mesh renderers that cameras draw (particle systems). Each camera without a replacement
// shader calls DrawFor after its renderers, with its view and projection published, for every registered
// drawable whose layer its culling mask has, in the order they were added.
class CameraDrawable {
public:
    virtual ~CameraDrawable() = default;
    virtual int DrawLayer() const = 0;
    virtual void DrawFor(const Camera& camera) = 0;
};

class Camera : public Component {
public:
    CameraClear clearFlags = CameraClear::Color;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    float depth = 0.0f;   // lower draws first
    int cullingMask = -1; // layers drawn, one bit a layer (-1: all)
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height, metres
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClip = 0.3f;         // metres
    float farClip = 1000.0f;

    // Where it draws; null: the screen (see SetScreen).
    std::shared_ptr<RenderTarget> targetTexture;
    // With a target: a render that would send the GL exactly what the last one sent (same target, clear,
    // meshes, programs and uniform values, nothing textured or animated) leaves the target as it is.
    // The hooks still run; LastRenderSkipped tells them.
    bool skipWhenUnchanged = false;
    bool LastRenderSkipped() const { return _skipped; }

    // Width over height: the value set, else that of the target.
    float Aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { _aspect = 0.0f; }
    // Size of the target in pixels.
    int PixelWidth() const;
    int PixelHeight() const;

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Pixels of the target from its lower-left corner; z is the distance in front of the camera in metres.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

    // Draw every renderer whose material's shader has a sub-shader tagged tagKey with the sub-shader of
    // shader that has the same value for it (all its passes, with the renderer's material values);
    // renderers without the tag, or whose value shader lacks, are not drawn. An empty tagKey draws every
    // renderer with shader's first sub-shader.
    void SetReplacementShader(std::shared_ptr<Shader> shader, std::string tagKey);
    void ResetReplacementShader();
    const std::shared_ptr<Shader>& ReplacementShader() const { return _replacement; }

    // Enabled cameras on active objects, sorted by depth (stable for equal depths).
    static void Collect(std::vector<Camera*>& out);
    // Tells the object's components, binds the target, clears it as the flags say, publishes the view,
    // projection, time and lights to the globals, draws the renderers (by material queue), tells the
    // components again, and binds what was bound before.
    void Render();
    // Renders every enabled camera in order of depth.
    static void RenderAll();
    // The framebuffer and size that cameras without a target draw into. Until it is called (and after a
    // call with a size of 0), the screen is whatever framebuffer and viewport are bound when a camera
    // renders.
    static void SetScreen(uint32_t framebuffer, int width, int height);
    // Binds the screen and its viewport: the framebuffer of SetScreen, else the one that was bound when the
    // outermost camera now rendering began (what a camera without a target would draw into). Lets a
    // camera's after-render hook draw its post effects onto the screen.
    static void BindScreen();
    // The camera rendering now (inside its hooks and draws), else null.
    static Camera* Current() { return s_current; }
    // Registry of extra drawables; adding twice keeps one entry. A drawable removes itself before it goes.
    static void AddDrawable(CameraDrawable* d);
    static void RemoveDrawable(CameraDrawable* d);

    static void Reflect(TypeBuilder<Camera>& b);

private:
    void GatherItems();
    // False when the drawing cannot be summed up (textured or animated draws).
    bool DrawSignature(uint64_t& hash) const;
    void DrawRenderers();
    void PublishLights(glm::vec3 cameraPos) const;

    float _aspect = 0.0f; // 0: from the target
    std::shared_ptr<Shader> _replacement;
    std::string _replacementTag;
    bool _skipped = false;
    bool _hasSignature = false;
    uint64_t _signature = 0;
    static inline Camera* s_current = nullptr;
};

} // namespace engine
