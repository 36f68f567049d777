/*
 * Sends data through a GL buffer and back by byte range, then follows the buffer's id through move
 * construction and move assignment.
 */
#include "engine/gfx/ComputeBuffer.h"

#include "GlContext.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(ComputeBuffer, StartsZeroedAndRoundTripsByteRanges) {
    ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
    ComputeBuffer buf(6, 2 * sizeof(float)); // six vec2s
    EXPECT_EQ(buf.SizeBytes(), 48u);
    EXPECT_EQ(buf.GetData<float>(), std::vector<float>(12, 0.0f));

    buf.SetData(std::vector<float>{1, 2, 3, 4});
    const float middle[2] = {7, 8};
    // The offset 6 * 4 = 24 bytes lands on float 6, so floats 4 and 5 keep their initial zeros
    // between the two writes.
    buf.SetData(middle, sizeof middle, 6 * sizeof(float));
    EXPECT_EQ(buf.GetData<float>(), (std::vector<float>{1, 2, 3, 4, 0, 0, 7, 8, 0, 0, 0, 0}));

    float part[3] = {};
    ASSERT_TRUE(buf.GetData(part, sizeof part, 2 * sizeof(float)));
    EXPECT_EQ(std::vector<float>(part, part + 3), (std::vector<float>{3, 4, 0}));
}

TEST(ComputeBuffer, MovingHandsOverTheGlBuffer) {
    ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
    ComputeBuffer a(2, sizeof(int));
    a.SetData(std::vector<int>{5, 6});
    const GLuint id = a.Id();
    ComputeBuffer b(std::move(a));
    // Id 0 is GL's name for no buffer: the source has let go of what b now holds.
    EXPECT_EQ(a.Id(), 0u);
    EXPECT_EQ(b.Id(), id);
    EXPECT_EQ(b.GetData<int>(), (std::vector<int>{5, 6}));
    ComputeBuffer c(1, sizeof(int));
    // c already has a buffer of its own here; both its id and its count are replaced.
    c = std::move(b);
    EXPECT_EQ(c.Id(), id);
    EXPECT_EQ(c.Count(), 2);
}
