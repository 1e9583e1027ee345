// The window system in-process on the headless backend: handles, the
// queue, scrolling, scroll bars, display modes and cursor files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/mm/mm.h"
#include "platform/user/cursor.h"
#include "platform/user/user.h"
#include "tests/support/test_window.h"

namespace {

// Drives the window system through its Win32 calls and checks return values, pixels and positions,
// with no message loop running. The window tests share MakeWindow and a procedure that hands
// messages straight to DefWindowProc, so what they see is default behaviour, and they destroy
// their windows at the end to leave nothing for the next test. The cursor tests work on files: the
// fixture has an icon made before the test body runs, and the tests patch or cut its bytes.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// WS_POPUP has no caption or border, so the client area is the full w by h and pixel tests can
// count from the corner.
HWND MakeWindow(int w = 40, int h = 30) {
  return orv::test::MakeTestWindow("TEST_WINDOW", PlainProc, "t", WS_POPUP, 0, 0, w, h);
}

TEST(Windows, StaleHandlesFailQuietly) {
  HWND h = MakeWindow();
  ASSERT_TRUE(IsWindow(h));
  SetWindowLong(h, GWL_USERDATA, 42);
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 42);
  PostMessage(h, WM_USER, 1, 2);
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
  // 42 was stored above, so 0 shows that the lookup fails and does not reach the old window's
  // data.
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 0);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(h));
  // The message posted before the window went is gone with it.
  MSG m;
  // The null window filter accepts messages for any window, so a leftover would be found even
  // though its handle is dead.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  // A reused slot gets a new handle: the old one stays dead.
  HWND again = MakeWindow();
  EXPECT_NE(again, h);
  EXPECT_FALSE(IsWindow(h));
  DestroyWindow(again);
}

TEST(Windows, PeekFiltersAndKeepsOrder) {
  HWND h = MakeWindow();
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  PostMessage(h, WM_USER + 1, 1, 0);
  MSG m;
  // The queue holds +1 (wParam 0), +2, +1 (wParam 1). This peek passes over the first entry and
  // leaves +2 in place, so the wide range further down must still deliver +2 before the second +1.
  ASSERT_TRUE(PeekMessage(&m, h, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessage(&m, h, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(m.wParam, 0u);
  ASSERT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  // The difference must be exactly 1, so reading the clock may not move it and real time may not
  // leak into it.
  DWORD before = timeGetTime();
  EXPECT_FALSE(PeekMessage(&m, h, WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(timeGetTime() - before, 1u);  // an empty peek moves the clock 1 ms
  DestroyWindow(h);
}

TEST(Scrolling, MovesPixelsAndInvalidatesWhatItUncovers) {
  HWND h = MakeWindow(20, 20);
  HDC dc = GetDC(h);
  // Right and bottom are exclusive: the white band is rows 10 and 11.
  RECT all{0, 0, 20, 20}, band{0, 10, 20, 12};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Empties the update region first, so that what GetUpdateRect reports below comes from the
  // scroll alone.
  ValidateRect(h, nullptr);
  RECT exposed;
  // The result 2 is SIMPLEREGION, a single rectangle. Moving up by 5 takes the band from rows 10
  // and 11 to 5 and 6 and uncovers rows 15 to 19, reported as 15 to 20 exclusive.
  EXPECT_EQ(ScrollWindowEx(h, 0, -5, nullptr, nullptr, nullptr, &exposed, SW_INVALIDATE), 2);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 5, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 5, 10), RGB(0, 0, 0));
  EXPECT_EQ(exposed.top, 15);
  EXPECT_EQ(exposed.bottom, 20);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
  EXPECT_EQ(update.top, 15);
  ReleaseDC(h, dc);
  DestroyWindow(h);
}

// Every direction moves the area whole, overlapping itself, and leaves what
// it uncovers and what lies outside the area as they were.
TEST(Scrolling, EveryDirectionMovesTheAreaWhole) {
  const int kSide = 24;
  const RECT area{3, 2, 21, 20};
  // Each pixel gets its own colour, so a pixel copied from the wrong place cannot pass; 23 * 10 =
  // 230 still fits a byte.
  auto colourAt = [](int x, int y) { return RGB(x * 10, y * 10, (x + y) & 0xFF); };
  // The moves are smaller than the 18 by 18 area, so source and target overlap, and copying in the
  // wrong order would read pixels already overwritten.
  const POINT moves[] = {{5, 0}, {-5, 0}, {0, 4}, {0, -4}, {3, 2}, {-3, -2}, {2, -3}, {-2, 3}};
  for (const POINT& move : moves) {
    SCOPED_TRACE(testing::Message() << move.x << "," << move.y);
    HWND h = MakeWindow(kSide, kSide);
    HDC dc = GetDC(h);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) SetPixel(dc, x, y, colourAt(x, y));
    ScrollWindowEx(h, move.x, move.y, &area, nullptr, nullptr, nullptr, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int fx = x - move.x, fy = y - move.y;
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // A pixel changes when both it and its source lie in the area. For the move 5,0 column 8
        // takes column 3, while columns 3 to 7 would need sources left of the area and keep their
        // colour.
        const bool moved = inside && fx >= area.left && fx < area.right && fy >= area.top && fy < area.bottom;
        ASSERT_EQ(GetPixel(dc, x, y), moved ? colourAt(fx, fy) : colourAt(x, y)) << x << "," << y;
      }
    ReleaseDC(h, dc);
    DestroyWindow(h);
  }
}

TEST(ScrollBars, PositionsClampIntoRangeLessPage) {
  HWND h = MakeWindow();
  // The highest position is max - page + 1 when there is a page: 100 - 10 + 1 = 91. Without a page
  // it is max itself, and a page larger than the range (50 over 0 to 10) leaves just min.
  struct Case {
    int min, max;
    UINT page;
    int pos, expected;
  } cases[] = {{0, 100, 10, 50, 50}, {0, 100, 10, 95, 91}, {0, 100, 0, 150, 100},
               {0, 100, 10, -4, 0},  {5, 5, 1, 9, 5},     {0, 10, 50, 3, 0}};
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof(si), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), c.expected) << c.max << " " << c.page << " " << c.pos;
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.expected);
  }
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 0);
  DestroyWindow(h);
}

