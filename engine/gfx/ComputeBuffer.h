#pragma once
// A GPU buffer that compute kernels read and write as a shader storage block: count elements of stride
// bytes each. Contents start zeroed. SetData and GetData are synchronous (GetData waits for the GPU); use
// AsyncReadback to read without waiting.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

#include <cassert>
#include <cstddef>
#include <epoxy/gl.h>
#include <span>
#include <vector>

namespace engine {

class ComputeBuffer {
public:
    // stride in bytes, a multiple of 4 (std430 packs scalars and vectors on 4-byte boundaries).
    ComputeBuffer(int count, int stride);
    ~ComputeBuffer();
    ComputeBuffer(ComputeBuffer&& other) noexcept;
    ComputeBuffer& operator=(ComputeBuffer&& other) noexcept;
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int Count() const { return _count; }
    int Stride() const { return _stride; }
    std::size_t SizeBytes() const {
        return static_cast<std::size_t>(_count) * static_cast<std::size_t>(_stride);
    }
    GLuint Id() const { return _id; }

    // Byte ranges; offset + bytes must lie inside the buffer.
    void SetData(const void* data, std::size_t bytes, std::size_t offset = 0);
    // False (and out zeroed) when the buffer cannot be mapped.
    bool GetData(void* out, std::size_t bytes, std::size_t offset = 0) const;

    // Element views from the start of the buffer.
    template <class T>
    void SetData(std::span<const T> values) {
        SetData(values.data(), values.size_bytes());
    }
    template <class T>
    void SetData(const std::vector<T>& values) {
        SetData(std::span<const T>(values));
    }
    // The whole buffer as Ts (SizeBytes() must be a multiple of sizeof(T)).
    template <class T>
    std::vector<T> GetData() const {
        assert(SizeBytes() % sizeof(T) == 0 &&
               "GetData<T> needs a buffer size that is a multiple of sizeof(T)");
        std::vector<T> out(SizeBytes() / sizeof(T));
        GetData(out.data(), SizeBytes());
        return out;
    }

private:
    GLuint _id = 0;
    int _count = 0;
    int _stride = 0;
};

} // namespace engine
