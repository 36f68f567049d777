#pragma once
// Shows a matcap look on the ground from the first frame, before any level asks for one (the main scene's
// idle ground, demo scenes).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class MatcapSetting;

class DefaultGndLook : public engine::Component {
public:
    engine::Ref<MatcapSetting> Look;

    void Start() override;

    static void Reflect(engine::TypeBuilder<DefaultGndLook>& b) { b.Field("Look", &DefaultGndLook::Look); }
};
