// The SDL backend on SDL's dummy video driver: which SDL windows the window
// system's top-level windows become, where, and what they show; and the
// window system's side of that (composing one window alone, the hit test,
// moves by the user's window manager).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/code_page.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"

namespace {

using orv::platform::HitArea;
using orv::platform::WindowManager;

std::vector<UINT> g_received;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOVE || m == WM_SIZE) g_received.push_back(m);
  if (m == 0x0084) {  // WM_NCHITTEST: a caption band on top, a size grip elsewhere
    POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    RECT r;
    GetWindowRect(h, &r);
    return p.y < r.top + 20 ? 2 /* HTCAPTION */ : 17 /* HTBOTTOMRIGHT */;
  }
  return DefWindowProc(h, m, w, l);
}

HWND Make(const char* title, COLORREF colour, int x, int y, int w, int h, HWND owner = nullptr) {
  static int n = 0;
  std::string cls = "SDL_TEST_" + std::to_string(++n);
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.hbrBackground = CreateSolidBrush(colour);
  wc.lpszClassName = cls.c_str();
  EXPECT_TRUE(RegisterClass(&wc));
  return CreateWindow(cls.c_str(), title, WS_POPUP | WS_VISIBLE, x, y, w, h, owner, nullptr, nullptr, nullptr);
}

// Paints and presents what waits.
void Settle() {
  MSG m;
  for (int i = 0; i < 50 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

struct Shown {
  SDL_Window* window;
  int x, y, w, h;
  std::string title;
};

std::vector<Shown> ShownSdlWindows() {
  std::vector<Shown> out;
  for (Uint32 id = 1; id < 256; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) continue;
    Shown s{w, 0, 0, 0, 0, SDL_GetWindowTitle(w)};
    SDL_GetWindowPosition(w, &s.x, &s.y);
    SDL_GetWindowSize(w, &s.w, &s.h);
    out.push_back(s);
  }
  return out;
}

uint32_t PixelOf(SDL_Window* w, int x, int y) {
  uint32_t pixel = 0;
  SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(SDL_GetRenderer(w), &one, SDL_PIXELFORMAT_RGB888, &pixel, 4);
  return pixel & 0xFFFFFF;
}

const Shown* Find(const std::vector<Shown>& all, const std::string& title) {
  for (const Shown& s : all)
    if (s.title == title) return &s;
  return nullptr;
}

TEST(SdlWindows, TopLevelWindowsAreWindowsOfTheirOwnUntilOneCoversTheDesktop) {
  HWND first = Make("Caf\xE9", RGB(255, 0, 0), 30, 40, 200, 100);
  Make("owned", RGB(0, 0, 255), 60, 60, 50, 50, first);
  Settle();
  std::vector<Shown> all = ShownSdlWindows();
  ASSERT_EQ(all.size(), 2u);
  const Shown* a = Find(all, "Caf\xC3\xA9");  // the title in UTF-8
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 30);
  EXPECT_EQ(a->y, 40);
  EXPECT_EQ(a->w, 200);
  EXPECT_EQ(a->h, 100);
  EXPECT_TRUE(SDL_GetWindowFlags(a->window) & SDL_WINDOW_BORDERLESS);
  // Each shows its own window only: the owned one does not show through.
  EXPECT_EQ(PixelOf(a->window, 40, 30), 0xFF0000u);
  const Shown* b = Find(all, "owned");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->w, 50);
  EXPECT_EQ(PixelOf(b->window, 5, 5), 0x0000FFu);

  // A window over the whole desktop (640 x 480 here): one window shows the
  // desktop composed, the covering window on top.
  HWND cover = Make("cover", RGB(0, 255, 0), 0, 0, 640, 480);
  Settle();
  all = ShownSdlWindows();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].w, 640);
  EXPECT_EQ(all[0].h, 480);
  EXPECT_EQ(PixelOf(all[0].window, 35, 45), 0x00FF00u);

  // Gone again: windows of their own, at their places.
  ShowWindow(cover, SW_HIDE);
  Settle();
  all = ShownSdlWindows();
  EXPECT_EQ(all.size(), 2u);
  ASSERT_NE(Find(all, "owned"), nullptr);
  EXPECT_EQ(Find(all, "owned")->x, 60);
  DestroyWindow(cover);
  DestroyWindow(first);  // and its owned window with it
  Settle();
  EXPECT_TRUE(ShownSdlWindows().empty());
}

