#pragma once
// A gem: created by its level marker and kept on the ground at the marker. This first form only rides the
// ground at its marker; touching, collecting and the stars come with the gems.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <cstdint>

class ItemGemCtrler : public engine::Component {
public:
    enum class TypPos : int32_t { Land = 0, Float = 1, Fix = 2 };

    // Called by the marker right after creating the gem: where it stands, how, and how many gems it is.
    void SetMarker(engine::Transform* mkTra, int32_t posTyp, int worth);
    template <class E>
    void SetMarker(engine::Transform* mkTra, E posTyp, int worth) {
        SetMarker(mkTra, static_cast<int32_t>(posTyp), worth);
    }
    int Worth() const { return _worth; }

    void Update() override;
    void OnDisable() override { _mkTra = nullptr; }

    static void Reflect(engine::TypeBuilder<ItemGemCtrler>&) {}

private:
    engine::Ref<engine::Transform> _mkTra;
    TypPos _posTyp = TypPos::Land;
    int _worth = 1;
};
