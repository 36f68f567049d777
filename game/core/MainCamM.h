#pragma once
// Holder of the main camera and its transform, placed on the main camera's object.

#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "game/core/StonBase.h"

class MainCamM : public StonComponent<MainCamM> {
public:
    engine::Ref<engine::Camera> Cam;
    engine::Ref<engine::Transform> CamTra;

    static void Reflect(engine::TypeBuilder<MainCamM>& b) {
        b.Field("Cam", &MainCamM::Cam);
        b.Field("CamTra", &MainCamM::CamTra);
    }

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
