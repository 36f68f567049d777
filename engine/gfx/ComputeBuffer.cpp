/*
 * Owns one GL buffer object, from creation through blocking writes and reads to deletion. Each
 * transfer binds the buffer to a copy target and leaves that target at 0 afterwards. A GL context
 * must be current for all of it, the destructor included.
 */
#include "engine/gfx/ComputeBuffer.h"

#include <cstring>
#include <utility>

namespace engine {

// Uploads and maps go through the copy targets, which no draw state uses, so nothing else is disturbed.

ComputeBuffer::ComputeBuffer(int count, int stride) : _count(count), _stride(stride) {
    assert(count > 0 && "ComputeBuffer needs at least one element");
    assert(stride > 0 && stride % 4 == 0 && "ComputeBuffer stride must be a positive multiple of 4 bytes");
    // Real zeros are uploaded because glBufferData with a null pointer would leave the contents
    // undefined.
    const std::vector<unsigned char> zeros(SizeBytes(), 0);
    glGenBuffers(1, &_id);
    glBindBuffer(GL_COPY_WRITE_BUFFER, _id);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(SizeBytes()), zeros.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

ComputeBuffer::~ComputeBuffer() {
    if (_id) glDeleteBuffers(1, &_id);
}

ComputeBuffer::ComputeBuffer(ComputeBuffer&& other) noexcept
    : _id(std::exchange(other._id, 0)), _count(other._count), _stride(other._stride) {}

ComputeBuffer& ComputeBuffer::operator=(ComputeBuffer&& other) noexcept {
    // Without this test a self-move would delete the buffer and then keep its dead name.
    if (this != &other) {
        if (_id) glDeleteBuffers(1, &_id);
        _id = std::exchange(other._id, 0);
        _count = other._count;
        _stride = other._stride;
    }
    return *this;
}

void ComputeBuffer::SetData(const void* data, std::size_t bytes, std::size_t offset) {
    // Subtracting instead of adding keeps a huge offset plus bytes from wrapping round: with 64
    // bytes and offset 48, at most 16 may follow.
    assert(offset <= SizeBytes() && bytes <= SizeBytes() - offset &&
           "SetData range runs past the buffer's end");
    if (bytes == 0) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, _id);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                    data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

bool ComputeBuffer::GetData(void* out, std::size_t bytes, std::size_t offset) const {
    assert(offset <= SizeBytes() && bytes <= SizeBytes() - offset &&
           "GetData range runs past the buffer's end");
    // Mapping a range of length zero is a GL error, so an empty read succeeds here.
    if (bytes == 0) return true;
    glBindBuffer(GL_COPY_READ_BUFFER, _id);
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset),
                                          static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        std::memcpy(out, mapped, bytes);
        ok = glUnmapBuffer(GL_COPY_READ_BUFFER) == GL_TRUE; // false: the contents were lost while mapped
    }
    if (!ok) std::memset(out, 0, bytes);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return ok;
}

} // namespace engine
