/*
 * Shows that the shared context can really render without a window, by clearing a small texture
 * through a framebuffer object and reading one pixel back.
 */
#include "GlContext.h"

#include <gtest/gtest.h>

using engine::test::GlContext;

TEST(GlContext, HeadlessCoreContextClearsAFramebufferThatReadsBack) {
    GlContext& ctx = GlContext::Shared();
    ASSERT_TRUE(ctx.Ok()) << ctx.Error();
    EXPECT_GE(epoxy_gl_version(), 43);
    GLuint fbo = 0, tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // A float format stores 0.25 exactly; with 8 bits it would come back as 64 / 255, about 0.251.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 4, 4, 0, GL_RED, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &fbo);
    // The context is current without a surface, so there is no default framebuffer to clear.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 4, 4);
    glClearColor(0.25f, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    float v = 0;
    glReadPixels(1, 1, 1, 1, GL_RED, GL_FLOAT, &v);
    EXPECT_FLOAT_EQ(v, 0.25f);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}