TEST(DisplayModes, OnlyTheDesktopsOwnSizeIsAccepted) {
  DEVMODE current{};
  ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
  DEVMODE m{};
  m.dmSize = sizeof(m);
  m.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  m.dmPelsWidth = current.dmPelsWidth;
  m.dmPelsHeight = current.dmPelsHeight;
  EXPECT_EQ(ChangeDisplaySettings(&m, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  // The refusal relies on the headless desktop having a size other than 1600 by 1200.
  m.dmPelsWidth = 1600;
  m.dmPelsHeight = 1200;
  EXPECT_NE(ChangeDisplaySettings(&m, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

class CursorFile : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // A folder per test: CTest runs them at once, and each makes its icon.
    dir = std::filesystem::path(ORV_BINARY_DIR) / "test-scratch" / "cursor" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    // One blue pixel off the diagonal, at 3,2, on red: swapped axes or flipped rows would put it
    // elsewhere.
    std::string cmd = "convert -size 16x16 xc:red -fill blue -draw 'point 3,2' " + (dir / "red.ico").string() +
                      " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick convert missing";
  }
  std::vector<char> Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Write(const std::filesystem::path& p, const std::vector<char>& d) {
    std::ofstream out(p, std::ios::binary);
    out.write(d.data(), static_cast<std::streamsize>(d.size()));
  }
};

TEST_F(CursorFile, ReadsTheFirstImageAndItsHotSpot) {
  std::vector<char> d = Read(dir / "red.ico");
  ASSERT_GT(d.size(), 22u);
  if (d[6 + 12] == 0 && d[22 + 1] == 'P') GTEST_SKIP() << "PNG-compressed icon";
  // An icon and a cursor differ in the type word of the 6-byte header and in two words of the
  // 16-byte entry after it, which hold the hot spot in a cursor. Patching those three turns the
  // icon into a cursor.
  d[2] = 2;       // a cursor
  d[6 + 4] = 3;   // hot spot x
  d[6 + 6] = 2;   // hot spot y
  Write(dir / "red.cur", d);
  HCURSOR c = LoadCursorFromFile((dir / "red.cur").c_str());
  ASSERT_NE(c, nullptr);
  const orv::platform::CursorImage* image = orv::platform::FindCursor(c);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->hotX, 3);
  EXPECT_EQ(image->hotY, 2);
  EXPECT_EQ(image->argb[0] & 0xFFFFFF, 0xFF0000u);
  // Rows run top-down, 16 pixels each, so 3,2 is element 35; the mask drops alpha.
  EXPECT_EQ(image->argb[2 * 16 + 3] & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_FALSE(DestroyCursor(c));
}

TEST_F(CursorFile, DamagedFilesAreRefused) {
  std::vector<char> good = Read(dir / "red.ico");
  // The cuts leave nothing, part of the 6-byte header, one byte less than header and entry (22),
  // part of the image, and all but the last byte.
  for (size_t cut : {size_t(0), size_t(5), size_t(21), size_t(40), good.size() - 1}) {
    std::vector<char> d(good.begin(), good.begin() + static_cast<long>(std::min(cut, good.size())));
    Write(dir / "cut.cur", d);
    EXPECT_EQ(LoadCursorFromFile((dir / "cut.cur").c_str()), nullptr) << cut;
  }
  std::vector<char> bad = good;
  bad[6 + 12] = '\x7f';  // image offset far past the end
  bad[6 + 15] = '\x7f';
  Write(dir / "far.cur", bad);
  EXPECT_EQ(LoadCursorFromFile((dir / "far.cur").c_str()), nullptr);
  // The device never ends, so a loader that reads to the end of the file would not return.
  EXPECT_EQ(LoadCursorFromFile("/dev/zero"), nullptr);
  EXPECT_EQ(LoadCursorFromFile((dir / "none.cur").c_str()), nullptr);
}

}  // namespace
