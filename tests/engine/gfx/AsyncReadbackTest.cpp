// Read-back through fences. llvmpipe finishes work at once, so these check the order and the data of
// deliveries, not their timing.

#include "engine/gfx/AsyncReadback.h"

#include "GlContext.h"
#include "engine/gfx/ComputeBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Requests are held by AsyncReadback itself and not by the fixture, so they would outlive a test.
// Cancelling before and after each test keeps counts at zero to start with, and keeps callbacks
// that hold this fixture's pointer from running after it is destroyed.
class AsyncReadbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no GL call is made
        // without a context.
        ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
        AsyncReadback::CancelAll();
    }
    void TearDown() override { AsyncReadback::CancelAll(); }

    // Records each delivery as its tag and a copy of its floats.
    AsyncReadback::Callback Record(std::string tag) {
        // The tag is captured by value because the callback runs long after Record has returned.
        // The floats are copied into the fixture so that the test can compare them once delivery
        // is over.
        return [this, tag](const AsyncReadbackResult& r) {
            ASSERT_FALSE(r.hasError) << tag << ": " << r.error;
            order.push_back(tag);
            floats.emplace_back(r.Floats().begin(), r.Floats().end());
        };
    }

    // Record appends to both lists, so entry i of one belongs to entry i of the other. Callbacks
    // that push their own tag add to order alone.
    std::vector<std::string> order;
    std::vector<std::vector<float>> floats;
};

TEST_F(AsyncReadbackTest, BufferRequestsCompleteInRequestOrderOnPollAndNotBefore) {
    ComputeBuffer a(4, sizeof(float)), b(2, sizeof(float));
    a.SetData(std::vector<float>{1, 2, 3, 4});
    b.SetData(std::vector<float>{5, 6});
    AsyncReadback::Request(a, Record("a"));
    AsyncReadback::Request(b, Record("b"));
    // The size comes before the offset, both in bytes: 8 bytes starting at byte 4 are elements 1
    // and 2, which hold 2 and 3.
    AsyncReadback::Request(a, 2 * sizeof(float), sizeof(float), Record("a[1..2]"));
    a.SetData(std::vector<float>{9, 9, 9, 9}); // after the requests: not in what they deliver

    EXPECT_TRUE(order.empty());
    EXPECT_EQ(AsyncReadback::PendingCount(), 3);
    AsyncReadback::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a[1..2]"}));
    EXPECT_EQ(floats, (std::vector<std::vector<float>>{{1, 2, 3, 4}, {5, 6}, {2, 3}}));
    EXPECT_EQ(AsyncReadback::PendingCount(), 0);
}

TEST_F(AsyncReadbackTest, WaitAllDeliversEveryRequestMadeSoFarInOrder) {
    ComputeBuffer buf(1, sizeof(float));
    buf.SetData(std::vector<float>{7});
    AsyncReadback::Request(buf, Record("one"));
    // The callback queues a new request while WaitAll is running. WaitAll covers just those
    // present when it was called; otherwise a callback that always asks again would keep it from
    // returning. "three" is therefore still pending at the end.
    AsyncReadback::Request(buf, [&](const AsyncReadbackResult& r) {
        Record("two")(r);
        AsyncReadback::Request(buf, Record("three")); // made during the wait: left for later
    });
    AsyncReadback::WaitAll();
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(AsyncReadback::PendingCount(), 1);
}

// The same rule for Poll: a request queued from inside a callback is not delivered in the pass
// that is running, even if its data is ready, so each Poll has a bounded amount of work.
TEST_F(AsyncReadbackTest, RequestMadeInACallbackWaitsForTheNextPoll) {
    ComputeBuffer buf(1, sizeof(float));
    AsyncReadback::Request(buf, [&](const AsyncReadbackResult&) {
        order.push_back("first");
        AsyncReadback::Request(buf, Record("second"));
    });
    AsyncReadback::Poll();
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    EXPECT_EQ(AsyncReadback::PendingCount(), 1);
    AsyncReadback::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AsyncReadbackTest, CancelAllDropsPendingRequestsWithoutCallingThem) {
    ComputeBuffer buf(8, sizeof(float));
    AsyncReadback::Request(buf, Record("a"));
    AsyncReadback::Request(buf, Record("b"));
    AsyncReadback::CancelAll();
    EXPECT_EQ(AsyncReadback::PendingCount(), 0);
    AsyncReadback::Poll();
    EXPECT_TRUE(order.empty());

    AsyncReadback::Request(buf, Record("after")); // the reader still works once its staging is freed
    AsyncReadback::Poll();
    EXPECT_EQ(order, std::vector<std::string>{"after"});
}

