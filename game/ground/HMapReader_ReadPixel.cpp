/*
 * Renders the height texture into small RGBA8 targets and copies their bytes to the CPU, where
 * heights are decoded on demand. Each ReadHMap advances the ring, writes one slot and reads back
 * the oldest; GetHeight then answers from the slot read last. Setup has to create the targets
 * first, while the copy material waits until the first read.
 */
#include "game/ground/HMapReader_ReadPixel.h"

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "game/ground/GenDTex.h"
#include "game/rendering/GShaderM.h"

#include <epoxy/gl.h>
#include <string>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<HMapReader_ReadPixel>("HMapReader_ReadPixel");
// Red 29, green 82 decode to about 0.065: the map before the first read.
constexpr uint8_t INIT_R = 29, INIT_G = 82;
} // namespace

void HMapReader_ReadPixel::Reflect(TypeBuilder<HMapReader_ReadPixel>& b) {
    b.Field("PrepReadShader", &HMapReader_ReadPixel::PrepReadShader);
}

bool HMapReader_ReadPixel::Setup() {
    if (rt_prep[0]) return true;
    for (int i = 0; i < BUFFER_CNT; ++i) {
        RenderTargetDesc d;
        d.width = d.height = C_WIDE;
        d.format = RenderFormat::RGBA8;
        d.filter = FilterMode::Point;
        d.wrap = WrapMode::Clamp;
        d.name = "rt_prep" + std::to_string(i);
        rt_prep[static_cast<size_t>(i)] = RenderTarget::Create(d);
        auto& cpu = t2_read[static_cast<size_t>(i)];
        cpu.assign(static_cast<size_t>(C_WIDE * C_WIDE * 4), 0);
        for (size_t p = 0; p < cpu.size(); p += 4) {
            cpu[p] = INIT_R;
            cpu[p + 1] = INIT_G;
        }
    }
    return true;
}

void HMapReader_ReadPixel::ReadHMap() {
    GenDTex* gen = GenDTex::ST();
    if (!gen || !rt_prep[0]) return;
    // Tried again on each call until it succeeds; until then the ring indexes stay put and the map
    // keeps its content.
    if (!mt_prepRead) mt_prepRead = GShaderM::MakeMat(PrepReadShader.path);
    if (!mt_prepRead) return;
    // The slot after the one being written is the oldest. Starting from index 0, the first read
    // writes slot 1; the fourth writes slot 0 and reads slot 1 back.
    _bufferIdx = (_bufferIdx + 1) % BUFFER_CNT;
    _readBIdx = (_bufferIdx + 1) % BUFFER_CNT;
    _texIdx = _readBIdx;
    const auto& write = rt_prep[static_cast<size_t>(_bufferIdx)];
    write->DiscardContents();
    Graphics::Blit(gen->HMap(), write.get(), mt_prepRead.get(), 0);
    // The slot written three refreshes ago: its copy is long finished.
    rt_prep[static_cast<size_t>(_readBIdx)]->ReadPixels(t2_read[static_cast<size_t>(_readBIdx)]);
}

float HMapReader_ReadPixel::GetHeight(int x, int y) const {
    const auto& px = t2_read[static_cast<size_t>(_texIdx)];
    if (px.empty()) return H_BEFORE_READ;
    size_t i = static_cast<size_t>((x + C_WIDE * y) * 4);
    // Green divides one red step of 1/255 into 255 finer ones. Red 29 gives 0.11373, green 82 adds
    // 0.00126, and removing the stored 0.05 offset leaves about 0.065.
    return px[i] / 255.0f + px[i + 1] / 255.0f * 0.003921569f - 0.05f;
}

void HMapReader_ReadPixel::FillBuffers() {
    // Three more reads: all four slots then hold the newest texture, and the slot read last is this
    // refresh's.
    for (int i = 0; i < BUFFER_CNT - 1; ++i) ReadHMap();
}

void HMapReader_ReadPixel::OnDestroy() {
    mt_prepRead.reset();
    for (auto& t : rt_prep) t.reset();
    for (auto& c : t2_read) c.clear();
}
