/*
 * Fills the CPU height grid by dispatching compute kernels and copying their output when each
 * asynchronous request completes. Setup ties every kernel to its own buffer and to the generator's
 * height texture; ReadHMap moves to the next pair, and its completion lambda writes the grid that
 * GetHeight serves. The _pending count links the steps: it throttles new reads and tells
 * FillBuffers and Release whether there is anything to wait for.
 */
#include "game/ground/HMapReader_CS_Async.h"

#include "engine/gfx/AsyncReadback.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/ComputeBuffer.h"
#include "engine/gfx/ComputeShader.h"
#include "engine/gfx/RenderTarget.h"
#include "game/ground/GenDTex.h"

#include <algorithm>
#include <string>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<HMapReader_CS_Async>("HMapReader_CS_Async");
}

void HMapReader_CS_Async::Reflect(TypeBuilder<HMapReader_CS_Async>& b) {
    b.Field("m_shader", &HMapReader_CS_Async::m_shader);
}

HMapReader_CS_Async::HMapReader_CS_Async()
    : _data(ARY_CNT, H_BEFORE_READ), _self(std::make_shared<HMapReader_CS_Async*>(this)) {}

HMapReader_CS_Async::~HMapReader_CS_Async() {
    *_self = nullptr;
}

bool HMapReader_CS_Async::Setup() {
    if (!Capabilities::SupportsComputeShaders() || !Capabilities::SupportsAsyncReadback()) return false;
    GenDTex* gen = GenDTex::ST();
    if (!gen) return false;
    if (!_cs) _cs = ComputeShader::Load(m_shader.path);
    if (!_cs || !_cs->Ok()) return false;
    if (!_buffer[0])
        for (auto& b : _buffer) b = std::make_unique<ComputeBuffer>(ARY_CNT, static_cast<int>(sizeof(float)));
    for (int i = 0; i < BUFFER_CNT; ++i) {
        // Kernel i keeps buffer i and the height texture from here on, so ReadHMap dispatches
        // without binding anything.
        int k = _cs->FindKernel("CSMain" + std::to_string(i));
        if (k < 0) return false;
        _kernels[static_cast<size_t>(i)] = k;
        _cs->SetBuffer(k, "_Buffer", *_buffer[static_cast<size_t>(i)]);
        _cs->SetTexture(k, "_Tex", gen->HMap()->Id());
    }
    unsigned tx = 0, ty = 0, tz = 0;
    _cs->GetKernelThreadGroupSizes(_kernels[0], tx, ty, tz);
    // Groups needed to cover the map: 8 threads per axis give 64 / 8 = 8 groups. Kernel 0 is
    // measured for all four, so they must share one thread group size.
    _cntX = tx ? C_WIDE / tx : 0;
    _cntY = ty ? C_WIDE / ty : 0;
    return true;
}

void HMapReader_CS_Async::ReadHMap() {
    // With exactly 8 pending a read is still accepted, so up to 9 can be in flight.
    if (_pending > MAX_PENDING || _released || !_buffer[0]) return;
    _bufIdx = (_bufIdx + 1) % BUFFER_CNT;
    const size_t i = static_cast<size_t>(_bufIdx);
    if (!_cs->Dispatch(_kernels[i], _cntX, _cntY, 1)) return;
    ++_pending;
    std::weak_ptr<HMapReader_CS_Async*> self = _self;
    AsyncReadback::Request(*_buffer[i], [self](const AsyncReadbackResult& r) {
        auto s = self.lock();
        if (!s || !*s) return;
        HMapReader_CS_Async* me = *s;
        // Counted down before the error check, so a failed read also gives up its place in the
        // queue.
        --me->_pending;
        // The grid is replaced whole, never element by element; a failed read keeps the previous grid.
        if (!r.hasError && r.Floats().size() >= static_cast<size_t>(ARY_CNT))
            std::copy_n(r.Floats().begin(), ARY_CNT, me->_data.begin());
    });
}

void HMapReader_CS_Async::FillBuffers() {
    if (_pending > 0) AsyncReadback::WaitAll();
}

void HMapReader_CS_Async::OnDisable() {
    Release();
}

void HMapReader_CS_Async::Release() {
    // Every pending read lands first; afterwards nothing makes the buffers again and the grid stays as it is.
    if (_pending > 0) AsyncReadback::WaitAll();
    for (auto& b : _buffer) b.reset();
    _released = true;
}
