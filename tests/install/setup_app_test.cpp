/*
 * Checks how setup splits the background gradient into bands, tells a screen saver by its name,
 * reads SETUP.INI, and parses BMP pictures. The ini tests first point the module file name into
 * the fixture's media folder, because ReadSetupIni takes its folder from there. The picture tests
 * let ImageMagick write real files, then change single bytes in memory to see the parser refuse
 * them.
 */
#include "install/setup_app.h"

#include "install/background_picture.h"
#include "install_fixture.h"
#include "platform/user/dialog_template.h"

namespace orv::install::test {
namespace {

TEST(SetupScreen, GradientBandsFollowTheLargestComponentDifference) {
  // The defaults: dark blue to blue, 127 steps.
  std::vector<ORVGradientBand> bands = GradientBands(8388608, 16711680, 0, 600);
  // Blue runs from 0x80 to 0xFF, a difference of 127, and each step gets one band. The last band
  // is 0x80 + 126, so the end colour itself is not reached.
  ASSERT_EQ(bands.size(), 127u);
  EXPECT_EQ(bands.front().top, 0);
  EXPECT_EQ(bands.front().colour, RGB(0, 0, 0x80));
  EXPECT_EQ(bands.back().colour, RGB(0, 0, 0x80 + 126));
  EXPECT_EQ(bands.back().bottom, 600);
  // Rows of neighbouring bands meet (each band's last row is the next one's first).
  for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].top, bands[i - 1].bottom);
  // Small heights: bands of less than a row each.
  bands = GradientBands(RGB(0, 0, 0), RGB(4, 2, 0), 10, 2);
  // Red differs most, by 4, so four bands share two rows. Their tops are 10, 10.5, 11 and 11.5,
  // cut down to 10, 10, 11 and 11.
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[1].top, 10);
  EXPECT_EQ(bands[2].top, 11);
  // Three quarters of the way: red 4 * 3 / 4 = 3, green 2 * 3 / 4 = 1.5, cut to 1.
  EXPECT_EQ(bands[3].colour, RGB(3, 1, 0));
  // Equal colours: nothing over the flat fill.
  EXPECT_TRUE(GradientBands(RGB(9, 9, 9), RGB(9, 9, 9), 0, 100).empty());
}

// The last three letters decide, in any case, and something must stand before them: "xscr" counts
// without a dot, "scr" alone does not.
TEST(SetupScreen, ScreenSaverPlayerNames) {
  struct Case {
    const char* name;
    bool saver;
  } cases[] = {{"PUB.SCR", true}, {"pub.scr", true}, {"xscr", true}, {"PUB.EXE", false},
               {"scr", false},    {"", false},       {"a.Scr", true}, {"scr.exe", false}};
  for (const Case& c : cases) EXPECT_EQ(ORVSetupApp::IsScreenSaver(c.name), c.saver) << c.name;
}

class SetupIniTest : public InstallTest {};

TEST_F(SetupIniTest, AMissingSetupIniGivesTheDefaults) {
  orv::platform::OverrideModuleFileName(root + "/media/setup");
  ORVSetupApp app;
  // A missing file is no failure: the answer is still true and the fields hold their defaults.
  ASSERT_TRUE(app.ReadSetupIni());
  EXPECT_EQ(app.setupFolder, root + "/media/");
  EXPECT_EQ(app.title, "Setup");
  EXPECT_EQ(app.groupName, "Setup");
  EXPECT_EQ(app.setupText, "Setup");
  EXPECT_EQ(app.playerName, "err");
  EXPECT_EQ(app.targetDir, "");
  // A COLORREF keeps blue in its high byte, so this is dark blue, the same value as 8388608 in the
  // gradient test.
  EXPECT_EQ(app.colour1, 0x800000u);
  EXPECT_EQ(app.colour2, 0xFF0000u);
  EXPECT_EQ(app.diskCount, 1);
  EXPECT_FALSE(app.installOnDesktop);
  EXPECT_FALSE(app.hasBackground);
}

