// A test program of one test that makes a scratch folder and passes, or
// fails when ORV_PROBE_FAIL is set: what the scratch tests run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

TEST(Probe, MakesAFolder) {
  const char* name = std::getenv("ORV_PROBE_NAME");
  ASSERT_NE(name, nullptr);
  orv::test::WriteFile(orv::test::ScratchDir(name) / "made.txt", "x");
  EXPECT_EQ(std::getenv("ORV_PROBE_FAIL"), nullptr);
}
