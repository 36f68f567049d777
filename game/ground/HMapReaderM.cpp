#include "game/ground/HMapReaderM.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <string>

namespace {
const bool s_registered = engine::RegisterComponent<HMapReaderM>("HMapReaderM");
}

void HMapReaderM::Reflect(engine::TypeBuilder<HMapReaderM>& b) {
    b.Field("ReaderCS", &HMapReaderM::ReaderCS);
    b.Field("ReaderIOS", &HMapReaderM::ReaderIOS);
    b.Field("ReaderReadPixel", &HMapReaderM::ReaderReadPixel);
}

float HMapReaderM::ReadH(int x, int y) const {
    const HMapReader* r = _reader.Get();
    if (!r) return HMapReader::H_BEFORE_READ;
    return r->GetHeight(std::clamp(x, 0, CAP_WIDE - 1), std::clamp(y, 0, CAP_WIDE - 1));
}

// Runs once per registration, possibly before this component's own creation hook (a lookup through ST), so
// it relies on nothing but the scene-assigned fields.
void HMapReaderM::initedSton() {
    if (_reader) return;
    ChooseReader();
    _needFillBuffers = true;
}

void HMapReaderM::ChooseReader() {
    if (ReaderCS && ReaderCS->Setup()) {
        _reader = ReaderCS.Get();
    } else if (ReaderIOS && ReaderIOS->Setup()) {
        _reader = ReaderIOS.Get();
    } else if (ReaderReadPixel) {
        ReaderReadPixel->Setup();
        _reader = ReaderReadPixel.Get();
    } else {
        // Bad scene content: the ground then reads as flat, unread ground.
        std::string where = gameObject() ? gameObject()->name : std::string("?");
        engine::Log::Error("HMapReaderM on '" + where +
                           "': no height map reader could be set up (field `ReaderReadPixel` is empty)");
    }
}

void HMapReaderM::OnHMapUpdated() {
    HMapReader* r = _reader.Get();
    if (!r) return;
    r->ReadHMap();
    if (!_needFillBuffers) return;
    _needFillBuffers = false;
    r->FillBuffers();
    HCallbackExtensions::NullSafe(FillBufCallback_);
}
