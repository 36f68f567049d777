#pragma once
// The compute reader: four kernels decode the 64 x 64 height texture into four GPU buffers in turn, and each
// buffer is read back asynchronously; the CPU map is the data of the last read to complete. It never waits
// for the GPU during play; only a fill (after a level change) blocks until every pending read has landed.

#include "engine/core/Reflect.h"
#include "game/ground/HMapReader.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class ComputeBuffer;
class ComputeShader;
} // namespace engine

class HMapReader_CS_Async : public HMapReader {
public:
    static constexpr int ARY_CNT = 4096;
    static constexpr int BUFFER_CNT = 4;
    // More read-backs than this in flight: new reads are skipped until the queue drains.
    static constexpr int MAX_PENDING = 8;

    engine::AssetRef m_shader; // the kernels "CSMain0" .. "CSMain3"

    HMapReader_CS_Async();
    ~HMapReader_CS_Async() override;

    bool Setup() override;
    void ReadHMap() override;
    float GetHeight(int x, int y) const override { return _data[static_cast<size_t>(x + C_WIDE * y)]; }
    void FillBuffers() override;
    void OnDisable() override;

    int PendingCount() const { return _pending; }

    static void Reflect(engine::TypeBuilder<HMapReader_CS_Async>& b);

private:
    void Release();

    std::shared_ptr<engine::ComputeShader> _cs;
    std::array<int, BUFFER_CNT> _kernels{};
    std::array<std::unique_ptr<engine::ComputeBuffer>, BUFFER_CNT> _buffer;
    unsigned _cntX = 0, _cntY = 0;
    std::vector<float> _data;
    int _pending = 0; // read-backs asked for and not yet completed
    int _bufIdx = 0;
    bool _released = false;
    // Completions hold a handle to this, so a request finishing after the reader is gone does nothing.
    std::shared_ptr<HMapReader_CS_Async*> _self;
};
