// A copy of the player in a test's folder: a player named NAME.scr opens
// the publication NAME.orv beside it, so the publication is the test's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/run_program.h"
#include "tools/container_writer.h"

namespace orv::test {

inline std::filesystem::path CopyPlayerInto(const std::filesystem::path& dir, const std::string& name = "SHOW") {
  std::filesystem::path player = dir / (name + ".scr");
  // A hard link where the file system allows it: the same program for a
  // fraction of the space (a sanitizer build's player is large).
  std::error_code ec;
  std::filesystem::remove(player, ec);
  std::filesystem::create_hard_link(ProgramPath("ORVPLAY.scr"), player, ec);
  if (ec) std::filesystem::copy_file(ProgramPath("ORVPLAY.scr"), player, std::filesystem::copy_options::overwrite_existing);
  return player;
}

// The player copy with the show written beside it.
inline std::filesystem::path PlayerBeside(const std::filesystem::path& dir, const orv::writer::Container& show,
                                          const std::string& name = "SHOW") {
  std::filesystem::path player = CopyPlayerInto(dir, name);
  EXPECT_TRUE(show.WriteFile((dir / (name + ".orv")).string()));
  return player;
}

}  // namespace orv::test
