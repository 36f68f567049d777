#pragma once
// Reading GPU data without stalling: a request copies a buffer (or a texture's pixels) into a staging buffer
// and sets a fence; Poll, once a frame in the frame's read-back phase, hands every finished copy to its
// callback on the main thread, in request order. A request is never completed inside Request itself, and one
// made during Poll waits for the next Poll.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <epoxy/gl.h>
#include <functional>
#include <span>
#include <string>

namespace engine {

class ComputeBuffer;

// What a texture read-back delivers per pixel: R, RG or RGBA, as 32-bit floats or as bytes (0..255).
// Half-float textures read as RFloat.
enum class ReadbackFormat { RFloat = 0, RGFloat = 1, RGBAFloat = 2, R8 = 3, RG8 = 4, RGBA8 = 5 };

// Handed to the callback; the bytes are valid during the callback only.
struct AsyncReadbackResult {
    bool hasError = false;
    std::string error; // why, when hasError
    std::span<const std::uint8_t> bytes;
    int width = 0, height = 0; // texture requests: pixels, rows from the bottom as GL keeps them; buffers: 0

    std::size_t Size() const { return bytes.size(); }
    template <class T>
    std::span<const T> GetData() const {
        assert(bytes.size() % sizeof(T) == 0 && "read-back size is not a multiple of the element size");
        return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
    }
    std::span<const float> Floats() const { return GetData<float>(); }
};

class AsyncReadback {
public:
    using Callback = std::function<void(const AsyncReadbackResult&)>;

    // The buffer's contents as they are once the commands issued so far have run.
    static void Request(const ComputeBuffer& buffer, Callback done);
    // bytes from offset, a range inside the buffer.
    static void Request(const ComputeBuffer& buffer, std::size_t bytes, std::size_t offset, Callback done);
    // The bottom-left width x height pixels of level 0 of a 2D texture. A texture that cannot be read
    // completes with an error at the next Poll.
    static void Request(GLuint texture, int width, int height, ReadbackFormat format, Callback done);

    // Delivers finished requests in order, stopping at the first one still running.
    static void Poll();
    // Blocks until every request made so far has finished, and delivers them all in order (a level change
    // that must see the newest data at once; never during play).
    static void WaitAll();
    static int PendingCount();
    // Drops every pending request without calling its callback, and frees the staging buffers (also the way
    // to release GL objects before the context goes).
    static void CancelAll();

private:
    static void Deliver(bool wait);
};

} // namespace engine
