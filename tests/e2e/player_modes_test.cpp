// The player's three modes, run headless as the platform would start it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using orv::test::CopyPlayerInto;
using orv::test::RunProgram;
using orv::test::ScratchDir;

namespace {

// The switch /c and an empty command line must behave alike, so the same checks run for both, each
// in its own folder.
TEST(PlayerConfigure, ShowsTheInformationDialogAndReturnCloses) {
  for (std::vector<std::string> args : {std::vector<std::string>{"/c"}, std::vector<std::string>{}}) {
    fs::path dir = ScratchDir(args.empty() ? "configure-none" : "configure-c");
    auto r = RunProgram(CopyPlayerInto(dir, "ORVPLAY"), args, dir, "1000 key RETURN\n");
    EXPECT_EQ(r.status, 0) << r.Joined();
    EXPECT_TRUE(r.Has("dialog 2003 open")) << r.Joined();
    // The close must carry the time of the scripted key, which shows that RETURN ended the dialog
    // and not an earlier exit.
    EXPECT_EQ(r.TimeOf("dialog 2003 close 1"), 1000) << r.Joined();
    EXPECT_TRUE(r.Has("exit 0"));
  }
}

// The name serves as both folder suffix and test name, so it must be unique and use only
// characters that gtest accepts.
struct MissingCase {
  const char* name;
  const char* contents;  // null: no publication file at all
};

class PlayerWithoutPublication : public ::testing::TestWithParam<MissingCase> {};

// A missing and an unreadable publication must end alike: the message appears, the saver window is
// still created, and the exit status is 0.
TEST_P(PlayerWithoutPublication, SaysSoAndClosesCleanly) {
  fs::path dir = ScratchDir(std::string("missing-") + GetParam().name);
  fs::path player = CopyPlayerInto(dir, "ORVPLAY");
  // The file takes the player's base name and folder. Null skips this step, while "" writes a file
  // of no length.
  if (GetParam().contents) orv::test::WriteFile(dir / "ORVPLAY.orv", GetParam().contents);
  auto r = RunProgram(player, {"/s"}, dir, "500 key RETURN\n");
  EXPECT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_TRUE(r.Has("msgbox \"Cannot find publication file!!\" \"ORV\" 0x30")) << r.Joined();
  EXPECT_TRUE(r.Has("window create \"WindowsScreenSaverClass\" \"Screen Saver\""));
  // Cuts the time off the last trace line, so "500 exit 0" compares as "exit 0"; nothing may be
  // traced after the exit.
  EXPECT_EQ(r.trace.back().substr(r.trace.back().find(' ') + 1), "exit 0") << r.Joined();
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerWithoutPublication,
                         ::testing::Values(MissingCase{"absent", nullptr}, MissingCase{"empty", ""},
                                           MissingCase{"garbage", "this is not a publication at all\x01\x02"},
                                           MissingCase{"short", "ORV"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No publication lies beside the player here either, so the absent message shows that the
// full-screen path was not taken.
TEST(PlayerFullScreen, UnknownSwitchIsNeitherFullScreenNorPreview) {
  fs::path dir = ScratchDir("unknown-switch");
  auto r = RunProgram(CopyPlayerInto(dir, "ORVPLAY"), {"/x"}, dir, "500 key RETURN\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_FALSE(r.Has("\"Screen Saver\""));
  EXPECT_FALSE(r.Has("Cannot find publication file!!"));
}

TEST(PlayerPreview, PaintsThePreviewBlackWithoutAPicture) {
  fs::path dir = ScratchDir("preview");
  fs::path player = CopyPlayerInto(dir, "ORVPLAY");
  // The snapshot comes before the quit because the picture is read back once the run has ended.
  auto r = RunProgram(player, {"/p", "77"}, dir, "200 snap preview.png\n300 quit\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("window create \"WindowsScreenSaverClass\" \"Preview\"")) << r.Joined();
  cairo_surface_t* s = cairo_image_surface_create_from_png((dir / "preview.png").c_str());
  // Stops here on failure: cairo hands back an error surface whose data pointer is null, and the
  // loop below would read through it.
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const uint8_t* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // The preview fills the 152x112 host at the desktop's origin.
  for (int y = 0; y < 112; y += 7)
    for (int x = 0; x < 152; x += 7) {
      // Rows are found by stride, which may exceed the width in bytes. The mask drops the top
      // byte, so opaque black 0xFF000000 compares as 0.
      uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
      ASSERT_EQ(px, 0u) << x << "," << y;
    }
  cairo_surface_destroy(s);
}

// Separate folders keep one run's files away from the other; the whole traces must match, times
// included.
TEST(PlayerFullScreen, SameScriptSameTrace) {
  fs::path a = ScratchDir("determinism-a"), b = ScratchDir("determinism-b");
  const char* script = "300 key RETURN\n";
  auto ra = RunProgram(CopyPlayerInto(a, "ORVPLAY"), {"/s"}, a, script);
  auto rb = RunProgram(CopyPlayerInto(b, "ORVPLAY"), {"/s"}, b, script);
  EXPECT_EQ(ra.Joined(), rb.Joined());
}

}  // namespace
