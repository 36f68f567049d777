/*
 * Saves a small framebuffer as a PNG, decodes the file with stb_image and compares it pixel by
 * pixel, then tries a path that cannot be written. The fixture leaves its framebuffer bound,
 * because SavePng is given just a path and a size and reads whatever is bound.
 */
#include "engine/gfx/Screenshot.h"

#include "GlContext.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

using namespace engine;

namespace {

// A 5 x 3 RGBA8 framebuffer cleared to grey with its top row (the last in GL's order) red.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so nothing runs
        // without a context.
        ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
        glGenTextures(1, &_color);
        glBindTexture(GL_TEXTURE_2D, _color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kW, kH);
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
        glViewport(0, 0, kW, kH);
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128. The comparison allows a
        // difference of 1 for that.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<std::uint8_t> red = {255, 0,   0,   255, 255, 0,   0,   255, 255, 0,
                                               0,   255, 255, 0,   0,   255, 255, 0,   0,   255};
        // OpenGL counts rows from the bottom, so row kH - 1 = 2 is the top one. Five pixels of 4
        // bytes make 20, which suits the default row alignment of 4.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kH - 1, kW, 1, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &_fbo);
        glDeleteTextures(1, &_color);
    }

    static constexpr int kW = 5, kH = 3;

private:
    GLuint _fbo = 0, _color = 0;
};

// SavePng goes through ReadRgba, so this checks the flip of both.
TEST_F(ScreenshotTest, SavePngWritesTheClearedColoursTopRowFirst) {
    const std::string path = ::testing::TempDir() + "gfxb-screenshot.png";
    std::string error;
    ASSERT_TRUE(Screenshot::SavePng(path, kW, kH, &error)) << error;

    int w = 0, h = 0, n = 0;
    // The last argument asks for 4 channels whatever the file holds, which the offset of 4 bytes
    // per pixel below relies on.
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const stbi_uc* p = px + (y * kW + x) * 4;
            // Row 0 of the decoded file is the top, so red is expected there and grey in the other
            // two rows. An unflipped file would have red at y = 2.
            const int want[4] = {y == 0 ? 255 : 128, y == 0 ? 0 : 128, y == 0 ? 0 : 128, 255};
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], want[c], 1) << x << "," << y << " channel " << c;
        }
    }
    stbi_image_free(px);
    std::filesystem::remove(path);
}

TEST_F(ScreenshotTest, SavePngToAnUnwritablePathFailsWithTheReason) {
    const std::string path = ::testing::TempDir() + "gfxb-no-such-folder/shot.png";
    std::string error;
    // The folder does not exist, and SavePng is expected to fail instead of creating it. The
    // message has to carry both the path and the system's reason.
    EXPECT_FALSE(Screenshot::SavePng(path, kW, kH, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace
