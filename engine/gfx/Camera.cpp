/*
 * Draws the scene as each camera sees it, into a target texture, the screen set by SetScreen or
 * the framebuffer already bound, and converts between world and pixel positions. RenderAll goes
 * through the cameras by depth; Render runs the component hooks, binds the target and publishes
 * matrices and lights as shader globals. GatherItems then fills one shared, sorted list, which
 * DrawSignature hashes to see whether the drawing can be skipped and DrawRenderers draws. Render
 * may be called from another camera's hooks, so it saves and restores the current camera, the
 * framebuffer and the viewport.
 */
#include "engine/gfx/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/PointLight.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cassert>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<Camera>("Camera");
// Content writes these by name.
const bool s_enumNames = RegisterEnum<CameraClear>({{"Color", CameraClear::Color},
                                                    {"DepthOnly", CameraClear::DepthOnly},
                                                    {"Nothing", CameraClear::Nothing}});

// Until set is true the other members are ignored and cameras draw into whatever the caller has
// bound.
struct Screen {
    bool set = false;
    GLuint fbo = 0;
    int width = 0, height = 0;
};
Screen s_screen;
// The framebuffer and viewport bound when the outermost camera began rendering (the screen when SetScreen
// was never called).
struct Entry {
    GLint fbo = 0;
    GLint viewport[4] = {0, 0, 0, 0};
};
Entry s_entry;

// Never freed: drawables owned by objects that outlive static destruction still remove themselves.
std::vector<CameraDrawable*>& Drawables() {
    static auto* list = new std::vector<CameraDrawable*>();
    return *list;
}

// Size of the bound viewport: the screen's when SetScreen was never called.
glm::ivec2 ViewportSize() {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    return {vp[2], vp[3]};
}

// Restores the caller's framebuffer and viewport when a camera is done.
struct TargetScope {
    GLint fbo = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    TargetScope() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    ~TargetScope() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
};

// Plain pointers that are not owned and are meant to last for one Render only. shader is the
// replacement shader when the camera has one, and subShader is an index into that shader, not into
// the material's own.
struct DrawItem {
    MeshRenderer* renderer;
    const Mesh* mesh;
    const Material* material;
    const Shader* shader;
    int subShader;
    int queue;
    float sortKey; // transparent queues: minus the distance, so that far ones come first
};

} // namespace

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("clearFlags", &Camera::clearFlags);
    b.Field("backgroundColor", &Camera::backgroundColor);
    b.Field("depth", &Camera::depth);
    b.Field("cullingMask", &Camera::cullingMask);
    b.Field("orthographic", &Camera::orthographic);
    b.Field("orthographicSize", &Camera::orthographicSize);
    b.Field("fieldOfView", &Camera::fieldOfView);
    b.Field("nearClip", &Camera::nearClip);
    b.Field("farClip", &Camera::farClip);
}

// ---- geometry ---------------------------------------------------------------------------------------------

int Camera::PixelWidth() const {
    // The target texture comes first, then the screen, then the bound viewport. In the last case
    // the answer depends on what is bound at the moment of the call.
    if (targetTexture) return targetTexture->Width();
    return s_screen.set ? s_screen.width : ViewportSize().x;
}

int Camera::PixelHeight() const {
    if (targetTexture) return targetTexture->Height();
    return s_screen.set ? s_screen.height : ViewportSize().y;
}

