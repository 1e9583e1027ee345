/*
 * Checks ownership in the two smart pointers by counting destructor runs in g_destroyed, a shared
 * counter that each check sets to zero first. Small pointee types add to it as they die, and one
 * also throws, to show what leaves the smart pointer's own destructor.
 */
#include "library/auto_ptr.h"

#include <gtest/gtest.h>

#include "library/exception.h"

namespace {

int g_destroyed = 0;

struct Counted {
  virtual ~Counted() { ++g_destroyed; }
};

struct Derived : Counted {
  // Adds to the base's count, so deleting one Derived through Counted* gives 2, and 1 would mean
  // this destructor was skipped.
  ~Derived() override { ++g_destroyed; }
};

struct TestFailure : ORVException {};

struct Thrower {
  enum Kind { kORVException, kInt };
  explicit Thrower(Kind k) : kind(k) {}
  // Destructors are noexcept by default; without noexcept(false) either throw would end the
  // program in std::terminate.
  ~Thrower() noexcept(false) {
    ++g_destroyed;
    if (kind == kORVException) throw new TestFailure;
    throw 42;
  }
  Kind kind;
};

TEST(KZAutoPtrTest, OwnsDeletesAndReleases) {
  g_destroyed = 0;
  {
    KZAutoPtr<Counted> p(new Derived);
    EXPECT_NE(p.Get(), nullptr);
  }
  EXPECT_EQ(g_destroyed, 2);  // through the virtual destructor

  g_destroyed = 0;
  Counted* raw;
  {
    KZAutoPtr<Counted> p(new Counted);
    raw = p.Release();
    EXPECT_EQ(p.Get(), nullptr);
  }
  EXPECT_EQ(g_destroyed, 0);
  delete raw;

  g_destroyed = 0;
  KZAutoPtr<Counted> p(new Counted);
  p.Reset();
  EXPECT_EQ(p.Get(), nullptr);
  EXPECT_EQ(g_destroyed, 1);
  p.Reset();
  EXPECT_EQ(g_destroyed, 1);
  p.Reset(new Counted);
  // Replacing the first object destroys it, taking the count from 1 to 2; the new one is still
  // held.
  p.Reset(new Counted);
  EXPECT_EQ(g_destroyed, 2);
}

TEST(KZAutoPtrTest, ArrayIsFreedAsAnArray) {
  g_destroyed = 0;
  {
    KZAutoArrayPtr<Counted> p(new Counted[3]);
  }
  EXPECT_EQ(g_destroyed, 3);
  KZAutoArrayPtr<char> chars(new char[10]);
  chars.Reset(new char[4]);
  chars.Reset();
  EXPECT_EQ(chars.Get(), nullptr);
}

TEST(KZAutoPtrTest, DestructorSwallowsWhatThePointeeThrows) {
  for (Thrower::Kind kind : {Thrower::kORVException, Thrower::kInt}) {
    g_destroyed = 0;
    EXPECT_NO_THROW({ KZAutoPtr<Thrower> p(new Thrower(kind)); });
    EXPECT_EQ(g_destroyed, 1);
  }
}

}  // namespace
