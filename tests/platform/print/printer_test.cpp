// Printer DCs and their documents: each document one PDF file in the print
// folder, its pages the DC's drawing, never replacing a file or leaving the
// folder, and nothing left behind by a job that is dropped.
#include "platform/gdi/printer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/platform/print/pdf_pages.h"
#include "tests/support/files.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using orv::gdi::CreatePrinterDC;
using orv::gdi::Paper;
using orv::gdi::PrinterSettings;

// A rendered colour within 2 of the printed one on each channel: the PDF
// renderer may round a channel by one.
bool Near(uint32_t got, uint32_t want) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) return false;
  return true;
}

class Printer : public testing::Test {
 protected:
  void SetUp() override {
    tree_.Folder("print");
    folder_ = tree_.Path("print");
    setenv("ORV_PRINT_DIR", folder_.c_str(), 1);
    PrinterSettings settings;  // letter at 300 dpi
    orv::gdi::OverridePrinterSettings(&settings);
  }
  void TearDown() override {
    orv::gdi::OverridePrinterSettings(nullptr);
    unsetenv("ORV_PRINT_DIR");
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.insert(e.path().filename().string());
    return names;
  }

  // One document of `pages` pages, each a black bar at the top; answers
  // EndDoc's result.
  int PrintDocument(const char* name, int pages) {
    HDC dc = CreatePrinterDC();
    if (!dc) return 0;
    DOCINFO info{sizeof(DOCINFO), name, nullptr, nullptr, 0};
    int result = StartDoc(dc, &info);
    for (int i = 0; result > 0 && i < pages; ++i) {
      StartPage(dc);
      RECT bar{0, 0, 2550, 300};
      FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPage(dc);
    }
    if (result > 0) result = EndDoc(dc);
    DeleteDC(dc);
    return result;
  }

  TempTree tree_;
  std::string folder_;
};

