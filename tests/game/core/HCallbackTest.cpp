/*
 * Checks the multicast types HCallback and HCallbackReturn: the order of calls, equality of
 * entries, removal, changes made during an invocation, and targets destroyed before their turn.
 * Listener derives from engine::Object, which lets an entry notice that its target is gone; Plain
 * has no such base and is called regardless. Listener methods write to the fixture's log and free
 * functions to a file-level one, so most results read as a sequence of names.
 */
#include "game/core/HCallback.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A free function has no target that could carry a log, so these calls are recorded at file level
// and SetUp empties the list before each test.
Log s_freeLog;

void FreePing() {
    s_freeLog.push_back("free");
}
void FreeValue(int v, std::string s) {
    s_freeLog.push_back("free:" + std::to_string(v) + s);
}

class Listener : public engine::Object {
public:
    Listener(Log& out, std::string id) : log(out), name(std::move(id)) {}
    void OnPing() { log.push_back(name); }
    void OnOther() { log.push_back(name + "-other"); }
    void OnValue(int v, std::string s) { log.push_back(name + ":" + std::to_string(v) + s); }
    int Scaled(int v) const { return v * factor; }

    Log& log;
    std::string name;
    // Tells the results of several listeners apart: with 5 passed in, a factor of 2 gives 10 and a
    // factor of 3 gives 15.
    int factor = 1;
};

// Inherits OnPing without redeclaring it, so &DerivedListener::OnPing and &Listener::OnPing name
// the same function.
class DerivedListener : public Listener {
public:
    using Listener::Listener;
};

// A target that is not an engine::Object: the entry cannot tell whether it is alive.
struct Plain {
    void OnPing() { ++calls; }
    int calls = 0;
};

class HCallbackTest : public ::testing::Test {
protected:
    void SetUp() override { s_freeLog.clear(); }

    // Must stay above a, b and c, which bind to it by reference: members are built in declaration
    // order and destroyed in reverse.
    Log log;
    Listener a{log, "a"}, b{log, "b"}, c{log, "c"};
    HCallback<> cb;
};

TEST_F(HCallbackTest, InvokesEveryKindOfEntryInOrderWithTheSameArguments) {
    HCallback<int, std::string> values;
    // Entries go in as b, free function, lambda, a, so the expected log proves the order of adding
    // and not an order by name.
    values += HCallback<int, std::string>::Make(&b, &Listener::OnValue);
    values += &FreeValue;
    values += HCallback<int, std::string>::Make(
        nullptr, 1, [this](int v, std::string s) { log.push_back("lambda:" + std::to_string(v) + s); });
    values += HCallback<int, std::string>::Make(&a, &Listener::OnValue);
    values.Invoke(7, "x"); // a by-value string reaches every listener intact
    EXPECT_EQ(log, (Log{"b:7x", "lambda:7x", "a:7x"}));
    EXPECT_EQ(s_freeLog, Log{"free:7x"});

    int sum = 0;
    // Each argument lands in its own decimal place, 1 * 100 + 2 * 10 + 3 = 123, so swapped
    // arguments would change the sum.
    HCallback<int, int, int> three =
        HCallback<int, int, int>::Make(nullptr, 0, [&](int x, int y, int z) { sum = x * 100 + y * 10 + z; });
    three.Invoke(1, 2, 3);
    EXPECT_EQ(sum, 123);
}

TEST_F(HCallbackTest, NoneIsNullAndInvokingItDoesNothing) {
    EXPECT_TRUE(cb.IsNull());
    EXPECT_FALSE(cb);
    EXPECT_EQ(cb.Count(), 0);
    cb.Invoke();
    HCallbackExtensions::NullSafe(cb);
    HCallback<int, std::string> values;
    HCallbackExtensions::NullSafe(values, 1, "x");

    cb += HCallback<>::Make(&a, &Listener::OnPing);
    EXPECT_FALSE(cb.IsNull());
    HCallbackExtensions::NullSafe(cb);
    values += HCallback<int, std::string>::Make(&b, &Listener::OnValue);
    HCallbackExtensions::NullSafe(values, 2, "y");
    EXPECT_EQ(log, (Log{"a", "b:2y"}));

    cb -= HCallback<>::Make(&a, &Listener::OnPing);
    EXPECT_TRUE(cb.IsNull()); // removing the last entry gives none again
}

