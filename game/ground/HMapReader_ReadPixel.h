#pragma once
// The fallback reader: copies the 64 x 64 height texture through a ring of four colour targets and reads the
// one written three refreshes earlier synchronously, so the CPU map lags the screen by three frames but the
// read never waits for work just issued.

#include "engine/core/Reflect.h"
#include "game/ground/HMapReader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Material;
class RenderTarget;
} // namespace engine

class HMapReader_ReadPixel : public HMapReader {
public:
    static constexpr int BUFFER_CNT = 4;

    engine::AssetRef PrepReadShader; // copies the height texture into a readable colour target

    bool Setup() override;
    void ReadHMap() override;
    float GetHeight(int x, int y) const override;
    void FillBuffers() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<HMapReader_ReadPixel>& b);

private:
    std::array<std::shared_ptr<engine::RenderTarget>, BUFFER_CNT> rt_prep;
    // The CPU copies ("t2_readTex" 0..3): RGBA bytes, bottom row first, 64 x 64.
    std::array<std::vector<uint8_t>, BUFFER_CNT> t2_read;
    std::shared_ptr<engine::Material> mt_prepRead;
    int _bufferIdx = 0;
    int _readBIdx = 0;
    int _texIdx = 0;
};
