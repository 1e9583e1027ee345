#include "install/progress_dialog.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace orv::install::test {
namespace {

TEST(ProgressDialog, MulDivRoundsLikeThePlatform) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {{360, 50, 100, 180}, {7, 1, 2, 4}, {-7, 1, 2, -4}, {10, 3, 4, 8}, {5, 5, 0, -1}, {1 << 30, 4, 8, 1 << 29}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ProgressDialog, LinesAndBar) {
  RegisterSetupDialogs();
  ORVProgressDialog dialog(GetModuleHandle(nullptr), nullptr, "Unpacking Publication");
  HWND h = dialog.Create();
  ASSERT_NE(h, nullptr);
  char text[128];
  GetDlgItemText(h, kTitleText, text, sizeof text);
  EXPECT_STREQ(text, "");  // nothing before the first update
  dialog.Update("docs/readme.txt", -1);
  GetDlgItemText(h, kTitleText, text, sizeof text);
  EXPECT_STREQ(text, "Unpacking Publication");
  GetDlgItemText(h, kMessageText, text, sizeof text);
  EXPECT_STREQ(text, "Unpacking docs/readme.txt");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kBarPlace)));

  dialog.Update(nullptr, 50);
  RECT bar;
  ASSERT_TRUE(GetWindowRect(GetDlgItem(h, kBarPlace), &bar));
  POINT corner{bar.left, bar.top};
  ScreenToClient(h, &corner);
  int w = bar.right - bar.left, mid = corner.y + (bar.bottom - bar.top) / 2;
  HDC dc = GetDC(h);
  EXPECT_EQ(GetPixel(dc, corner.x, mid), RGB(0, 0, 0));               // the frame
  EXPECT_EQ(GetPixel(dc, corner.x + 3, corner.y + 2), RGB(0, 0, 0x80));  // filled
  EXPECT_EQ(GetPixel(dc, corner.x + w - 4, corner.y + 2), RGB(255, 255, 255));
  dialog.Update(nullptr, 100);
  EXPECT_EQ(GetPixel(dc, corner.x + w - 4, corner.y + 2), RGB(0, 0, 0x80));
  ReleaseDC(h, dc);
  EXPECT_EQ(dialog.percent, 100);
}

}  // namespace
}  // namespace orv::install::test
