// Printing in the real player, headless: print actions of a page's start
// event leave PDF files in the print folder, read back with poppler's
// tools: the page's picture centred at the printer's resolution, every page
// of the publication, text files cut into pages; a cancelled dialog, a
// missing file and a quit during a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/objects/e2e_fixture.h"
#include "tests/platform/print/pdf_pages.h"
#include "tests/support/files.h"
#include "tools/action_records.h"
#include "tools/document_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kDialog = 0x80000000, kDialogWithSelection = 0x20000000, kTextFile = 0x10000000,
                   kViewPicture = 0x01000000;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// A print action for the printer (0,0,12) about page `page`.
w::PrinterRecord Print(uint32_t flags, int32_t page = 1, const std::string& file = "", uint8_t relative = 0,
                       uint8_t temporary = 0) {
  w::PrinterRecord r;
  r.common.target = w::Code8{0, 0, 12};
  r.common.code = 900;
  r.printPage = w::Code8{0, 4, page};
  r.flags = flags;
  r.textFile = file;
  r.option1 = relative;
  r.option2 = temporary;
  return r;
}

// A show whose first page is red on its left half and blue on its right,
// and whose second (when asked for) is green; the first page's start event
// carries the print actions, each at its delay.
struct PrintShow {
  explicit PrintShow(const std::vector<std::pair<int32_t, w::PrinterRecord>>& prints, bool secondPage = false)
      : show(0x808080, 640, 480, 640, 480, {}, -1, 0, {0}) {
    PictureFrame(show, show.Page(), 1, At(0, 0, 320, 480), show.Picture(Solid(320, 480, kRed)));
    PictureFrame(show, show.Page(), 3, At(320, 0, 640, 480), show.Picture(Solid(320, 480, kBlue)));
    if (secondPage) {
      w::PageFolders two = show.AddPage(2);
      PictureFrame(show, *two.page, 1, At(0, 0, 640, 480), show.Picture(Solid(640, 480, kGreen)));
    }
    w::AddAutoStartTrigger(*show.PageEvents().map);
    std::vector<int32_t> delays;
    for (const auto& p : prints) delays.push_back(p.first);
    w::Folder& event = w::AddEvent(*show.PageEvents().events, delays);
    for (const auto& p : prints) w::AddAction(event, w::kPrinterType, p.second, true);
  }
  Show show;
};

struct Printed {
  orv::test::RunResult run;
  fs::path dir, folder;
  // The PDF files of the print folder, by name.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".pdf") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
};

Printed PrintIt(const std::string& name, const w::Container& c, const std::string& script,
                std::map<std::string, std::string> env = {},
                const std::map<std::string, std::string>& files = {}) {
  Printed p;
  p.dir = orv::test::ScratchDir("print-e2e-" + name);
  p.folder = p.dir / "printed";
  fs::create_directories(p.folder);
  for (const auto& [file, text] : files) orv::test::WriteFile(p.dir / file, text);
  fs::path player = orv::test::PlayerBeside(p.dir, c);
  env["ORV_PRINT_DIR"] = p.folder.string();
  if (!env.count("ORV_PRINT_DPI")) env["ORV_PRINT_DPI"] = "300";
  env["ORV_DESKTOP"] = "800x600x24";
  p.run = orv::test::RunProgram(player, {"/s"}, p.dir, script, env);
  return p;
}

// Colours come back from the PDF renderer within a step or two.
bool Near(uint32_t got, uint32_t want) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) return false;
  return true;
}

