// The real player, headless: a well-formed container that holds no
// publication the player can read ends the show with the message and a
// clean close, after the clocks were made and taken down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"
#include "tools/action_records.h"
#include "tools/container_writer.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

TEST(PlayerEndToEnd, ContainerWithoutAReadablePublication) {
  struct Case {
    const char* name;
    bool publicationFolder;
  } cases[] = {{"no-folder-0", false}, {"unknown-publication", true}};
  for (const Case& c : cases) {
    fs::path dir = orv::test::ScratchDir(std::string("runtime-") + c.name);
    fs::path player = orv::test::CopyPlayerInto(dir);
    w::Container container(0x4000003);
    if (c.publicationFolder) {
      w::Folder& pub = container.Slot(0).Object(0, 1, 0);
      pub.Data(w::Record().U32(24));
      w::GotoPageRecord go;
      w::AddAction(pub, w::kGotoPageType, go, true);
    } else {
      container.Slot(1).Data(w::Record().U32(1));
    }
    ASSERT_TRUE(container.WriteFile((dir / "SHOW.orv").string()));
    auto r = orv::test::RunProgram(player, {"/s"}, dir, "500 key RETURN\n");
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.Joined() << r.stderrText;
    EXPECT_TRUE(r.Has("msgbox \"Cannot find publication file!!\" \"ORV\" 0x30")) << c.name << "\n" << r.Joined();
    EXPECT_TRUE(r.Has("window create \"ORV_TIMER_CLASS\"")) << c.name << "\n" << r.Joined();
    EXPECT_TRUE(r.Has("exit 0")) << r.Joined();
  }
}

}  // namespace

#include "tools/document_records.h"

namespace {

// A player copy beside a publication with one chapter and one page.
fs::path PlayerWithPublication(const std::string& name, const w::PublicationProperties& props) {
  fs::path dir = orv::test::ScratchDir(std::string("runtime-") + name);
  fs::path player = orv::test::CopyPlayerInto(dir);
  w::Container c(0x4000003);
  w::PublicationRecord r;
  r.properties = props;
  w::Folder& pub = w::AddPublication(c, r);
  w::Folder& chapter = w::AddChapter(pub, 1);
  w::AddPage(chapter, 1);
  EXPECT_TRUE(c.WriteFile((dir / "SHOW.orv").string()));
  return player;
}

// The time of the trace's exit line, or -1.
long ExitTime(const orv::test::RunResult& r) {
  for (const std::string& l : r.trace) {
    size_t space = l.find(' ');
    if (space != std::string::npos && l.compare(space + 1, 5, "exit ") == 0) return std::strtol(l.c_str(), nullptr, 10);
  }
  return -1;
}

TEST(PlayerEndToEnd, EscapeAsksForTheExitPasswordUntilItIsRight) {
  w::PublicationProperties p;
  p.flags = 0x10 | 0x40;
  p.exitPassword = "pw";
  fs::path player = PlayerWithPublication("exit-password", p);
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(),
                                 "500 key ESCAPE\n1000 text nope\n1500 key RETURN\n2000 key RETURN\n"
                                 "2500 key ESCAPE\n3000 text pw\n3500 key RETURN\n");
  EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_FALSE(r.Has("Cannot find publication file!!")) << r.Joined();
  EXPECT_EQ(r.TimeOf("dialog 101 open"), 500) << r.Joined();
  EXPECT_EQ(r.TimeOf("msgbox \"The password is not correct.\""), 1500) << r.Joined();
  EXPECT_GE(ExitTime(r), 3500) << r.Joined();  // the show went on after the wrong one
  EXPECT_LT(ExitTime(r), 4000) << r.Joined();
}

TEST(PlayerEndToEnd, EscapeWithoutTheFlagClosesTheSaver) {
  w::PublicationProperties p;
  p.flags = 0;
  fs::path player = PlayerWithPublication("esc-closes", p);
  auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "500 key ESCAPE\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_FALSE(r.Has("dialog 101"));
  EXPECT_GE(ExitTime(r), 500) << r.Joined();
  EXPECT_LT(ExitTime(r), 700) << r.Joined();
}

TEST(PlayerEndToEnd, IdleTimeoutEndsTheShowAlsoAcrossTheClockWrap) {
  w::PublicationProperties p;
  p.flags = 0x1 | 0x2;  // idle timeout, then exit
  p.idleSeconds = 5;
  for (const char* start : {"0", "4294964296"}) {  // the second wraps 3 s in
    fs::path player = PlayerWithPublication(std::string("idle-") + start, p);
    // Input keeps arriving outside the saver's reach: nothing, so idle.
    auto r = orv::test::RunProgram(player, {"/s"}, player.parent_path(), "", {{"ORV_CLOCK_START", start}});
    EXPECT_EQ(r.status, 0) << r.Joined();
    // Trace times are the clock's: measure from its start, modulo 2^32.
    long t = long(uint32_t(ExitTime(r)) - uint32_t(std::stoul(start)));
    EXPECT_GE(t, 5000) << start << "\n" << r.Joined();
    EXPECT_LE(t, 6200) << start << "\n" << r.Joined();
  }
}

}  // namespace

namespace {

// Every publication the player cannot play gets the same box and status,
// and one line on stderr that names the file and says why.
TEST(PlayerEndToEnd, AnUnplayablePublicationIsNamedOnStderr) {
  struct Case {
    const char* name;
    const char* why;
    std::function<void(const fs::path& publication)> make;
  } cases[] = {
      {"missing", "missing", [](const fs::path&) {}},
      {"folder", "not a regular file", [](const fs::path& p) { fs::create_directory(p); }},
      {"empty", "not a publication",
       [](const fs::path& p) { std::ofstream(p, std::ios::binary).flush(); }},
      {"no-publication", "not a publication",
       [](const fs::path& p) {
         w::Container c(0x4000003);
         c.Slot(1).Data(w::Record().U32(1));
         ASSERT_TRUE(c.WriteFile(p.string()));
       }},
      {"damaged", "damaged",
       [](const fs::path& p) {
         w::Container c(0x4000003);
         w::PublicationRecord r;
         r.properties.withCursors = false;  // two required sub-folders missing
         w::AddPage(w::AddChapter(w::AddPublication(c, r), 1), 1);
         ASSERT_TRUE(c.WriteFile(p.string()));
       }},
  };
  for (const Case& c : cases) {
    fs::path dir = orv::test::ScratchDir(std::string("runtime-unplayable-") + c.name);
    fs::path player = orv::test::CopyPlayerInto(dir);
    fs::path publication = dir / "SHOW.orv";
    fs::remove_all(publication);
    c.make(publication);
    auto r = orv::test::RunProgram(player, {"/s"}, dir, "500 key RETURN\n");
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.Joined() << r.stderrText;
    EXPECT_TRUE(r.Has("msgbox \"Cannot find publication file!!\" \"ORV\" 0x30")) << c.name << "\n" << r.Joined();
    std::string line = "\"" + publication.string() + "\": " + c.why + "\n";
    EXPECT_NE(r.stderrText.find(line), std::string::npos) << c.name << "\n" << r.stderrText;
    // One line of the player's (sanitizer builds add reports of their own).
    size_t lines = 0;
    for (size_t at = r.stderrText.find("ORVPLAY: "); at != std::string::npos;
         at = r.stderrText.find("ORVPLAY: ", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << c.name << "\n" << r.stderrText;
  }
}

}  // namespace
