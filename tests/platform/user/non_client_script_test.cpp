// The non-client area driven by scripted mouse and keys through the probe
// program: the close box, moving by the caption, sizing by the frame, and
// Esc on message boxes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

namespace {

using orv::test::ProgramPath;
using orv::test::RunProgram;
using orv::test::ScratchDir;

// WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, at (100, 100), 300 x 200:
// caption from y 104 to 124, close box from (378, 106) to (394, 122).
const char kSizable[] = "80CC0000";

orv::test::RunResult Frame(const std::string& name, const std::string& script, const char* style = kSizable) {
  return RunProgram(ProgramPath("window_probe"), {"frame", style}, ScratchDir("nc-" + name), script);
}

TEST(NonClientScript, AClickOnTheCloseBoxClosesTheWindow) {
  auto r = Frame("close", "100 click left 386 114\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe syscommand 61536"), 100) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe close"), 100) << r.Joined();
  EXPECT_EQ(r.TimeOf("probe destroy"), 100) << r.Joined();
  EXPECT_FALSE(r.Has("client mouse")) << r.Joined();
}

TEST(NonClientScript, ReleasingAwayFromTheCloseBoxKeepsTheWindow) {
  auto r = Frame("close-away", "100 down left 386 114\n200 up left 200 114\n300 quit\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_FALSE(r.Has("probe syscommand 61536")) << r.Joined();
  EXPECT_FALSE(r.Has("probe destroy")) << r.Joined();
  EXPECT_TRUE(r.Has("probe rect 100 100 400 300 client 292 172")) << r.Joined();
}

struct DragCase {
  const char* name;
  const char* script;
  const char* style;
  const char* rect;    // the window and client size at the end
  const char* notice;  // a WM_MOVE or WM_SIZE on the way, or empty
};

const DragCase kDrags[] = {
    {"caption-moves", "100 down left 200 110\n200 move 250 160\n300 up left 260 170\n400 quit\n", kSizable,
     "rect 160 160 460 360 client 292 172", "probe move 164 184"},
    {"corner-sizes", "100 down left 399 299\n200 move 449 339\n300 up left 449 339\n400 quit\n", kSizable,
     "rect 100 100 450 340 client 342 212", "probe size 342 212"},
    {"top-edge-sizes", "100 down left 250 101\n200 up left 250 61\n300 quit\n", kSizable,
     "rect 100 60 400 300 client 292 212", "probe size 292 212"},
    // The window keeps its frame and a little room: it does not turn inside out.
    {"left-edge-stops", "100 down left 101 200\n200 move 500 200\n300 up left 500 200\n400 quit\n", kSizable,
     "rect 352 100 400 300 client 40 172", "probe size 40 172"},
    // A fixed frame moves by its caption but does not size.
    {"fixed-frame", "100 down left 101 200\n200 move 50 200\n300 up left 50 200\n400 quit\n", "80C80000",
     "rect 100 100 400 300 client 292 172", ""},
};

TEST(NonClientScript, TheCaptionMovesAndAThickFrameSizesTheWindow) {
  for (const DragCase& c : kDrags) {
    auto r = Frame(c.name, c.script, c.style);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.Joined();
    EXPECT_TRUE(r.Has(c.rect)) << c.name << "\n" << r.Joined();
    if (*c.notice) {
      EXPECT_TRUE(r.Has(c.notice)) << c.name << "\n" << r.Joined();
    }
    // A drag is the frame's: the client sees none of it.
    EXPECT_FALSE(r.Has("client mouse")) << c.name << "\n" << r.Joined();
  }
}

TEST(NonClientScript, ClicksInTheClientAreaStillReachIt) {
  auto r = Frame("client", "100 click left 200 200\n200 quit\n");
  EXPECT_EQ(r.status, 0) << r.Joined();
  EXPECT_TRUE(r.Has("probe client mouse 513 96 76")) << r.Joined();
  EXPECT_TRUE(r.Has("probe client mouse 514 96 76")) << r.Joined();
}

uint32_t PixelOf(cairo_surface_t* s, int x, int y) {
  const uint8_t* data = cairo_image_surface_get_data(s);
  return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) & 0xFFFFFF;
}

TEST(NonClientScript, TheSnapshotShowsFrameCaptionAndTitle) {
  auto r = Frame("snap", "100 snap frame.png\n200 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined();
  std::string png = (ScratchDir("nc-snap-read").parent_path() / "nc-snap" / "frame.png").string();
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(PixelOf(s, 100, 100), 0x000000u);  // the frame's outer line
  EXPECT_EQ(PixelOf(s, 102, 200), 0xC0C0C0u);  // the sizing frame
  EXPECT_EQ(PixelOf(s, 250, 106), 0x000080u);  // the active caption
  EXPECT_EQ(PixelOf(s, 200, 200), 0xFFFFFFu);  // the client's own background
  int white = 0;
  for (int y = 104; y < 124; ++y)
    for (int x = 104; x < 160; ++x) white += PixelOf(s, x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 20);  // "Probe" in the caption text colour
  cairo_surface_destroy(s);
}

struct BoxCase {
  const char* type;
  const char* script;
  const char* answer;
};

TEST(NonClientScript, EscapeAnswersAMessageBoxThatCanBeDismissed) {
  const BoxCase cases[] = {
      {"0", "500 key ESCAPE\n", "probe answer 1"},   // OK alone: Esc is OK
      {"1", "500 key ESCAPE\n", "probe answer 2"},   // OK and Cancel: Esc is Cancel
      {"0", "500 key RETURN\n", "probe answer 1"},
  };
  for (const BoxCase& c : cases) {
    auto r = RunProgram(ProgramPath("window_probe"), {"msgbox", c.type}, ScratchDir("nc-box"), c.script);
    EXPECT_EQ(r.status, 0) << c.type << "\n" << r.Joined();
    EXPECT_EQ(r.TimeOf(c.answer), 500) << c.type << "\n" << r.Joined();
  }
}

}  // namespace