// The first page's picture at 300 dpi from the 96 dpi screen is 2000 x 1500
// device pixels centred on the 2550 x 3300 letter sheet: at 30 dpi, the
// rectangle (27.5, 90) to (227.5, 240), red then blue.
void ExpectFirstPagePicture(const orv::test::RenderedPage& r) {
  ASSERT_EQ(r.width, 255);
  ASSERT_EQ(r.height, 330);
  const struct {
    int x, y;
    uint32_t rgb;
  } probes[] = {{60, 165, kRed},    {30, 93, kRed},     {125, 237, kRed},   {130, 93, kBlue}, {190, 165, kBlue},
                {224, 237, kBlue},  {24, 165, kWhite},  {231, 165, kWhite}, {100, 86, kWhite}, {100, 244, kWhite},
                {10, 10, kWhite},   {245, 320, kWhite}};
  for (const auto& p : probes) EXPECT_PRED2(Near, r.At(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
}

TEST(PrintE2E, APageOrAViewPrintsItsPictureCentredAtThePrintersResolution) {
  // The page rendered in the printer's own view, and the main view's
  // picture as it shows the page.
  for (uint32_t flags : {0u, kViewPicture}) {
    SCOPED_TRACE(flags);
    PrintShow s({{300, Print(flags)}});
    Printed p = PrintIt("page-" + std::to_string(flags), s.show.Container(), "3000 quit\n");
    ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    std::vector<fs::path> files = p.Files();
    ASSERT_EQ(files.size(), 1u) << p.run.Joined();
    EXPECT_EQ(files[0].filename().string().rfind("Orvanta page-", 0), 0u) << files[0];
    EXPECT_EQ(orv::test::ReadPdfInfo(files[0].string()).pages, 1);
    ExpectFirstPagePicture(orv::test::RenderPdfPage(files[0].string(), 1, 30, p.dir.string()));
    // No dialog was asked for: the default printer.
    EXPECT_FALSE(p.run.Has("dialog 1538 open")) << p.run.Joined();
  }
}

TEST(PrintE2E, TheDialogChoosesTheCurrentPageOrEveryPageOrNothing) {
  struct Case {
    const char* name;
    uint32_t flags;
    const char* answer;     // the script's keys, from 1000 ms
    int files, pages;       // PDF files left, pages in the first
    const char* document;   // its name's start
  };
  const Case cases[] = {
      {"selection-kept", kDialogWithSelection, "1000 key RETURN\n", 1, 1, "Orvanta page-"},
      {"all-chosen", kDialogWithSelection, "1000 text a\n1200 key RETURN\n", 1, 2, "Orvanta pages"},
      {"plain-dialog", kDialog, "1000 key RETURN\n", 1, 1, "Orvanta page-"},
      {"cancelled", kDialogWithSelection, "1000 key ESCAPE\n", 0, 0, ""},
      // A view's picture has no pages around it: "All" prints the view.
      {"view-all", kViewPicture | kDialogWithSelection, "1000 text a\n1200 key RETURN\n", 1, 1, "Orvanta page-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintShow s({{300, Print(c.flags)}}, true);
    Printed p = PrintIt(std::string("dialog-") + c.name, s.show.Container(),
                        std::string(c.answer) + "4000 quit\n");
    ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    EXPECT_TRUE(p.run.Has("dialog 1538 open")) << p.run.Joined();
    std::vector<fs::path> files = p.Files();
    ASSERT_EQ(int(files.size()), c.files) << p.run.Joined();
    if (files.empty()) continue;
    EXPECT_EQ(files[0].filename().string().rfind(c.document, 0), 0u) << files[0];
    ASSERT_EQ(orv::test::ReadPdfInfo(files[0].string()).pages, c.pages);
    ExpectFirstPagePicture(orv::test::RenderPdfPage(files[0].string(), 1, 30, p.dir.string()));
    if (c.pages == 2) {
      // The second page of the publication, in its order.
      orv::test::RenderedPage second = orv::test::RenderPdfPage(files[0].string(), 2, 30, p.dir.string());
      ASSERT_EQ(second.width, 255);
      EXPECT_PRED2(Near, second.At(60, 165), kGreen);
      EXPECT_PRED2(Near, second.At(190, 165), kGreen);
      EXPECT_PRED2(Near, second.At(10, 10), kWhite);
    }
  }
}

TEST(PrintE2E, ACancelledJobLeavesThePrinterReadyForTheNext) {
  // The dialog of the first job is cancelled; the second prints at once.
  PrintShow s({{300, Print(kDialog)}, {2000, Print(0)}});
  Printed p = PrintIt("cancel-then-print", s.show.Container(), "1000 key ESCAPE\n5000 quit\n");
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  EXPECT_TRUE(p.run.Has("dialog 1538 close 2")) << p.run.Joined();
  std::vector<fs::path> files = p.Files();
  ASSERT_EQ(files.size(), 1u) << p.run.Joined();
  EXPECT_EQ(orv::test::ReadPdfInfo(files[0].string()).pages, 1);
}

TEST(PrintE2E, APageNotInThePublicationPrintsNothingAndTheNextJobRuns) {
  PrintShow s({{300, Print(0, 9)}, {600, Print(0)}});
  Printed p = PrintIt("missing-page", s.show.Container(), "3000 quit\n");
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  std::vector<fs::path> files = p.Files();
  ASSERT_EQ(files.size(), 1u) << p.run.Joined();
  ExpectFirstPagePicture(orv::test::RenderPdfPage(files[0].string(), 1, 30, p.dir.string()));
}


// Lines that hold no descender, so each prints as one band of ink.
std::string NumberedLines(int count, const char* end = "\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    text += "Line " + std::string(3 - std::min<size_t>(3, n.size()), '0') + n + end;
  }
  return text;
}

// The bands of rows holding dark pixels, top to bottom.
int InkBands(const orv::test::RenderedPage& r) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < r.height; ++y) {
    bool dark = false;
    for (int x = 0; x < r.width && !dark; ++x) {
      const uint32_t c = r.At(x, y);
      dark = ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
    }
    if (dark && !inBand) ++bands;
    inBand = dark;
  }
  return bands;
}