TEST_F(SetupIniTest, FoldersAndTheBackgroundPicture) {
  orv::platform::OverrideModuleFileName(root + "/media/setup");
  WriteText(root + "/media/SETUP.INI",
            "[Orvanta Publication]\r\nTarget_Dir=<windows>\r\nGroupName=\r\nTitle=T\r\nBackground_Image=back.bmp\r\n"
            "InstallOnDesktop=1\r\nNumber_of_disks=4\r\n");
  std::string bmp = root + "/media/back.bmp";
  ASSERT_EQ(system(("convert -size 40x30 xc:red -type palette BMP3:'" + bmp + "'").c_str()), 0);
  // Zipping from inside the folder stores the bare name back.bmp, the name Background_Image gives.
  std::string cmd = "cd '" + root + "/media' && zip -q backimg.zip back.bmp";
  ASSERT_EQ(system(cmd.c_str()), 0);
  ORVSetupApp app;
  ASSERT_TRUE(app.ReadSetupIni());
  // The <windows> mark is replaced by the real folder.
  EXPECT_EQ(app.targetDir, windowsDir);
  // An empty GroupName counts like an absent one and takes the title.
  EXPECT_EQ(app.groupName, "T");
  EXPECT_EQ(app.diskCount, 4);
  EXPECT_TRUE(app.installOnDesktop);
  EXPECT_TRUE(app.hasBackground);
  EXPECT_EQ(app.backgroundWidth, 40);
  EXPECT_EQ(app.backgroundHeight, 30);
  EXPECT_FALSE(Exists(app.backgroundPath));  // the unpacked copy is gone again
}

class BackgroundPictureTest : public InstallTest {};

TEST_F(BackgroundPictureTest, ReadsThePictureFormatsMadeByImageMagick) {
  // The header sizes make sure ImageMagick really wrote the BMP variant meant: 12 for the core
  // header, 40 for the info header, 124 for version 5.
  struct Case {
    const char* format;
    int headerSize;
  } cases[] = {
      {"-type palette BMP3", 40},
      {"-type truecolor BMP3", 40},
      {"-type palette BMP2", 12},
      {"-type bilevel BMP3", 40},
      {"-type truecolor BMP", 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string file = root + "/p.bmp";
    std::string cmd = std::string("convert -size 13x7 gradient:red-blue ") + c.format + ":'" + file + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string data = ReadFile(file);
    ASSERT_GT(data.size(), 30u);
    // The header follows the 14 byte file header. Its bit count lies at 14 + 14 = 28, but at 14 +
    // 10 = 24 in the 12 byte form, whose width and height take two bytes each.
    int header = static_cast<unsigned char>(data[14]);
    int bits = static_cast<unsigned char>(data[28]);
    EXPECT_EQ(header, c.headerSize);
    ORVBackgroundPicture pic;
    ASSERT_TRUE(ReadBackgroundPicture(file, &pic));
    EXPECT_EQ(pic.width, 13);
    EXPECT_EQ(pic.height, 7);
    EXPECT_EQ(pic.bitCount, header == 12 ? static_cast<unsigned char>(data[24]) : bits);
    if (pic.bitCount <= 8) {
      EXPECT_GT(pic.colourCount, 0);
      EXPECT_LE(pic.colourCount, 1 << pic.bitCount);
    }
    // Rows are padded to four bytes. At 24 bits, 13 pixels are 312 bits, (312 + 31) / 32 = 10
    // words, so 40 bytes a row.
    size_t stride = ((13 * pic.bitCount + 31) / 32) * 4;
    EXPECT_EQ(pic.pixels.size(), stride * 7);
  }
}

TEST_F(BackgroundPictureTest, DamagedPicturesGiveNoPicture) {
  std::string file = root + "/p.bmp";
  ASSERT_EQ(system(("convert -size 20x20 xc:blue -type palette BMP3:'" + file + "'").c_str()), 0);
  std::string data = ReadFile(file);
  std::vector<uint8_t> bytes(data.begin(), data.end());
  ORVBackgroundPicture pic;
  ASSERT_TRUE(ParseBackgroundPicture(bytes, &pic));
  // Cut short at several places.
  for (size_t cut : {size_t(10), size_t(20), size_t(60), bytes.size() - 1}) {
    // The cuts fall in the file header, in the info header, just past the start of the colour
    // table at 14 + 40 = 54, and one byte before the end.
    std::vector<uint8_t> shortFile(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(ParseBackgroundPicture(shortFile, &pic)) << cut;
  }
  // A colour count beyond the table, a huge width, a bad header size.
  std::vector<uint8_t> bad = bytes;
  // Offset 32 in the header is the number of colours used; 0xFFFF is far more than the 256 that
  // eight bits can index.
  bad[14 + 32] = 0xFF;
  bad[14 + 33] = 0xFF;
  EXPECT_FALSE(ParseBackgroundPicture(bad, &pic));
  bad = bytes;
  // Offset 7 is the top byte of the width, so 20 becomes 0x7F000014, over two billion pixels.
  bad[14 + 7] = 0x7F;
  EXPECT_FALSE(ParseBackgroundPicture(bad, &pic));
  bad = bytes;
  // A length of 20 lies between the 12 and 40 byte header forms.
  bad[14] = 20;
  EXPECT_FALSE(ParseBackgroundPicture(bad, &pic));
  EXPECT_FALSE(ReadBackgroundPicture(root + "/none.bmp", &pic));
}

}  // namespace
}  // namespace orv::install::test
