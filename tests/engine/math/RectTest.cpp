/*
 * Checks that a rectangle built from a corner and a size reports matching corners and centre, and
 * that its containment test is half-open: minimum edges are inside, maximum edges are not.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Rect, CornersCenterAndSize) {
    Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.Min(), glm::vec2(1, 2));
    EXPECT_EQ(r.Max(), glm::vec2(5, 8));
    EXPECT_EQ(r.Center(), glm::vec2(3, 5));
    EXPECT_EQ(r.Size(), glm::vec2(4, 6));
    EXPECT_EQ(Rect::MinMax({1, 2}, {5, 8}), r);
    EXPECT_EQ(Rect(glm::vec2(1, 2), glm::vec2(4, 6)), r);
}

TEST(Rect, ContainsMinEdgesButNotMaxEdges) {
    Rect r(0, 0, 10, 5);
    struct Case {
        glm::vec2 p;
        bool inside;
    } cases[] = {
        {{5, 2}, true},  {{0, 0}, true},       {{9.99f, 4.99f}, true}, {{10, 2}, false},
        {{5, 5}, false}, {{-0.01f, 2}, false}, {{5, -1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
    // Neighbouring tiles never both claim their shared edge.
    EXPECT_NE(Rect(0, 0, 1, 1).Contains({1, 0.5f}), Rect(1, 0, 1, 1).Contains({1, 0.5f}));
    // A width of -2 puts the maximum x at -2, below the minimum of 0, so no x can satisfy both
    // bounds, not even -1 between them.
    EXPECT_FALSE(Rect(0, 0, -2, 2).Contains({-1, 1}));
    EXPECT_FALSE(Rect(0, 0, 0, 0).Contains({0, 0}));
}
