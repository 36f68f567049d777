/*
 * Opens an EGL display, creates a context on it and makes it current without a surface, all in the
 * constructor. Failures do not throw: they leave the context empty and a reason in the error text,
 * so Ok() has to be checked before the first GL call. A GL context is current per thread, so
 * another thread cannot use it just because Shared() returns it.
 */
#pragma once
// A headless GL 4.5 core context for GPU tests: EGL on Mesa (surfaceless, no display, no GPU needed).
// Usage: `static GlContext ctx; ASSERT_TRUE(ctx.Ok()) << ctx.Error();` once per test executable.

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <string>

namespace engine::test {

class GlContext {
public:
    GlContext() { Create(); }
    ~GlContext() {
        if (_display != EGL_NO_DISPLAY) {
            // Released first, because EGL defers the destruction of a context that is still
            // current.
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
            eglTerminate(_display);
        }
    }
    // A copy would destroy the same EGL handles a second time.
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool Ok() const { return _context != EGL_NO_CONTEXT; }
    const std::string& Error() const { return _error; }
    void MakeCurrent() const { eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context); }

    // The one context of the test executable.
    static GlContext& Shared() {
        // Built on the first call and kept until the program exits. A failed creation is not
        // retried: later callers get the same object with the same error.
        static GlContext ctx;
        return ctx;
    }

private:
    void Create() {
        // Asking with EGL_NO_DISPLAY queries the client extensions, which exist before a display
        // does. Without this platform the default display is tried next.
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            _display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (_display == EGL_NO_DISPLAY) _display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
            _error = "no EGL display";
            return;
        }
        // EGL starts out bound to OpenGL ES; the context below would be created for that API
        // without this call.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            _error = "EGL cannot bind desktop OpenGL";
            return;
        }
        const EGLint cfgAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint n = 0;
        // Finding no config is not fatal. The list names no surface type, for which EGL's default
        // asks for window support, so a surfaceless display may offer no match; the null config
        // then leaves the decision to eglCreateContext.
        if (!eglChooseConfig(_display, cfgAttrs, &cfg, 1, &n) || n < 1) cfg = nullptr;
        const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   4,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   5,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
        _context = eglCreateContext(_display, cfg, EGL_NO_CONTEXT, ctxAttrs);
        if (_context == EGL_NO_CONTEXT) {
            _error = "no GL 4.5 core context (EGL error " + std::to_string(eglGetError()) + ")";
            return;
        }
        if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
            _error = "cannot make the context current";
            eglDestroyContext(_display, _context);
            // Ok() looks at the context alone, so it has to be emptied for this failure to show,
            // and so that the destructor does not destroy it again.
            _context = EGL_NO_CONTEXT;
        }
    }

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    std::string _error;
};

} // namespace engine::test
