// Every kind of file the orvwrite command makes, read back by the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/orvfile/fixture.h"

using namespace orv_test;

namespace {

// What opening top-level slot 0 gives. Even the kinds without a usable slot 0 open as files; the
// exception comes only from the folder open.
enum class Slot0 { Opens, Missing };

TEST(OrvwriteCommand, KindsReadBack) {
  struct Case {
    const char* kind;
    Slot0 slot0;
    uint32_t slots;  // as the reader sees them
  };
  const Case cases[] = {
      {"sample", Slot0::Opens, 2}, {"empty", Slot0::Missing, 0}, {"header", Slot0::Missing, 0},
      {"cut", Slot0::Missing, 2},  {"slots", Slot0::Missing, 0}, {"length", Slot0::Missing, 2},
      {"badid", Slot0::Missing, 2}, {"random", Slot0::Missing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Only the path matters here: the command writes its own content there, and the file is
    // removed at the end of the round.
    TempFile out(Bytes{});
    std::string cmd = std::string(ORV_BINARY_DIR) + "/bin/orvwrite " + c.kind + " " + out.path;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ORVCompiledFile f(new KZWin32File(KZString(out.path.c_str())));
    ASSERT_EQ(f.Open(0, 0), 1);
    // The slot count of this kind is not checked, so the 0 in its row has no effect.
    if (std::string(c.kind) != "random") {
      EXPECT_EQ(f.GetSlotCount(), c.slots);
    }
    if (c.slot0 == Slot0::Missing) {
      EXPECT_THROW(OpenTop(f, 0), ORVFileFolderNotFoundException);
      continue;
    }
    OpenTop(f, 0);
    uint8_t id[8];
    ASSERT_EQ(f.FindFirstFolder(id, 8), 1);
    EXPECT_EQ(Bytes(id, id + 8), orv::writer::CodeId(0, 1, 1));
  }
  TempFile out(Bytes{});
  // An unknown kind has to end with a non-zero status; the redirection keeps its error output out
  // of the test log.
  EXPECT_NE(std::system((std::string(ORV_BINARY_DIR) + "/bin/orvwrite nonsense " + out.path + " 2>/dev/null").c_str()), 0);
}

}  // namespace