TEST_F(Printer, ADocumentOfTwoPagesIsOnePdfWithBothPagesDrawn) {
  HDC dc = CreatePrinterDC();
  ASSERT_NE(dc, nullptr);
  DOCINFO info{sizeof(DOCINFO), "Orvanta pages", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);

  // Page 1: a 2 x 2 picture stretched over the top half (red, green over
  // blue, yellow), the way a page's picture is printed.
  ASSERT_GT(StartPage(dc), 0);
  struct {
    BITMAPINFOHEADER header;
  } bmi{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  // Bottom-up rows of 8 bytes: blue, yellow; then red, green.
  const unsigned char bits[16] = {255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  EXPECT_GT(StretchDIBits(dc, 0, 0, 2550, 1650, 0, 0, 2, 2, bits, reinterpret_cast<const BITMAPINFO*>(&bmi),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  ASSERT_GT(EndPage(dc), 0);

  // Page 2: a filled rectangle in the lower half and text in the stock font.
  ASSERT_GT(StartPage(dc), 0);
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  RECT lower{300, 2000, 2250, 3000};
  FillRect(dc, &lower, magenta);
  DeleteObject(magenta);
  EXPECT_TRUE(TextOut(dc, 300, 300, "Printed", 7));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  ASSERT_EQ(Files(), std::set<std::string>{"Orvanta pages-1.pdf"});
  const std::string pdf = folder_ + "/Orvanta pages-1.pdf";
  orv::test::PdfInfo pdfInfo = orv::test::ReadPdfInfo(pdf);
  EXPECT_EQ(pdfInfo.pages, 2);
  EXPECT_NEAR(pdfInfo.width, 612, 0.5);  // letter, in points
  EXPECT_NEAR(pdfInfo.height, 792, 0.5);

  // At 30 dpi the sheet is 255 x 330 pixels: probe the middle of each part.
  orv::test::RenderedPage first = orv::test::RenderPdfPage(pdf, 1, 30, tree_.Root());
  ASSERT_EQ(first.width, 255);
  ASSERT_EQ(first.height, 330);
  EXPECT_PRED2(Near, first.At(60, 40), 0xFF0000u);
  EXPECT_PRED2(Near, first.At(190, 40), 0x00FF00u);
  EXPECT_PRED2(Near, first.At(60, 120), 0x0000FFu);
  EXPECT_PRED2(Near, first.At(190, 120), 0xFFFF00u);
  EXPECT_PRED2(Near, first.At(127, 250), 0xFFFFFFu);  // the rest of the sheet is blank

  orv::test::RenderedPage second = orv::test::RenderPdfPage(pdf, 2, 30, tree_.Root());
  ASSERT_EQ(second.width, 255);
  EXPECT_PRED2(Near, second.At(127, 250), 0xFF00FFu);
  EXPECT_PRED2(Near, second.At(127, 150), 0xFFFFFFu);  // each page starts blank: no red from page 1
  EXPECT_PRED2(Near, second.At(60, 40), 0xFFFFFFu);
  // The text left dark pixels just below (300, 300), i.e. near (30, 30).
  int dark = 0;
  for (int y = 28; y < 40; ++y)
    for (int x = 28; x < 80; ++x) dark += !Near(second.At(x, y), 0xFFFFFFu);
  EXPECT_GT(dark, 10);
}

TEST_F(Printer, APalettedPictureStretchedOntoThePageKeepsItsColours) {
  // A page's picture as a screen buffer holds it: 8 bits, bottom-up, with a
  // colour table; 4 x 2 pixels stretched to 2000 x 1000 at (275, 1150).
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[4];
  } bmi{{sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
        {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}}};
  const unsigned char bits[8] = {2, 2, 3, 3,   // bottom row: blue, blue, black, black
                                 0, 1, 0, 1};  // top row: red, green, red, green
  HDC dc = CreatePrinterDC();
  DOCINFO info{sizeof(DOCINFO), "Orvanta page", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(StretchDIBits(dc, 275, 1150, 2000, 1000, 0, 0, 4, 2, bits, reinterpret_cast<const BITMAPINFO*>(&bmi),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // At 30 dpi: the picture covers (27.5, 115) to (227.5, 215), cells of 50 x 50.
  orv::test::RenderedPage page = orv::test::RenderPdfPage(folder_ + "/Orvanta page-1.pdf", 1, 30, tree_.Root());
  ASSERT_EQ(page.width, 255);
  const struct {
    int x, y;
    uint32_t colour;
  } probes[] = {{52, 140, 0xFF0000}, {102, 140, 0x00FF00}, {152, 140, 0xFF0000}, {202, 140, 0x00FF00},
                {52, 190, 0x0000FF}, {152, 190, 0x000000}, {20, 140, 0xFFFFFF}, {235, 190, 0xFFFFFF},
                {127, 105, 0xFFFFFF}, {127, 225, 0xFFFFFF}};
  for (const auto& p : probes) EXPECT_PRED2(Near, page.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Printer, AFileOfTheSameNameIsNeverReplaced) {
  orv::test::WriteFile(folder_ + "/Orvanta page-1.pdf", "keep me");
  // A link in the folder is taken as taken, wherever it points.
  const std::string outside = tree_.Path("outside.pdf");
  ASSERT_EQ(symlink(outside.c_str(), (folder_ + "/Orvanta page-2.pdf").c_str()), 0);

  EXPECT_GT(PrintDocument("Orvanta page", 1), 0);
  EXPECT_GT(PrintDocument("Orvanta page", 1), 0);

  EXPECT_EQ(orv::test::ReadFile(folder_ + "/Orvanta page-1.pdf"), "keep me");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(orv::test::ReadPdfInfo(folder_ + "/Orvanta page-3.pdf").pages, 1);
  EXPECT_EQ(orv::test::ReadPdfInfo(folder_ + "/Orvanta page-4.pdf").pages, 1);
  EXPECT_EQ(Files().size(), 4u);
}

TEST_F(Printer, HostileDocumentNamesStayInThePrintFolder) {
  struct Case {
    std::string docName;
    std::string file;  // what the document is called in the folder
  };
  const Case cases[] = {
      {"../../escape", "_.._escape-1.pdf"},
      {"/etc/passwd", "_etc_passwd-1.pdf"},
      {"..", "Untitled-1.pdf"},
      {".hidden", "hidden-1.pdf"},
      {"a\\b:c", "a_b:c-1.pdf"},
      {"line\nbreak\t", "line_break_-1.pdf"},
      {"caf\xe9", "caf_-1.pdf"},
      {"", "Untitled-2.pdf"},
      {std::string(300, 'x'), std::string(64, 'x') + "-1.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.docName);
    EXPECT_GT(PrintDocument(c.docName.c_str(), 1), 0);
    EXPECT_TRUE(fs::is_regular_file(folder_ + "/" + c.file));
  }
  EXPECT_EQ(Files().size(), std::size(cases));
  // Nothing was made beside the folder.
  std::set<std::string> root;
  for (const auto& e : fs::directory_iterator(tree_.Root())) root.insert(e.path().filename().string());
  EXPECT_EQ(root, std::set<std::string>{"print"});
  // A NULL name is the platform's "Untitled".
  HDC dc = CreatePrinterDC();
  DOCINFO unnamed{sizeof(DOCINFO), nullptr, nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &unnamed), 0);
  StartPage(dc);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  EXPECT_TRUE(fs::exists(folder_ + "/Untitled-3.pdf"));
}

TEST_F(Printer, ADroppedDocumentLeavesNoFile) {
  // AbortDoc after drawn pages.
  HDC dc = CreatePrinterDC();
  DOCINFO info{sizeof(DOCINFO), "Dropped", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  StartPage(dc);
  EndPage(dc);
  StartPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(Files().empty());
  // The DC prints again after an abort.
  ASSERT_GT(StartDoc(dc, &info), 0);
  // DeleteDC with a document open drops it too.
  StartPage(dc);
  EndPage(dc);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(Files().empty());
  // A document without pages prints nothing.
  EXPECT_GT(PrintDocument("Empty", 0), 0);
  EXPECT_TRUE(Files().empty());
}

TEST_F(Printer, ADocumentThatCannotBeWrittenFailsAndLeavesNoFile) {
  // Files may not grow past 4 KiB: the pages cannot be written.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HDC dc = CreatePrinterDC();
  DOCINFO info{sizeof(DOCINFO), "Full", nullptr, nullptr, 0};
  const int started = StartDoc(dc, &info);
  bool failed = started <= 0;
  // Noise the compression cannot squeeze below the limit.
  for (int i = 0; !failed && i < 2; ++i) {
    failed = StartPage(dc) <= 0;
    for (int y = 0; y < 3300 && !failed; y += 3)
      for (int x = 0; x < 2550; x += 3) SetPixelV(dc, x, y, RGB((x * 7) & 255, (y * 13) & 255, (x ^ y) & 255));
    failed = failed || EndPage(dc) <= 0;
  }
  failed = failed || EndDoc(dc) <= 0;
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_GT(started, 0);  // the file is made; writing its pages fails
  EXPECT_TRUE(failed);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);  // the document is gone
  DeleteDC(dc);
  EXPECT_TRUE(Files().empty());
}

TEST_F(Printer, CallsOutOfOrderOrOnOtherDCsFail) {
  HDC dc = CreatePrinterDC();
  ASSERT_NE(dc, nullptr);
  DOCINFO info{sizeof(DOCINFO), "Order", nullptr, nullptr, 0};
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  ASSERT_GT(StartDoc(dc, &info), 0);
  EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);  // one document at a time
  EXPECT_EQ(EndPage(dc), SP_ERROR);          // no page open
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // EndDoc ends the open page with the document.
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(orv::test::ReadPdfInfo(folder_ + "/Order-1.pdf").pages, 1);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);  // a deleted DC

  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(orv::gdi::IsPrinterDC(memory));
  EXPECT_EQ(StartDoc(memory, &info), SP_ERROR);
  EXPECT_EQ(StartPage(memory), SP_ERROR);
  DeleteDC(memory);
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(Printer, WithoutAPrintFolderThereIsNoPrinterAndNothingIsWritten) {
  unsetenv("ORV_PRINT_DIR");
  EXPECT_EQ(CreatePrinterDC(), nullptr);
  setenv("ORV_PRINT_DIR", "", 1);
  EXPECT_EQ(CreatePrinterDC(), nullptr);
  // A folder that is not there: the DC is made, the document cannot start.
  const std::string missing = tree_.Path("missing");
  setenv("ORV_PRINT_DIR", missing.c_str(), 1);
  HDC dc = CreatePrinterDC();
  ASSERT_NE(dc, nullptr);
  DOCINFO info{sizeof(DOCINFO), "Lost", nullptr, nullptr, 0};
  EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Printer, TheDeviceHasThePrintersResolutionAndPaper) {
  struct Case {
    const char* dpi;    // ORV_PRINT_DPI
    const char* paper;  // ORV_PRINT_PAPER
    int horz, vert, logPixels;
    double widthPoints, heightPoints;
  };
  const Case cases[] = {
      {nullptr, nullptr, 2550, 3300, 300, 612, 792},  // letter at 300 dpi
      {"600", "letter", 5100, 6600, 600, 612, 792},
      {"150", "A4", 1240, 1754, 150, 595.3, 841.9},
      {"72", "a4", 595, 842, 72, 595, 842},
      {"5000", "legal", 2550, 3300, 300, 612, 792},  // out of range or unknown: the defaults
      {"30O", nullptr, 2550, 3300, 300, 612, 792},
  };
  orv::gdi::OverridePrinterSettings(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dpi ? c.dpi : "-") + " " + (c.paper ? c.paper : "-"));
    c.dpi ? setenv("ORV_PRINT_DPI", c.dpi, 1) : unsetenv("ORV_PRINT_DPI");
    c.paper ? setenv("ORV_PRINT_PAPER", c.paper, 1) : unsetenv("ORV_PRINT_PAPER");
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horz);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vert);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.horz);  // the whole sheet is printable
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.vert);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.logPixels);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.logPixels);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
    DOCINFO info{sizeof(DOCINFO), "Size", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    StartPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    orv::test::PdfInfo pdf = orv::test::ReadPdfInfo(folder_ + "/Size-1.pdf");
    EXPECT_NEAR(pdf.width, c.widthPoints, 1);
    EXPECT_NEAR(pdf.height, c.heightPoints, 1);
    fs::remove(folder_ + "/Size-1.pdf");
  }
  unsetenv("ORV_PRINT_DPI");
  unsetenv("ORV_PRINT_PAPER");
}