TEST_F(HCallbackTest, AddUniqueKeepsOneEntryAndMovesItToTheEnd) {
    cb.AddUnique(HCallback<>::Make(&a, &Listener::OnPing));
    cb.AddUnique(HCallback<>::Make(&b, &Listener::OnPing));
    // The list is a, b here. The older a is taken out and the new one appended, which gives b, a
    // and leaves the count at 2.
    cb.AddUnique(HCallback<>::Make(&a, &Listener::OnPing));
    EXPECT_EQ(cb.Count(), 2);
    cb.Invoke();
    EXPECT_EQ(log, (Log{"b", "a"}));

    // Append does not look: the same entry twice is called twice.
    HCallback<> twice;
    twice += HCallback<>::Make(&c, &Listener::OnPing);
    twice += HCallback<>::Make(&c, &Listener::OnPing);
    log.clear();
    twice.Invoke();
    EXPECT_EQ(log, (Log{"c", "c"}));
}

TEST_F(HCallbackTest, EntriesAreEqualOnlyForTheSameTargetAndFunction) {
    using E = HCallback<>::Entry;
    DerivedListener d{log, "d"};
    Plain p;
    auto lambda = [] {};
    EXPECT_EQ(HCallback<>::Make(&a, &Listener::OnPing), HCallback<>::Make(&a, &Listener::OnPing));
    EXPECT_NE(HCallback<>::Make(&a, &Listener::OnPing), HCallback<>::Make(&b, &Listener::OnPing));
    EXPECT_NE(HCallback<>::Make(&a, &Listener::OnPing), HCallback<>::Make(&a, &Listener::OnOther));
    EXPECT_EQ(HCallback<>::Make(&d, &Listener::OnPing), HCallback<>::Make(&d, &DerivedListener::OnPing));
    EXPECT_EQ(HCallback<>::Make(&p, &Plain::OnPing), HCallback<>::Make(&p, &Plain::OnPing));
    EXPECT_EQ(E(&FreePing), HCallback<>::Make(&FreePing));
    // A default entry holds no function, so it differs from every real one and equals only another
    // default entry.
    EXPECT_NE(E(&FreePing), E());
    EXPECT_EQ(E(), E());
    // Callables compare by target and key, whatever the body.
    EXPECT_EQ(HCallback<>::Make(&a, 5, lambda), HCallback<>::Make(&a, 5, [] { FreePing(); }));
    EXPECT_NE(HCallback<>::Make(&a, 5, lambda), HCallback<>::Make(&b, 5, lambda));
    EXPECT_NE(HCallback<>::Make(&a, 5, lambda), HCallback<>::Make(&a, 6, lambda));
    EXPECT_NE(HCallback<>::Make(&a, 5, lambda), HCallback<>::Make(&a, 5u, lambda)); // key types differ
    EXPECT_NE(HCallback<>::Make(nullptr, 5, lambda), HCallback<>::Make(&a, 5, lambda));
}

