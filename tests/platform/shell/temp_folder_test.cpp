// The temporary folder the player's temporary and information files go to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/shell/known_folders.h"

namespace {

struct EnvCase {
  const char* name;
  const char* temp;  // null: unset
  const char* tmp;
  const char* tmpdir;
  const char* expected;
};

const EnvCase kCases[] = {
    {"temp_first", "/t/temp", "/t/tmp", "/t/tmpdir", "/t/temp"},
    {"then_tmp", nullptr, "/t/tmp", "/t/tmpdir", "/t/tmp"},
    {"then_tmpdir", nullptr, nullptr, "/t/tmpdir", "/t/tmpdir"},
    {"empty_counts_as_unset", "", "", "/t/tmpdir", "/t/tmpdir"},
    {"none_is_tmp_never_a_root", nullptr, nullptr, nullptr, "/tmp"},
};

// Each case rewrites the process's own environment, so the fixture saves the three variables
// before a case and puts them back after it.
class TempFolder : public ::testing::TestWithParam<EnvCase> {
 protected:
  void SetUp() override {
    // Only variables that are set get saved; an empty one has a non-null value and is kept as
    // empty. The strings are copies, since a later setenv may invalidate what getenv returned.
    for (const char* n : {"TEMP", "TMP", "TMPDIR"})
      if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
  }
  void TearDown() override {
    // Clearing all three first matters: a variable that was unset before the case is not in
    // saved_, so restoring alone would leave the case's value behind.
    for (const char* n : {"TEMP", "TMP", "TMPDIR"}) unsetenv(n);
    for (auto& [n, v] : saved_) setenv(n.c_str(), v.c_str(), 1);
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(TempFolder, FirstOfTempTmpTmpdirElseTmp) {
  const EnvCase& c = GetParam();
  Set("TEMP", c.temp);
  Set("TMP", c.tmp);
  Set("TMPDIR", c.tmpdir);
  EXPECT_EQ(orv::platform::TempFolder(), c.expected);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Environment, TempFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