// A 3 x 2 texture (odd rows test the packing) whose texel (x, y) is (10x + y, 1, 2, 3), as floats or bytes.
TEST_F(AsyncReadbackTest, TextureRequestDeliversPixelsInTheAskedLayout) {
    // At 3 texels wide an R8 row takes 3 bytes and an RG8 row 6, neither a multiple of 4. With
    // OpenGL's default pack alignment of 4, padding would follow the first row and shift the
    // second.
    const int w = 3, h = 2;
    std::vector<float> texelsF;
    std::vector<std::uint8_t> texels8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c : {10 * x + y, 1, 2, 3}) {
                // Both arrays hold the same numbers. The largest is 10 * 2 + 1 = 21, so the cast
                // to a byte loses nothing.
                texelsF.push_back(static_cast<float>(c));
                texels8.push_back(static_cast<std::uint8_t>(c));
            }
    struct Case {
        GLenum internalFormat;
        ReadbackFormat format;
        int channels;
    };
    const Case cases[] = {
        {GL_R32F, ReadbackFormat::RFloat, 1},     {GL_RGBA32F, ReadbackFormat::RFloat, 1},
        {GL_RGBA32F, ReadbackFormat::RGFloat, 2}, {GL_RGBA32F, ReadbackFormat::RGBAFloat, 4},
        {GL_RGBA8, ReadbackFormat::R8, 1},        {GL_RGBA8, ReadbackFormat::RG8, 2},
        {GL_RGBA8, ReadbackFormat::RGBA8, 4},
    };
    for (const Case& c : cases) {
        const bool isFloat = c.internalFormat != GL_RGBA8;
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexStorage2D(GL_TEXTURE_2D, 1, c.internalFormat, w, h);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The upload is RGBA in each case; a GL_R32F texture keeps just the red part, which is the
        // one channel its case asks for.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE,
                        isFloat ? static_cast<const void*>(texelsF.data()) : texels8.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        std::vector<float> got;
        int gotW = 0, gotH = 0;
        AsyncReadback::Request(tex, w, h, c.format, [&](const AsyncReadbackResult& r) {
            ASSERT_FALSE(r.hasError) << r.error;
            gotW = r.width;
            gotH = r.height;
            if (isFloat) {
                got.assign(r.Floats().begin(), r.Floats().end());
            } else {
                // Bytes are taken as plain numbers and not scaled to 0..1, so one expected list in
                // floats serves both kinds of texture.
                for (std::uint8_t v : r.bytes) got.push_back(v);
            }
        });
        AsyncReadback::Poll();
        // The texture may go now because the Poll above has already delivered the request.
        glDeleteTextures(1, &tex);

        std::vector<float> expected;
        // Takes the first channels of each texel and drops the rest. For RG8, texel (1, 1) is p =
        // 4, so it reads entries 16 and 17: 11 and 1.
        for (size_t p = 0; p < static_cast<size_t>(w * h); ++p)
            for (int ch = 0; ch < c.channels; ++ch) expected.push_back(texelsF[p * 4 + ch]);
        EXPECT_EQ(got, expected) << "case " << (&c - cases);
        EXPECT_EQ(gotW, w);
        EXPECT_EQ(gotH, h);
    }
}

// No texture with this number has been created. The failure is not reported from inside Request
// but queued like a delivery, so it keeps its place behind the buffer request and its callback
// still runs exactly once.
TEST_F(AsyncReadbackTest, UnreadableTextureCompletesWithAnErrorAtPollInItsTurn) {
    ComputeBuffer buf(1, sizeof(float));
    AsyncReadback::Request(buf, Record("buffer"));
    std::string error;
    AsyncReadback::Request(987654u, 4, 4, ReadbackFormat::RFloat, [&](const AsyncReadbackResult& r) {
        order.push_back("texture");
        EXPECT_TRUE(r.hasError);
        EXPECT_TRUE(r.bytes.empty());
        error = r.error;
    });
    EXPECT_TRUE(order.empty());
    AsyncReadback::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"buffer", "texture"}));
    EXPECT_NE(error.find("987654"), std::string::npos) << error;
}

} // namespace
