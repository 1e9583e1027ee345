// The real player, headless: a well-formed container that holds no
// publication the player can read ends the show with the message and a
// clean close, after the clocks were made and taken down.
#include <gtest/gtest.h>

#include <filesystem>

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
    fs::path player = dir / "SHOW.scr";
    fs::copy_file(orv::test::ProgramPath("ORVPLAY.scr"), player, fs::copy_options::overwrite_existing);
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