TEST_F(HCallbackTest, RemoveTakesTheLastEqualEntryAndIgnoresAbsentOnes) {
    // Two equal entries with different bodies show which one goes.
    auto tagged = [this](const char* what) {
        // Every entry made here has target a and key 1, so all are equal to each other; only the
        // logged text tells them apart.
        return HCallback<>::Make(&a, 1, [this, what] { log.push_back(what); });
    };
    cb += tagged("first");
    cb += HCallback<>::Make(&b, &Listener::OnPing);
    cb += tagged("second");
    // The search runs from the end, so "second" goes and "first" stays. The body of the entry
    // passed in is never called; it serves only for the comparison.
    cb -= tagged("any body");
    cb.Invoke();
    EXPECT_EQ(log, (Log{"first", "b"}));

    // Three near misses: a target that was never added, a known target with another method, and a
    // free function. None of them may touch the two entries left.
    cb -= HCallback<>::Make(&c, &Listener::OnPing);
    cb -= HCallback<>::Make(&b, &Listener::OnOther);
    cb -= HCallback<>::Make(&FreePing);
    EXPECT_EQ(cb.Count(), 2);
    log.clear();
    cb.Invoke();
    EXPECT_EQ(log, (Log{"first", "b"}));

    HCallback<> none;
    none -= HCallback<>::Make(&a, &Listener::OnPing);
    EXPECT_TRUE(none.IsNull());
}

TEST_F(HCallbackTest, InvocationWalksTheListAsItStoodWhenItBegan) {
    // a removes itself and c, then adds b; all of that shows from the next invocation.
    cb += HCallback<>::Make(&a, 0, [this] {
        log.push_back("a");
        // An empty body is enough to remove the running entry, since target and key decide. The
        // walk under way still holds a and c, so c is called although it is removed on the next
        // line, and b has to wait for the second Invoke.
        cb -= HCallback<>::Make(&a, 0, [] {});
        cb -= HCallback<>::Make(&c, &Listener::OnPing);
        cb += HCallback<>::Make(&b, &Listener::OnPing);
    });
    cb += HCallback<>::Make(&c, &Listener::OnPing);
    cb.Invoke();
    EXPECT_EQ(log, (Log{"a", "c"}));
    log.clear();
    cb.Invoke();
    EXPECT_EQ(log, (Log{"b"}));

    // A listener may even clear the callback it is called from.
    HCallback<> once;
    // Clears the list while its own entry is running. The walk already begun still goes on to c,
    // and the callback reads as null afterwards.
    once += HCallback<>::Make(nullptr, 0, [&] { once = nullptr; });
    once += HCallback<>::Make(&c, &Listener::OnPing);
    log.clear();
    once.Invoke();
    EXPECT_EQ(log, (Log{"c"}));
    EXPECT_TRUE(once.IsNull());

    // Copies are values: changing one leaves the other as it was.
    HCallback<> copy = cb;
    copy += HCallback<>::Make(&c, &Listener::OnPing);
    EXPECT_EQ(cb.Count(), 1);
    EXPECT_EQ(copy.Count(), 2);
}

