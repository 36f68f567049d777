#include "engine/core/Object.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;

TEST(ObjectHandle, ReadsNullAfterDestructionAndNeverAliasesAReusedSlot) {
    auto a = std::make_unique<Object>();
    Ref<Object> ref = a.get();
    ObjectHandle h = a->Handle();
    int id = a->InstanceId();
    EXPECT_EQ(ref.Get(), a.get());
    a.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    auto b = std::make_unique<Object>(); // may take the freed slot
    EXPECT_FALSE(h.Alive());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_GT(b->InstanceId(), id);
}
