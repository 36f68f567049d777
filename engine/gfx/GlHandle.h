#pragma once
// Owning handles of GL objects: each deletes its object when it goes, and moves but never copies.
// After Graphics::Shutdown (the context is about to go or has gone) handles forget their objects instead
// of calling into a dead context.

#include <epoxy/gl.h>
#include <utility>

namespace engine::gl {

// False once the application said its GL context is gone.
bool ContextAlive();
void SetContextAlive(bool alive);

void DeleteTexture(GLuint id);
void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteProgram(GLuint id);
void DeleteShader(GLuint id);

template <void (*Delete)(GLuint)>
class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint id) : _id(id) {}
    ~Handle() { Reset(); }
    Handle(Handle&& o) noexcept : _id(std::exchange(o._id, 0)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            Reset();
            _id = std::exchange(o._id, 0);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    GLuint Get() const { return _id; }
    explicit operator bool() const { return _id != 0; }
    // Deletes the current object (if any) and takes id.
    void Reset(GLuint id = 0) {
        if (_id && ContextAlive()) Delete(_id);
        _id = id;
    }

private:
    GLuint _id = 0;
};

using Texture = Handle<&DeleteTexture>;
using Buffer = Handle<&DeleteBuffer>;
using VertexArray = Handle<&DeleteVertexArray>;
using Framebuffer = Handle<&DeleteFramebuffer>;
using Renderbuffer = Handle<&DeleteRenderbuffer>;
using Program = Handle<&DeleteProgram>;
using ShaderObject = Handle<&DeleteShader>;

} // namespace engine::gl
