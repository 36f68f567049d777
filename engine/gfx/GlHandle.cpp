/*
 * Gives Handle plain functions to take as template arguments, one for each kind of GL object, and
 * keeps the process-wide flag that Handle::Reset tests before it deletes, so objects outliving the
 * context are dropped without a GL call.
 */
#include "engine/gfx/GlHandle.h"

namespace engine::gl {

namespace {
bool s_contextAlive = true;
}

bool ContextAlive() {
    return s_contextAlive;
}
void SetContextAlive(bool alive) {
    s_contextAlive = alive;
}

void DeleteTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
void DeleteBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
void DeleteVertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
void DeleteFramebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
void DeleteRenderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}
void DeleteProgram(GLuint id) {
    glDeleteProgram(id);
}
void DeleteShader(GLuint id) {
    glDeleteShader(id);
}

} // namespace engine::gl
