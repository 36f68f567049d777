#pragma once
// The play camera: looks down at the level from behind and above and frames the current focus target
// together with the thumb. It glides between targets, damps its position and look point, raises its angle
// when the ground would hide the target (peeking), backs off when the thumb or the target leaves the
// picture, and lets two fingers orbit and zoom it, drifting back once the fingers are gone. Sits on the
// main camera, whose local position is game space. Runs after all updates, on scaled time: it stands still
// while the game is paused.
//
// Layering: game/gameplay builds on game/core, game/ground, game/rendering, game/persistence,
// game/services, game/ads and game/ui.

#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Camera;
class Transform;
struct PointerEventData;
} // namespace engine
class FocusPoint;
class IFocus;

class CamFocusM : public StonComponent<CamFocusM> {
public:
    static constexpr float BASE_DISTANCE = 1.56f;  // world units from the focus point at angle rate 0
    static constexpr float BASE_ROT_Y = 27.8f;     // heading of the view, degrees about the up axis
    static constexpr float MIN_ANGLE_RATE = 0.32f; // 0..1 of the way from a level view to straight down
    static constexpr float MOVE_DAMP = 1.5f;       // per second
    static constexpr float LOOK_DAMP = 1.5f;       // per second

    engine::Ref<FocusPoint> DefaultIF; // the target before any level sets one

    HCallback<> eventCF; // the focus changed; never none

    CamFocusM();

    // Switch to ft over dur scaled seconds (0: at once, but the camera still glides there damped).
    void SetFocus(IFocus* ft, float dur);
    // SetFocus(ft, 0) and one update long enough to finish every damped move: the camera jumps.
    void SetFocusImmediately(IFocus* ft);
    // The camera's offset from the focus point for an angle rate 0..1 (0: level, from behind, at heading
    // BASE_ROT_Y; 1: straight down), nearer as it rises.
    static glm::vec3 CalcOffsetV(float angRate);
    // The current target; null once its object is gone.
    IFocus* CurFocus() const;

    void AddEventChengedFocus(const HCallback<>::Entry& f) { eventCF.AddUnique(f); }
    void RemEventChengedFocus(const HCallback<>::Entry& f) { eventCF.Remove(f); }

    // One camera step of dt scaled seconds; LateUpdate runs it with the frame time, and never at dt 0.
    void UpdateCam(float dt);
    // The two fingers' step of this frame: movements orbit, the change of their spread zooms. Positions and
    // movements in screen pixels.
    void TwoTchInput(const engine::PointerEventData& p0, const engine::PointerEventData& p1);

    // The two-finger offsets, wanted and damped: (pitch, yaw) in degrees, zoom as a fraction of the
    // distance to the look point (positive: nearer).
    glm::vec2 Rot2Tch() const { return _rot2Tch; }
    glm::vec2 Rot2TchDamp() const { return _rot2TchDamp; }
    float Zoom2Tch() const { return _zoom2Tch; }
    float Zoom2TchDamp() const { return _zoom2TchDamp; }
    bool UsingTchAdjust() const { return _usingTchAdjust; }
    float PreAngRate() const { return _preAngRate; }
    float FinOverFlow() const { return _finOverFlow; }
    // The damped camera position and look point, before back-off and the two-finger adjust.
    glm::vec3 FinCamPos() const { return _finCamPos; }
    glm::vec3 FinFcusPos() const { return _finfcusPos; }

    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<CamFocusM>& b);

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    float AngleRate(glm::vec3 tPos, glm::vec3 cPos, float dt);
    void ReadTwoTch();
    void TchAdjust(float dt);
    // The larger distance from the picture's centre of a point's viewport x and y (0.5 on the edge).
    float ViewportEdge(glm::vec3 world) const;
    engine::Camera* Cam();

    static const glm::vec3 DEFAULT_OFFSET_;

    engine::Ref<engine::Transform> _camTra;
    engine::Ref<engine::Camera> _camC;

    engine::RefAs<IFocus> _mainIF;
    bool _focusSetOnce = false;
    glm::vec3 _mainPos{0.0f};
    bool _usePeek = false;
    bool _useUniqueCamPos = false;
    glm::vec3 _uniqueCamPos{0.0f};
    float _wantFcusRate = 0.5f;

    float _twVal = 1.0f; // 0..1, progress of the glide to the current target
    glm::vec3 _stWantMainPos{0.0f}, _stCamPos{0.0f};
    float _stFcusRate = 0.5f;
    glm::vec3 _twedMainPos{0.0f}, _twedCamPos{0.0f};
    float _twedFcusRate = 0.5f;

    glm::vec3 _finCamPos{0.0f};
    glm::vec3 _finfcusPos{0.0f};
    glm::vec3 _fcusWantPos{0.0f};
    float _finOverFlow = 0.0f;
    float _preAngRate = MIN_ANGLE_RATE;

    bool _usingTchAdjust = false;
    float _tchAdjustRtnDamp = 0.0f;
    glm::vec2 _rot2Tch{0.0f}, _rot2TchDamp{0.0f};
    float _zoom2Tch = 0.0f, _zoom2TchDamp = 0.0f;
};