// Each page's bands of a printed text.
std::vector<int> BandsPerPage(const fs::path& pdf, const fs::path& scratch) {
  std::vector<int> bands;
  const int pages = orv::test::ReadPdfInfo(pdf.string()).pages;
  for (int n = 1; n <= pages; ++n)
    bands.push_back(InkBands(orv::test::RenderPdfPage(pdf.string(), n, 72, scratch.string())));
  return bands;
}

TEST(PrintE2E, ATextFilePrintsOnPagesOfWholeLines) {
  // Named with a folder, which the relative-name byte drops: the file
  // beside the publication prints, its CR LF line ends as line ends.
  PrintShow s({{300, Print(kTextFile, 1, "docs\\notes.txt", 1)}});
  Printed p = PrintIt("text-file", s.show.Container(), "5000 quit\n", {{"ORV_PRINT_DPI", "72"}},
                      {{"notes.txt", NumberedLines(150, "\r\n")}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  std::vector<fs::path> files = p.Files();
  ASSERT_EQ(files.size(), 1u) << p.run.Joined();
  EXPECT_EQ(files[0].filename().string().rfind("Orvanta - text file", 0), 0u) << files[0];
  std::vector<int> bands = BandsPerPage(files[0], p.dir);
  ASSERT_GE(bands.size(), 2u);
  // Every line once; full pages alike, the last one the rest.
  int total = 0;
  for (int b : bands) total += b;
  EXPECT_EQ(total, 150);
  for (size_t i = 1; i + 1 < bands.size(); ++i) EXPECT_EQ(bands[i], bands[0]) << "page " << i + 1;
  EXPECT_GT(bands.back(), 0);
  EXPECT_LE(bands.back(), bands[0]);
  EXPECT_EQ(int(bands.size()), (150 + bands[0] - 1) / bands[0]);
}

TEST(PrintE2E, AMissingTextFileFailsWithItsNameAndTheNextJobRuns) {
  PrintShow s({{300, Print(kTextFile, 1, "missing.txt", 1)}, {3000, Print(0)}});
  Printed p = PrintIt("text-missing", s.show.Container(), "1500 key RETURN\n6000 quit\n");
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  EXPECT_TRUE(p.run.Has("msgbox \"Cannot open file - missing.txt\" \"File Error\"")) << p.run.Joined();
  std::vector<fs::path> files = p.Files();
  ASSERT_EQ(files.size(), 1u) << p.run.Joined();
  EXPECT_EQ(files[0].filename().string().rfind("Orvanta page", 0), 0u) << files[0];
}

TEST(PrintE2E, PrintingFromTheTemporaryFolderLeavesTheCurrentFolderAlone) {
  // The first file lies in the temporary folder; the second, named plainly,
  // in the folder the player was started in, which it still finds.
  PrintShow s({{300, Print(kTextFile, 1, "first.txt", 0, 1)}, {1000, Print(kTextFile, 1, "second.txt")}});
  const fs::path temp = orv::test::ScratchDir("print-e2e-temp");
  orv::test::WriteFile(temp / "first.txt", NumberedLines(3));
  Printed p = PrintIt("text-folders", s.show.Container(), "3000 quit\n",
                      {{"ORV_PRINT_DPI", "72"}, {"TMP", temp.string()}, {"TEMP", ""}, {"TMPDIR", ""}},
                      {{"second.txt", NumberedLines(5)}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  EXPECT_FALSE(p.run.Has("msgbox")) << p.run.Joined();
  std::vector<fs::path> files = p.Files();
  ASSERT_EQ(files.size(), 2u) << p.run.Joined();
  std::vector<int> bands;
  for (const fs::path& f : files) bands.push_back(BandsPerPage(f, p.dir).at(0));
  std::sort(bands.begin(), bands.end());
  EXPECT_EQ(bands, (std::vector<int>{3, 5}));
}


TEST(PrintE2E, AQuitDuringAJobStopsItAndEndsTheShow) {
  // A text of some sixty pages starts printing at 300 ms; the quit comes
  // while its pages are being made.
  PrintShow s({{300, Print(kTextFile, 1, "long.txt", 1)}});
  Printed p = PrintIt("text-quit", s.show.Container(), "330 quit\n2000 snap late.png\n3000 quit\n",
                      {{"ORV_PRINT_DPI", "72"}}, {{"long.txt", NumberedLines(3000)}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  const long started = p.run.TimeOf("print start");
  ASSERT_GE(started, 0) << p.run.Joined();
  ASSERT_LT(started, 330) << p.run.Joined();
  // The document is dropped, and the quit reached the show's loop.
  EXPECT_TRUE(p.run.Has("print abort")) << p.run.Joined();
  EXPECT_TRUE(p.Files().empty());
  const long exited = p.run.TimeOf(" exit ");
  EXPECT_GE(exited, 330) << p.run.Joined();
  EXPECT_LT(exited, 1000) << p.run.Joined();
  EXPECT_FALSE(fs::exists(p.dir / "late.png"));
}


TEST(PrintE2E, JobsAskedForDuringAJobPrintAfterItTheLaterFirst) {
  // A long text from 300 ms; page 1 is asked for at 400 ms and page 2 at
  // 500 ms, while it prints.
  PrintShow s({{300, Print(kTextFile, 1, "long.txt", 1)}, {400, Print(0, 1)}, {500, Print(0, 2)}}, true);
  Printed p = PrintIt("queue", s.show.Container(), "3000 quit\n", {{"ORV_PRINT_DPI", "72"}},
                      {{"long.txt", NumberedLines(6000)}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  std::vector<std::string> order;
  long textEnd = -1, firstPageStart = -1;
  for (const std::string& line : p.run.trace) {
    if (line.find(" print start ") != std::string::npos) order.push_back(line.substr(line.find("start ") + 6));
    if (line.find(" print end \"Orvanta - text file") != std::string::npos) textEnd = std::strtol(line.c_str(), nullptr, 10);
    if (firstPageStart < 0 && line.find(" print start \"Orvanta page\"") != std::string::npos)
      firstPageStart = std::strtol(line.c_str(), nullptr, 10);
  }
  ASSERT_EQ(order.size(), 3u) << p.run.Joined();
  EXPECT_EQ(order[0].rfind("\"Orvanta - text file\"", 0), 0u) << order[0];
  // Both were asked for before the text was done.
  ASSERT_GT(textEnd, 500) << p.run.Joined();
  EXPECT_GE(firstPageStart, textEnd);
  // The later request, page 2 (green), prints first.
  const fs::path first = p.folder / "Orvanta page-1.pdf", second = p.folder / "Orvanta page-2.pdf";
  ASSERT_TRUE(fs::exists(first) && fs::exists(second)) << p.run.Joined();
  EXPECT_PRED2(Near, orv::test::RenderPdfPage(first.string(), 1, 30, p.dir.string()).At(60, 165), kGreen);
  const orv::test::RenderedPage later = orv::test::RenderPdfPage(second.string(), 1, 30, p.dir.string());
  EXPECT_PRED2(Near, later.At(60, 165), kRed);
  EXPECT_PRED2(Near, later.At(190, 165), kBlue);
}


TEST(PrintE2E, APrintedPageRunsNoneOfItsEvents) {
  // The page prints itself when it starts; rendered for the printer it is
  // not started, so it prints once.
  PrintShow s({{0, Print(0)}});
  Printed p = PrintIt("prints-itself", s.show.Container(), "4000 quit\n");
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  EXPECT_EQ(p.Files().size(), 1u) << p.run.Joined();
}


TEST(PrintE2E, TheProgressWindowEndsAtTheScreensCentre) {
  // Snapshots before a long text job and while it prints: what changed is
  // the progress window, whose bottom-right corner is the desktop's centre.
  constexpr uint32_t kShowProgress = 0x40000000;
  PrintShow s({{300, Print(kTextFile | kShowProgress, 1, "long.txt", 1)}});
  Printed p = PrintIt("progress", s.show.Container(), "250 snap before.png\n330 snap during.png\n3000 quit\n",
                      {{"ORV_PRINT_DPI", "72"}}, {{"long.txt", NumberedLines(6000)}});
  ASSERT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
  orv::test::PngSnapshot before(p.dir / "before.png"), during(p.dir / "during.png");
  ASSERT_TRUE(before.Ok() && during.Ok()) << p.run.Joined();
  // The changed pixels' extent: right and bottom exclusive.
  int left = during.Width(), right = 0, bottom = 0;
  for (int y = 0; y < during.Height(); ++y)
    for (int x = 0; x < during.Width(); ++x)
      if (before.At(x, y) != during.At(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        bottom = y + 1;
      }
  EXPECT_EQ(right, 400);
  EXPECT_EQ(bottom, 300);
  EXPECT_GT(right - left, 100);
}

}  // namespace
}  // namespace objects_e2e
