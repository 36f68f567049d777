#pragma once
// A debugging aid for gimmicks: while the run is traced, writes `height <object path> <h>` every Every
// frames, h being the CPU height map's ground height under the object (game space), so a traced run shows
// the ground a gimmick reshapes.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace GOAP {

class HeightTrace : public engine::Component {
public:
    int Every = 30; // frames between lines, 1 or more

    void Update() override;
    static void Reflect(engine::TypeBuilder<HeightTrace>& b);
};

} // namespace GOAP