TEST_F(Printer, TheStockFontKeepsItsSizeOnPaperWhileOtherFontsKeepTheirPixels) {
  HDC screen = CreateCompatibleDC(nullptr);
  TEXTMETRIC base{};
  ASSERT_TRUE(GetTextMetrics(screen, &base));
  EXPECT_EQ(base.tmHeight, 16);
  HFONT twenty = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(screen, twenty);
  TEXTMETRIC twentyOnScreen{};
  GetTextMetrics(screen, &twentyOnScreen);
  SelectObject(screen, old);
  for (int dpi : {96, 150, 300, 600}) {
    SCOPED_TRACE(dpi);
    PrinterSettings settings{dpi, Paper::Letter};
    orv::gdi::OverridePrinterSettings(&settings);
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 16.0 * dpi / 96, 1);
    EXPECT_NEAR(tm.tmAveCharWidth, double(base.tmAveCharWidth) * dpi / 96, 1 + dpi / 96);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "Orvanta", 7, &extent));
    EXPECT_EQ(extent.cy, tm.tmHeight);
    // A font made in pixels is that many pixels on any device.
    old = SelectObject(dc, twenty);
    TEXTMETRIC made{};
    ASSERT_TRUE(GetTextMetrics(dc, &made));
    EXPECT_EQ(made.tmHeight, twentyOnScreen.tmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // The screen's stock font is unchanged by the printers.
  TEXTMETRIC after{};
  GetTextMetrics(screen, &after);
  EXPECT_EQ(after.tmHeight, 16);
  DeleteObject(twenty);
  DeleteDC(screen);
}

TEST(PrinterNames, DocumentNamesAreMadeSafeAsFileNames) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Orvanta page", "Orvanta page"},
      {"Orvanta - text file", "Orvanta - text file"},
      {"../x", "_x"},
      {"...", "Untitled"},
      {" . .name. ", "name"},
      {"a/b\\c", "a_b_c"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"\x7f\x80\xff", "___"},
      {"", "Untitled"},
      {std::string(65, 'y'), std::string(64, 'y')},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::gdi::SafeDocumentName(c.in), c.out) << c.in;
}

}  // namespace