TEST(SdlWindows, MovesAndSizesFollowTheWindowSystem) {
  HWND h = Make("moving", RGB(10, 20, 30), 10, 10, 100, 80);
  Settle();
  MoveWindow(h, 50, 70, 120, 90, TRUE);
  Settle();
  std::vector<Shown> all = ShownSdlWindows();
  const Shown* s = Find(all, "moving");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, 50);
  EXPECT_EQ(s->y, 70);
  EXPECT_EQ(s->w, 120);
  EXPECT_EQ(s->h, 90);
  EXPECT_EQ(PixelOf(s->window, 110, 80), 0x0A141Eu);  // the new area painted too
  DestroyWindow(h);
  Settle();
}

TEST(WindowSystemScreen, ComposesOneWindowAloneOrTheDesktop) {
  HWND low = Make("low", RGB(255, 0, 0), 0, 0, 100, 100);
  HWND high = Make("high", RGB(0, 0, 255), 50, 50, 100, 100);
  Settle();
  WindowManager& wm = WindowManager::Get();
  uint32_t pixels[4] = {};
  // Desktop (60,60) lies under both: the desktop shows the higher window,
  // the lower window alone shows itself.
  RECT area{60, 60, 62, 62};
  wm.Compose(0, area, pixels, 2);
  EXPECT_EQ(pixels[0], 0x0000FFu);
  wm.Compose(reinterpret_cast<uintptr_t>(low), area, pixels, 2);
  EXPECT_EQ(pixels[3], 0xFF0000u);
  // Outside every window the desktop is black.
  RECT empty{300, 300, 302, 302};
  pixels[0] = 1;
  wm.Compose(0, empty, pixels, 2);
  EXPECT_EQ(pixels[0], 0u);
  auto shown = wm.Windows();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].id, reinterpret_cast<uintptr_t>(low));  // bottom to top
  EXPECT_EQ(shown.back().id, reinterpret_cast<uintptr_t>(high));
  DestroyWindow(low);
  DestroyWindow(high);
  Settle();
}

TEST(WindowSystemScreen, HitTestAsksTheWindowAndPlacementSendsMoveAndSize) {
  HWND h = Make("hit", RGB(1, 2, 3), 100, 100, 200, 150);
  WindowManager& wm = WindowManager::Get();
  auto id = reinterpret_cast<uintptr_t>(h);
  EXPECT_EQ(wm.HitTest(id, POINT{150, 105}), HitArea::Caption);
  EXPECT_EQ(wm.HitTest(id, POINT{290, 240}), HitArea::BottomRight);
  EXPECT_EQ(wm.HitTest(0, POINT{0, 0}), HitArea::Client);

  g_received.clear();
  wm.Placed(id, RECT{120, 130, 360, 310});
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right, 360);
  EXPECT_EQ(r.bottom, 310);
  EXPECT_EQ(g_received, (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  DestroyWindow(h);
  Settle();
}

TEST(CodePage, TypedTextAndTitlesCrossToTheLayersCodePage) {
  using orv::platform::CodePageFromUtf8;
  using orv::platform::Utf8FromCodePage;
  struct Case {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"a/b-c_d.e~f g:h", "a/b-c_d.e~f g:h"},
      {"\xC3\xA9\xC3\xBF", "\xE9\xFF"},  // Latin-1 range
      {"\xE2\x82\xAC\xE2\x80\x94", "\x80\x97"},  // euro sign, em dash
      {"\xE6\x97\xA5", "?"},  // not in the code page
      {"\xF0\x9F\x98\x80x", "?x"},  // outside the basic plane
      {"a\xC3", "a"},  // cut short
      {"\x80z", "z"},  // a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageFromUtf8(c.utf8), c.bytes) << c.utf8;
  EXPECT_EQ(Utf8FromCodePage("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(Utf8FromCodePage("\x81"), "\xEF\xBF\xBD");  // undefined in the code page
}

}  // namespace

int main(int argc, char** argv) {
  // Before the first platform call: the SDL backend without a display.
  setenv("ORV_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("ORV_DESKTOP", "640x480x24", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
