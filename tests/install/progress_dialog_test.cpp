/*
 * Drives the progress dialog through a series of updates and reads back its control texts and
 * single pixels, then turns icon files into PNGs and checks what is left on disk. One dialog
 * serves the whole first test, so each expectation rests on the updates before it. The icon test
 * runs ImageMagick's convert and identify and needs a writable /tmp.
 */
#include "install/progress_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/gdi.h"
#include "platform/user/icon.h"
#include "platform/user/user.h"

namespace orv::install::test {
namespace {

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
  // A percentage of -1 sets only the texts; the bar's control stays hidden.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kBarPlace)));
  {
    // The program's icon 106 at (20, 20): its blue body, the white arrow,
    // the grey bar under it; its transparent corner shows the dialog.
    HDC dc = GetDC(h);
    // The icon starts at (20, 20), so (10, 10) is plain dialog and serves as the reference for the
    // transparent corner.
    COLORREF background = GetPixel(dc, 10, 10);
    EXPECT_EQ(GetPixel(dc, 20 + 3, 20 + 20), RGB(0, 0, 0x80));
    EXPECT_EQ(GetPixel(dc, 20 + 16, 20 + 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 20 + 16, 20 + 24), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 20 + 16, 20 + 27), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(GetPixel(dc, 20, 20), background);
    ReleaseDC(h, dc);
  }

  dialog.Update(nullptr, 50);
  RECT bar;
  ASSERT_TRUE(GetWindowRect(GetDlgItem(h, kBarPlace), &bar));
  POINT corner{bar.left, bar.top};
  // GetWindowRect answers in screen coordinates, while GetPixel on this DC counts from the client
  // area.
  ScreenToClient(h, &corner);
  int w = bar.right - bar.left, mid = corner.y + (bar.bottom - bar.top) / 2;
  HDC dc = GetDC(h);
  EXPECT_EQ(GetPixel(dc, corner.x, mid), RGB(0, 0, 0));               // the frame
  EXPECT_EQ(GetPixel(dc, corner.x + 3, corner.y + 2), RGB(0, 0, 0x80));  // filled
  EXPECT_EQ(GetPixel(dc, corner.x + w - 4, corner.y + 2), RGB(255, 255, 255));
  // The same DC is read again without the test running a message loop, so Update itself has to get
  // the bar painted.
  dialog.Update(nullptr, 100);
  EXPECT_EQ(GetPixel(dc, corner.x + w - 4, corner.y + 2), RGB(0, 0, 0x80));
  ReleaseDC(h, dc);
  EXPECT_EQ(dialog.percent, 100);
}

TEST(IconPicture, AnIconBecomesAPngAndADamagedOneNothing) {
  char pattern[] = "/tmp/orv-icon-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  // The circle has its centre at 12,12 and passes through 12,4: radius 8, which leaves the corners
  // transparent.
  ASSERT_EQ(system(("convert -size 24x24 xc:none -fill green -draw 'circle 12,12 12,4' '" + dir + "/a.ico'").c_str()), 0);
  EXPECT_TRUE(orv::platform::WriteIconAsPng(dir + "/a.ico", dir + "/a.png"));
  std::string info = dir + "/info.txt";
  ASSERT_EQ(system(("identify -format '%m %w %h %A' '" + dir + "/a.png' > '" + info + "'").c_str()), 0);
  std::ifstream in(info);
  std::string line;
  std::getline(in, line);
  EXPECT_TRUE(line == "PNG 24 24 True" || line == "PNG 24 24 Blend") << line;  // with its transparency
  {
    // The inner scope closes the stream, so the bytes are on disk before the conversion reads
    // them.
    std::ofstream bad(dir + "/b.ico");
    bad << "not an icon";
  }
  EXPECT_FALSE(orv::platform::WriteIconAsPng(dir + "/b.ico", dir + "/b.png"));
  EXPECT_FALSE(orv::platform::WriteIconAsPng(dir + "/none.ico", dir + "/c.png"));
  struct stat st;
  EXPECT_NE(stat((dir + "/b.png").c_str(), &st), 0);
  // A failed conversion leaves neither the PNG nor its temporary file behind.
  EXPECT_NE(stat((dir + "/b.png.~tmp").c_str(), &st), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv::install::test