float Camera::Aspect() const {
    // Zero stands for "not set" and leaves the ratio to the target's size, 1920 x 1080 giving
    // about 1.78. A target without height gives 1 instead of a division by zero.
    if (_aspect > 0.0f) return _aspect;
    int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

void Camera::SetAspect(float aspect) {
    assert(aspect > 0.0f && "an aspect ratio is positive (ResetAspect goes back to the target's)");
    // With asserts compiled out, a ratio that is not positive acts like ResetAspect.
    _aspect = aspect > 0.0f ? aspect : 0.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform* t = transform();
    // Built from position and rotation alone, so a scale on the camera's object or its parents
    // does not stretch the view.
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (orthographic) {
        // orthographicSize is half the visible height: 5 at an aspect of 2 shows 20 by 10 units.
        float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    // Both projections are left-handed with depth from -1 to 1, so the camera looks along +z and
    // view-space z is positive in front of it. The two point conversions below depend on that.
    return glm::perspectiveLH_NO(fieldOfView * DEG2RAD, aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix() * view;
    // Under perspective, w is zero for a point in the camera's own plane. It is then reported at
    // the centre of the target rather than at infinity.
    glm::vec2 ndc = clip.w != 0.0f ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    // Pixels count from the bottom left. z is the distance along the view direction, not a
    // depth-buffer value, which is the form ScreenToWorldPoint takes back; a negative z tells that
    // the point is behind the camera.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(PixelWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(PixelHeight()), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    int w = std::max(PixelWidth(), 1), h = std::max(PixelHeight(), 1);
    // Maps pixels to -1..1: x = 600 on a target 800 wide gives 0.5.
    glm::vec2 ndc(screen.x / static_cast<float>(w) * 2.0f - 1.0f,
                  screen.y / static_cast<float>(h) * 2.0f - 1.0f);
    // Half the height of the view at that depth. A field of view of 60 degrees at z = 10 gives 10
    // * tan(30°), about 5.77; an orthographic view has the same height at every depth.
    float halfH = orthographic ? orthographicSize : screen.z * std::tan(fieldOfView * DEG2RAD * 0.5f);
    glm::vec3 view(ndc.x * halfH * Aspect(), ndc.y * halfH, screen.z);
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(view, 1.0f));
}

// An empty tagKey draws every object with the replacement's first sub-shader; otherwise
// GatherItems matches sub-shaders by the value of this tag.
void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, std::string tagKey) {
    _replacement = std::move(shader);
    _replacementTag = std::move(tagKey);
}

void Camera::ResetReplacementShader() {
    _replacement.reset();
    _replacementTag.clear();
}

// ---- rendering --------------------------------------------------------------------------------------------

void Camera::Collect(std::vector<Camera*>& out) {
    out.clear();
    for (Component* c : World::LiveComponents())
        if (auto* cam = dynamic_cast<Camera*>(c)) out.push_back(cam);
    // Lower depth draws first, so higher ones land on top. The stable sort keeps cameras of equal
    // depth in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

void Camera::SetScreen(uint32_t framebuffer, int width, int height) {
    // A width or height that is not positive switches the screen off again, and cameras return to
    // the framebuffer they find bound.
    s_screen = {width > 0 && height > 0, framebuffer, width, height};
}

void Camera::BindScreen() {
    if (s_screen.set) {
        glBindFramebuffer(GL_FRAMEBUFFER, s_screen.fbo);
        glViewport(0, 0, s_screen.width, s_screen.height);
        return;
    }
    // Uses the state saved by the outermost camera, so a nested camera also gets back to the real
    // output and not to its parent's target.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_entry.fbo));
    glViewport(s_entry.viewport[0], s_entry.viewport[1], s_entry.viewport[2], s_entry.viewport[3]);
}

void Camera::AddDrawable(CameraDrawable* d) {
    // Adding the same drawable twice has no effect, so it is drawn once per camera.
    if (std::find(Drawables().begin(), Drawables().end(), d) == Drawables().end()) Drawables().push_back(d);
}

void Camera::RemoveDrawable(CameraDrawable* d) {
    Drawables().erase(std::remove(Drawables().begin(), Drawables().end(), d), Drawables().end());
}

void Camera::RenderAll() {
    static std::vector<Camera*> cameras;
    Collect(cameras);
    for (Camera* c : cameras) c->Render();
}

void Camera::Render() {
    Camera* previous = s_current;
    s_current = this;
    TargetScope restore;
    // Only the outermost camera records the entry state; a nested one would record its parent's
    // target.
    if (!previous)
        s_entry = {restore.fbo,
                   {restore.viewport[0], restore.viewport[1], restore.viewport[2], restore.viewport[3]}};
    GameObject* go = gameObject();
    // Indexed, with the size read again each time, because a hook may add components and so move
    // the list's storage.
    for (size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (c->IsActiveAndEnabled()) c->OnBeforeCull(*this);
    }

    if (targetTexture) {
        targetTexture->Bind();
    } else {
        if (s_screen.set) {
            glBindFramebuffer(GL_FRAMEBUFFER, s_screen.fbo);
            glViewport(0, 0, s_screen.width, s_screen.height);
        } else {
            // Bound again although it was bound on entry, since the hooks above may have rendered
            // elsewhere.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore.fbo));
            glViewport(restore.viewport[0], restore.viewport[1], restore.viewport[2], restore.viewport[3]);
        }
    }

    // Taken after the hooks, which may move the camera. The globals below also have to be set
    // after them, because a camera rendered from a hook leaves its own values there.
    glm::mat4 v = WorldToCameraMatrix(), p = ProjectionMatrix();
    glm::vec3 pos = transform()->Position();
    static const int idV = PropertyToID("_MatrixV"), idP = PropertyToID("_MatrixP"),
                     idVP = PropertyToID("_MatrixVP"), idPos = PropertyToID("_WorldSpaceCameraPos"),
                     idTime = PropertyToID("_Time");
    Shader::SetGlobalMatrix(idV, v);
    Shader::SetGlobalMatrix(idP, p);
    Shader::SetGlobalMatrix(idVP, p * v);
    Shader::SetGlobalVector(idPos, glm::vec4(pos, 1.0f));
    Shader::SetGlobalVector(idTime,
                            glm::vec4(static_cast<float>(Time::GameTime()), Time::DeltaTime(), 0.0f, 0.0f));
    PublishLights(pos);

    // A target the GL refused (reported when it was made) is left alone.
    bool drawable = !targetTexture || targetTexture->IsCreated();
    // Has to run before DrawSignature, which reads the list it fills.
    if (drawable) GatherItems();
    _skipped = false;
    if (drawable && skipWhenUnchanged && targetTexture) {
        uint64_t signature = 0;
        bool known = DrawSignature(signature);
        // Skipping needs a known signature from both the previous check and this one, and the two
        // must be equal. When this one is unknown, _hasSignature becomes false, so the next frame
        // draws whatever its own signature is.
        _skipped = known && _hasSignature && signature == _signature;
        _hasSignature = known;
        _signature = signature;
        if (_skipped) drawable = false; // the target still holds exactly this drawing
    }
    if (drawable && clearFlags != CameraClear::Nothing) {
        // A clear ignores the viewport: the scissor keeps it inside. It obeys the write masks, which the
        // last pass may have left off.
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp[0], vp[1], vp[2], vp[3]);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (clearFlags == CameraClear::Color) {
            glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    if (drawable) DrawRenderers();

    // Runs for a skipped or refused target as well; _skipped is already settled by then.
    for (size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (c->IsActiveAndEnabled()) c->OnAfterRender(*this);
    }
    // The framebuffer and viewport are restored after this, when restore goes out of scope.
    s_current = previous;
}

void Camera::PublishLights(glm::vec3 cameraPos) const {
    static std::vector<PointLight*> lights;
    // Sorts a copy, so the order of PointLight's own list is left alone.
    lights = PointLight::Enabled();
    std::stable_sort(lights.begin(), lights.end(), [&](PointLight* a, PointLight* b) {
        return glm::distance(a->transform()->Position(), cameraPos) <
               glm::distance(b->transform()->Position(), cameraPos);
    });
    glm::vec4 pos[PointLight::MAX_LIGHTS] = {}, col[PointLight::MAX_LIGHTS] = {};
    // The nearest lights come first, so when there are more than MAX_LIGHTS the farthest ones are
    // dropped.
    int n = std::min(static_cast<int>(lights.size()), PointLight::MAX_LIGHTS);
    for (int i = 0; i < n; ++i) {
        const PointLight* l = lights[static_cast<size_t>(i)];
        pos[i] = glm::vec4(l->transform()->Position(), 1.0f);
        Color c = l->color * l->intensity;
        // The fourth component carries the range, and the intensity is already multiplied into the
        // colour.
        col[i] = glm::vec4(c.r, c.g, c.b, l->range);
    }
    static const int idCount = PropertyToID("_LightCount"), idPos = PropertyToID("_LightPos"),
                     idColor = PropertyToID("_LightColor");
    Shader::SetGlobalFloat(idCount, static_cast<float>(n));
    // Whole arrays are sent each time. Slots past the count hold zeros, so no light from an
    // earlier camera remains in them.
    Shader::SetGlobalVectorArray(idPos, pos);
    Shader::SetGlobalVectorArray(idColor, col);
}

namespace {

// Shared by all cameras: its contents belong to the camera that last called GatherItems.
std::vector<DrawItem>& Items() {
    static std::vector<DrawItem> items;
    return items;
}

} // namespace

void Camera::GatherItems() {
    std::vector<DrawItem>& items = Items();
    items.clear();
    glm::vec3 camPos = transform()->Position();
    for (MeshRenderer* r : MeshRenderer::Enabled()) {
        int layer = r->gameObject()->Layer();
        // Bit n of the mask shows layer n, so a mask of 5 shows layers 0 and 2. The cast to
        // unsigned makes the shift fill with zeros when the top bit is set.
        if (!((static_cast<uint32_t>(cullingMask) >> layer) & 1u)) continue;
        const Mesh* mesh = r->GetMesh().get();
        const Material* mat = r->GetMaterial().get();
        if (!mesh || !mat || !mat->GetShader()) continue;
        const Shader* shader = mat->GetShader().get();
        int sub = 0;
        if (_replacement) {
            // The first non-empty value of the tag in the object's own shader selects the
            // replacement's sub-shader with the same value. Objects without the tag, or whose
            // value has no match there, are left out of this camera's view.
            if (!_replacementTag.empty()) {
                std::string_view value;
                for (int i = 0; i < shader->SubShaderCount() && value.empty(); ++i)
                    value = shader->Tag(i, _replacementTag);
                if (value.empty()) continue;
                sub = _replacement->FindSubShader(_replacementTag, value);
                if (sub < 0) continue;
            } else if (_replacement->SubShaderCount() == 0) {
                continue;
            }
            // Only the shader is swapped. The material remains the object's own, so its
            // properties, keywords and queue still apply.
            shader = _replacement.get();
        }
        float key = 0.0f;
        // Distances 10 and 3 become -10 and -3, so the farther object sorts first and nearer ones
        // blend over it. Below the transparent queue the key stays 0, and objects in one queue
        // keep the order in which they were gathered.
        if (mat->renderQueue >= Material::QUEUE_TRANSPARENT)
            key = -glm::distance(r->transform()->Position(), camPos);
        items.push_back({r, mesh, mat, shader, sub, mat->renderQueue, key});
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.queue != b.queue ? a.queue < b.queue : a.sortKey < b.sortKey;
    });
}

// Needs a target texture and a list freshly filled by GatherItems. Returning false means the
// drawing cannot be summed up in a hash and has to be done; the partly built hash is then not to
// be compared.
bool Camera::DrawSignature(uint64_t& hash) const {
    hash = HASH_SEED;
    const RenderTarget* target = targetTexture.get();
    // Together with the address and size, this makes a target whose framebuffer has changed count
    // as different.
    GLuint fbo = target->Framebuffer();
    int size[2] = {target->Width(), target->Height()};
    FoldHash(hash, &target, sizeof target);
    FoldHash(hash, &fbo, sizeof fbo);
    FoldHash(hash, size, sizeof size);
    FoldHash(hash, &clearFlags, sizeof clearFlags);
    FoldHash(hash, &backgroundColor, sizeof backgroundColor);
    // Drawables are not drawn with a replacement shader, so they matter only without one. A single
    // visible one makes the result unknown.
    if (!_replacement)
        for (CameraDrawable* d : Drawables())
            if ((static_cast<uint32_t>(cullingMask) >> d->DrawLayer()) & 1u) return false; // animated
    // The object matrices a draw adds, as Graphics::DrawMeshPass sets them.
    static PropertySet draw;
    static const int o2w = PropertyToID("_ObjectToWorld"), w2o = PropertyToID("_WorldToObject");
    for (const DrawItem& it : Items()) {
        const glm::mat4& m = it.renderer->transform()->LocalToWorldMatrix();
        draw.SetMatrix(o2w, m);
        draw.SetMatrix(w2o, glm::inverse(m));
        // Stands in for the mesh's data: a change to the mesh is noticed only if its version
        // changes.
        uint64_t version = it.mesh->Version();
        FoldHash(hash, &version, sizeof version);
        PropertySources src{it.renderer->PropertyBlock(), it.material, &draw};
        // Covers the same passes as DrawRenderers. A pass that cannot be hashed gives up the whole
        // signature.
        for (int pass = 0; pass < it.shader->PassCount(it.subShader); ++pass)
            if (!it.shader->HashPass(it.subShader, pass, src, it.material->Keywords(), hash)) return false;
    }
    return true;
}

void Camera::DrawRenderers() {
    for (const DrawItem& it : Items()) {
        // All passes of one item are drawn before the next item, in the sorted order. Drawables
        // follow after every mesh, whatever its queue.
        const glm::mat4& m = it.renderer->transform()->LocalToWorldMatrix();
        for (int pass = 0; pass < it.shader->PassCount(it.subShader); ++pass)
            Graphics::DrawMeshPass(*it.mesh, m, *it.shader, it.subShader, pass, *it.material,
                                   it.renderer->PropertyBlock());
    }
    // DrawSignature makes the same exception, and the two must stay in step, or a skipped frame
    // could differ from a drawn one.
    if (_replacement) return;
    // By index: a draw that registers another drawable must not leave a dangling iterator.
    for (size_t i = 0; i < Drawables().size(); ++i) {
        CameraDrawable* d = Drawables()[i];
        if ((static_cast<uint32_t>(cullingMask) >> d->DrawLayer()) & 1u) d->DrawFor(*this);
    }
}

} // namespace engine