TEST_F(HCallbackTest, NeverReachesADestroyedObject) {
    // Held by unique_ptr so that the test picks the moment of destruction.
    auto gone = std::make_unique<Listener>(log, "gone");
    auto later = std::make_unique<Listener>(log, "later");
    cb += HCallback<>::Make(&a, &Listener::OnPing);
    cb += HCallback<>::Make(gone.get(), &Listener::OnPing);
    // The lambda never uses its target, yet it is tied to it: once gone is destroyed, this entry
    // is skipped like the method entry above.
    cb += HCallback<>::Make(gone.get(), 9, [&] { log.push_back("gone-lambda"); });
    // The first listener destroys a target that comes after it in the same invocation.
    cb += HCallback<>::Make(&b, 0, [&] { later.reset(); });
    cb += HCallback<>::Make(later.get(), &Listener::OnPing);
    gone.reset();
    cb.Invoke();
    EXPECT_EQ(log, (Log{"a"}));
    // Invoking skips dead entries but leaves them in the list, so all five are still counted.
    EXPECT_EQ(cb.Count(), 5);

    // The next change drops the dead entries.
    cb += HCallback<>::Make(&c, &Listener::OnPing);
    // Of the five, both entries of gone and the one of later are dropped; a and b's lambda remain,
    // and c makes three. On the next Invoke that lambda resets an already empty pointer, which
    // does nothing.
    EXPECT_EQ(cb.Count(), 3);
    log.clear();
    cb.Invoke();
    EXPECT_EQ(log, (Log{"a", "c"}));

    // An object built where a destroyed one lived is a different target.
    alignas(Listener) unsigned char storage[sizeof(Listener)];
    // Placement new puts both listeners at the same address in turn, so an entry that compared
    // addresses alone would take the second for the first.
    Listener* first = new (storage) Listener(log, "first");
    HCallback<>::Entry oldEntry = HCallback<>::Make(first, &Listener::OnPing);
    first->~Listener();
    Listener* second = new (storage) Listener(log, "second");
    HCallback<>::Entry newEntry = HCallback<>::Make(second, &Listener::OnPing);
    EXPECT_NE(oldEntry, newEntry);
    HCallback<> reused = oldEntry;
    reused.Invoke();
    // Removes nothing, because newEntry is not equal to the dead entry in the list; the count
    // stays 1 until the next addition drops it.
    reused -= newEntry;
    EXPECT_EQ(reused.Count(), 1);
    reused += newEntry;
    log.clear();
    reused.Invoke();
    EXPECT_EQ(log, (Log{"second"}));
    // The storage is a plain byte array, so no destructor runs unless it is called by hand.
    second->~Listener();

    // Targets that are not engine Objects cannot be tracked and are always called.
    Plain plain;
    HCallback<> plainCb = HCallback<>::Make(&plain, &Plain::OnPing);
    plainCb.Invoke();
    EXPECT_EQ(plain.calls, 1);
}

TEST_F(HCallbackTest, EmptyEntryKeepsAnEventFromEverBeingNone) {
    // The built-in entry does nothing but counts as one, so adding and removing a listener returns
    // the event to a count of 1 and never to null.
    HCallback<int, std::string> ev = HCallback<int, std::string>::WithEmptyEntry();
    EXPECT_FALSE(ev.IsNull());
    EXPECT_EQ(ev.Count(), 1);
    ev.Invoke(1, "x");
    auto entry = HCallback<int, std::string>::Make(&a, &Listener::OnValue);
    ev += entry;
    ev -= entry;
    EXPECT_FALSE(ev.IsNull());
    ev.Invoke(2, "y");
    EXPECT_TRUE(log.empty());
}

TEST_F(HCallbackTest, ReturnVariantGivesTheLastReachedResult) {
    HCallbackReturn<int, int> scale;
    EXPECT_EQ(scale.Invoke(5), 0); // none: a default result
    a.factor = 2;
    b.factor = 3;
    auto gone = std::make_unique<Listener>(log, "gone");
    gone->factor = 100;
    scale += HCallbackReturn<int, int>::Make(&a, &Listener::Scaled);
    scale += HCallbackReturn<int, int>::Make(&b, &Listener::Scaled);
    // Both listeners run, giving 10 and then 15; only the last result is returned.
    EXPECT_EQ(scale.Invoke(5), 15);
    scale += HCallbackReturn<int, int>::Make(gone.get(), &Listener::Scaled);
    gone.reset();
    // gone would have returned 500. As it is skipped, the result of b, the last entry reached,
    // stands.
    EXPECT_EQ(scale.Invoke(5), 15); // a skipped last entry does not count

    HCallbackReturn<std::string> name = HCallbackReturn<std::string>::WithEmptyEntry();
    EXPECT_EQ(name.Invoke(), "");
    name += HCallbackReturn<std::string>::Make(nullptr, 0, [] { return std::string("named"); });
    EXPECT_EQ(name.Invoke(), "named");

    // HCallbackReturn takes the result type last, HMulticast takes it first.
    static_assert(std::is_same_v<HCallbackReturn<int, float, bool>, HMulticast<bool, int, float>>);
}

} // namespace
