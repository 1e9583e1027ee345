#include <gtest/gtest.h>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "graphics_fixture.h"
#include "platform/user/user.h"
#include "tests/support/test_window.h"

using namespace graphics_test;

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND MakeWindow(int w, int h) {
  return orv::test::MakeTestWindow("GRAPHICS_TEST_WINDOW", PlainProc, "t", WS_POPUP, 0, 0, w, h);
}

}  // namespace

// Translucent drawing onto a window goes through copies of the window's
// pixels, since a window hands out no pixel memory.
TEST(WindowDC, BlendsAndMaskedCopiesReachTheWindow) {
  TestApp app;
  HWND window = MakeWindow(32, 24);
  ASSERT_NE(window, nullptr);
  {
    ORVWindowDC dc(window);
    ASSERT_NE(dc.Get(), nullptr);
    FaceSurface face(24);
    ORVDrawContext view(dc, &face);
    view.SetOrigin(100, 0);  // the page scrolled by 100 pixels
    view.SelectPen(RGB(0, 0, 200));
    view.SelectBrush(RGB(0, 0, 200));
    view.DrawRectangle(ORVRect(100, 0, 132, 24));
    view.BlendFillRect(ORVRect(104, 4, 108, 8), RGB(255, 255, 255), 128);
    const int half = (255 * 128) / 256;
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(half, half, half + (200 * 127) / 256));
    EXPECT_EQ(GetPixel(dc, 9, 9), RGB(0, 0, 200));

    // A masked object surface copied onto the window keeps what is behind
    // its holes.
    RecordingSurface object(ORVRect(110, 10, 114, 14), TRUE, FALSE, nullptr, nullptr);
    ORVDrawContext* c = object.GetDrawContext();
    c->SelectPen(RGB(255, 0, 0));
    c->SelectBrush(RGB(255, 0, 0));
    c->DrawRectangle(ORVRect(110, 10, 112, 14));  // left half drawn, right half a hole
    object.BlitTo(ORVRect(110, 10, 114, 14), ORVRect(110, 10, 114, 14), nullptr, &view, 0);
    EXPECT_EQ(GetPixel(dc, 10, 11), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 13, 11), RGB(0, 0, 200));
    // And blended at a transparency level of 55 (opacity 200).
    RecordingSurface glass(ORVRect(120, 0, 124, 4), FALSE, FALSE, nullptr, nullptr);
    glass.GetDrawContext()->BlendFillRect(ORVRect(120, 0, 124, 4), RGB(255, 255, 255), 256);
    glass.ReleaseDrawContext();
    glass.BlitTo(ORVRect(120, 0, 124, 4), ORVRect(120, 0, 124, 4), nullptr, &view, 55);
    EXPECT_EQ(GetPixel(dc, 21, 1), RGB((255 * 200) / 256, (255 * 200) / 256, (255 * 200) / 256 + (200 * 56) / 256));
  }
  DestroyWindow(window);
  EXPECT_TRUE(app.errors.empty());
}
