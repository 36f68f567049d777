/*
 * Checks that handles and references to an Object read null once it is destroyed, even if a new
 * Object takes over its slot. The unique_ptr in each test is the owner and the references merely
 * watch, so reset() is the moment they must change. RefAs does the same through an interface type,
 * and refuses a target that is not an Object.
 */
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
    // Instance ids keep growing, so a reused slot does not bring back an old id.
    EXPECT_GT(b->InstanceId(), id);
}

namespace {
struct IGreeter {
    virtual ~IGreeter() = default;
    virtual int Greet() const = 0;
};
// The interface is a second base beside Object, so RefAs has to get from an IGreeter pointer to
// the Object that tracks its lifetime.
struct Greeter : Object, IGreeter {
    int Greet() const override { return 7; }
};
struct LooseGreeter : IGreeter { // not an Object: nothing can tell when it is gone
    int Greet() const override { return 1; }
};
} // namespace

TEST(RefAs, HoldsAnObjectByItsInterfaceUntilItIsGoneAndNeverHoldsANonObject) {
    auto g = std::make_unique<Greeter>();
    RefAs<IGreeter> ref = static_cast<IGreeter*>(g.get());
    // Asserted, not expected, because the next line reads through the reference.
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->Greet(), 7);
    EXPECT_EQ(ref, static_cast<IGreeter*>(g.get()));
    EXPECT_EQ(ref.Handle(), g->Handle());
    g.reset();
    auto other = std::make_unique<Greeter>(); // may take the freed slot
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);

    LooseGreeter loose;
    RefAs<IGreeter> none = &loose;
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(RefAs<IGreeter>(nullptr).Get(), nullptr);
}
