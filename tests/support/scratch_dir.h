// Folders under the build tree for one test each. A folder is deleted when
// the test that made it passes (a failing test keeps its folder for
// inspection; ORV_KEEP_SCRATCH=1 keeps them all): the end-to-end tests
// each put a player and a publication in theirs, and a whole run would
// otherwise leave tens of gigabytes behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orv::test {

class ScratchCleaner : public ::testing::EmptyTestEventListener {
 public:
  // The one cleaner of the test program, handed to gtest on first use.
  static ScratchCleaner& Instance() {
    static ScratchCleaner* cleaner = [] {
      auto* c = new ScratchCleaner;
      ::testing::UnitTest::GetInstance()->listeners().Append(c);  // gtest owns it
      return c;
    }();
    return *cleaner;
  }

  // Folders made inside a test go with that test; the others (a suite's
  // own) go when the whole program passes.
  void Add(const std::filesystem::path& dir) {
    if (::testing::UnitTest::GetInstance()->current_test_info())
      testDirs_.push_back(dir);
    else
      programDirs_.push_back(dir);
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (info.result()->Passed()) RemoveAll(testDirs_);
    testDirs_.clear();
  }

  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (unit.Passed()) RemoveAll(programDirs_);
    programDirs_.clear();
  }

 private:
  ScratchCleaner() = default;

  static void RemoveAll(const std::vector<std::filesystem::path>& dirs) {
    const char* keep = std::getenv("ORV_KEEP_SCRATCH");
    if (keep && *keep && std::string(keep) != "0") return;
    std::error_code ec;
    for (const std::filesystem::path& d : dirs) std::filesystem::remove_all(d, ec);
  }

  std::vector<std::filesystem::path> testDirs_;
  std::vector<std::filesystem::path> programDirs_;
};

// Registered before main, so the cleaner hears every test's end.
inline const bool kScratchCleanerListening = (ScratchCleaner::Instance(), true);

// A fresh folder under the build tree for one test.
inline std::filesystem::path ScratchDir(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(ORV_BINARY_DIR) / "test-scratch" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  ScratchCleaner::Instance().Add(p);
  return p;
}

}  // namespace orv::test
