/*
 * Supplies the camera with a resting point and, if asked, a camera place relative to it. Positions
 * go through the virtual GmSpcPos, so a derived marker changes both by overriding it.
 */
#include "game/gameplay/FocusPoint.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "game/gameplay/CamFocusM.h"
#include "game/ground/HMapM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<FocusPoint>("FocusPoint");
}

void FocusPoint::Reflect(TypeBuilder<FocusPoint>& b) {
    b.Field("_isLanding", &FocusPoint::_isLanding);
    b.Field("_landH", &FocusPoint::_landH);
    b.Field("_fcusPw", &FocusPoint::_fcusPw);
    b.Field("_isSetCamPos", &FocusPoint::_isSetCamPos);
    b.Field("_camAngRate", &FocusPoint::_camAngRate);
    b.Field("_camDist", &FocusPoint::_camDist);
    b.Field("_camDir", &FocusPoint::_camDir);
}

glm::vec3 FocusPoint::GmSpcPos() const {
    return transform()->Position();
}

glm::vec3 FocusPoint::FocusPos() {
    glm::vec3 p = GmSpcPos();
    if (!_isLanding) return p;
    if (_lastFrm != Time::FrameCount()) {
        _lastFrm = Time::FrameCount();
        // A move later in the same frame shows only in the next one.
        _lastFPos = HMapM::GetLandY(p, _landH);
    }
    return _lastFPos;
}

glm::vec3 FocusPoint::UniqueCamPos() {
    // Zero means not made yet; once it is set, changes to the angle, distance or direction fields
    // have no effect.
    if (_offsetV == glm::vec3(0.0f))
        _offsetV = AngleAxisDeg(_camDir, {0, 1, 0}) * CamFocusM::CalcOffsetV(_camAngRate) * _camDist;
    return FocusPos() + _offsetV;
}
