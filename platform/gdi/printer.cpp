/*
 * Prints into PDF files: drawing on a printer DC lands in a page bitmap held by a PrinterJob, and
 * each finished page is copied from there into a cairo PDF surface as one image. Cairo hands its
 * output to WriteToFile, which writes to a file created when the document starts. The calls must
 * come in order: StartDoc opens file and surface, StartPage clears the bitmap, EndPage emits it,
 * EndDoc finishes and keeps the file. Failed writes and AbortDoc go through PrinterJob::Drop,
 * which removes the file by the name stored in the job.
 */
#include "platform/gdi/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/backend/trace.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/dib_geometry.h"
#include "platform/gdi/display.h"
#include "platform/user/cairo_library.h"

namespace orv::gdi {

// What a printer DC holds: its sheet and the document being written.
struct PrinterJob {
  HBITMAP page = nullptr;  // 24-bit, top-down, the whole sheet
  uint8_t* bits = nullptr;
  int stride = 0;
  // Taken once when the DC is made, so the bitmap, the PDF page size and the scale agree even if
  // the environment changes later.
  PrinterSettings settings;

  bool docOpen = false;
  bool pageOpen = false;
  std::string docName;
  std::string fileName;  // inside the print folder
  int folder = -1;       // the print folder, open while a document is
  int file = -1;
  cairo_surface_t* pdf = nullptr;
  int pages = 0;
  bool writeFailed = false;
  bool discarding = false;  // what cairo still writes is dropped

  ~PrinterJob() { Drop(); }

  // Ends the document without a file.
  void Drop() {
    // Destroying the surface makes cairo finish the PDF, which can still call WriteToFile. The
    // flag is set first so that this output is swallowed, and the surface goes before the
    // descriptor it writes to is closed.
    discarding = true;
    if (pdf) platform::cairo::surface_destroy(pdf);
    pdf = nullptr;
    if (file >= 0) close(file);
    file = -1;
    if (folder >= 0) {
      // The name is removed relative to the open folder, so this hits the file that was created
      // even if the folder has been moved since.
      if (!fileName.empty()) unlinkat(folder, fileName.c_str(), 0);
      close(folder);
    }
    folder = -1;
    docOpen = pageOpen = false;
    discarding = writeFailed = false;
    pages = 0;
  }
};

namespace {

std::optional<PrinterSettings>& Override() {
  static std::optional<PrinterSettings> settings;
  return settings;
}

// Cairo's stream callback; closure is the PrinterJob given in StartDoc. A write may take fewer
// bytes than asked, so the loop moves on by what was taken: of 4096 bytes with 1000 written, 3096
// remain. An interrupted call is repeated, and another failure is remembered in writeFailed for
// EmitPage and EndDoc to check.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<PrinterJob*>(closure);
  if (job->discarding) return CAIRO_STATUS_SUCCESS;
  while (length > 0) {
    ssize_t n = write(job->file, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      job->writeFailed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= unsigned(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

PrinterJob* JobOf(HDC dc) {
  DeviceContext* d = FindDC(dc);
  return d ? d->printer.get() : nullptr;
}

// Opens a new file named after the document in the print folder; never
// replaces one.
bool CreateDocumentFile(PrinterJob& job, const std::string& folder) {
  job.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (job.folder < 0) return false;
  const std::string base = SafeDocumentName(job.docName);
  for (int n = 1; n <= 99999; ++n) {
    std::string name = base + "-" + std::to_string(n) + ".pdf";
    // O_EXCL makes the check and the creation one step, so two programs printing the same name
    // cannot get the same file. With "Report-1.pdf" present the call fails with EEXIST and the
    // next turn tries "Report-2.pdf"; another kind of error ends the search.
    int fd = openat(job.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      job.file = fd;
      job.fileName = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  close(job.folder);
  job.folder = -1;
  return false;
}

void Fail(PrinterJob& job, const char* why) {
  platform::Trace("print", "fail " + platform::TraceQuote(job.docName) + " " + platform::TraceQuote(why));
  job.Drop();
}

// The sheet's pixels as the document's next page, one image a page at the
// printer's resolution.
bool EmitPage(PrinterJob& job, SIZE sheet) {
  namespace cairo = platform::cairo;
  cairo_surface_t* image = cairo::image_surface_create(CAIRO_FORMAT_RGB24, sheet.cx, sheet.cy);
  if (cairo::surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo::surface_destroy(image);
    return false;
  }
  cairo::surface_flush(image);
  uint8_t* out = cairo::image_surface_get_data(image);
  const int outStride = cairo::image_surface_get_stride(image);
  for (int y = 0; y < sheet.cy; ++y) {
    const uint8_t* in = job.bits + size_t(y) * size_t(job.stride);
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outStride));
    // The bitmap stores blue, green, red bytes; cairo wants one native 32-bit word with red on
    // top, so bytes 10 20 30 (hex) become 0x302010.
    for (int x = 0; x < sheet.cx; ++x, in += 3) row[x] = uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
  }
  cairo::surface_mark_dirty(image);
  cairo_t* cr = cairo::create(job.pdf);
  // PDF units are 1/72 inch: at 300 dpi a pixel is 0.24 points, and a Letter sheet of 2550 x 3300
  // pixels comes out as 612 x 792.
  const double points = 72.0 / job.settings.dpi;
  cairo::scale(cr, points, points);
  cairo::set_source_surface(cr, image, 0, 0);
  // Pixels stay pixels: no smoothing between them when the page is shown.
  cairo::pattern_set_filter(cairo::get_source(cr), CAIRO_FILTER_NEAREST);
  cairo::paint(cr);
  cairo::show_page(cr);
  cairo::destroy(cr);
  cairo::surface_destroy(image);
  return cairo::surface_status(job.pdf) == CAIRO_STATUS_SUCCESS && !job.writeFailed;
}

}  // namespace

PrinterSettings CurrentPrinterSettings() {
  if (Override()) return *Override();
  PrinterSettings s;
  if (const char* dpi = std::getenv("ORV_PRINT_DPI"); dpi && *dpi) {
    char* end = nullptr;
    long v = std::strtol(dpi, &end, 10);
    // The whole text must be a number in range: "150x" or "1200" leaves the default in place.
    if (end && *end == '\0' && v >= 72 && v <= 600) s.dpi = int(v);
  }
  if (const char* paper = std::getenv("ORV_PRINT_PAPER"); paper && strcasecmp(paper, "a4") == 0) s.paper = Paper::A4;
  return s;
}

void OverridePrinterSettings(const PrinterSettings* settings) {
  if (settings)
    Override() = *settings;
  else
    Override().reset();
}

// Rounded to whole pixels: A4 at 300 dpi is 2480.3 x 3507.9, giving 2480 x 3508.
SIZE PaperPixels(const PrinterSettings& s) {
  // Letter is 8.5 x 11 inches, A4 210 x 297 mm.
  if (s.paper == Paper::A4)
    return SIZE{LONG(std::lround(210 * s.dpi / 25.4)), LONG(std::lround(297 * s.dpi / 25.4))};
  return SIZE{LONG(std::lround(8.5 * s.dpi)), LONG(11 * s.dpi)};
}

std::string PrintFolder() {
  const char* folder = std::getenv("ORV_PRINT_DIR");
  return folder ? folder : "";
}

std::string PrinterName() { return "PDF files in " + PrintFolder(); }

HDC CreatePrinterDC() {
  if (PrintFolder().empty()) return nullptr;
  auto job = std::make_shared<PrinterJob>();
  job->settings = CurrentPrinterSettings();
  const SIZE sheet = PaperPixels(job->settings);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = sheet.cx;
  // A negative height makes the rows top-down, as EmitPage reads them.
  info.bmiHeader.biHeight = -sheet.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  job->page = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!job->page) return nullptr;
  job->bits = static_cast<uint8_t*>(bits);
  job->stride = int32_t(DibRowBytes(sheet.cx, 24));
  std::memset(job->bits, 0xFF, size_t(job->stride) * size_t(sheet.cy));
  HDC dc = CreateDeviceDC(job->page, job->settings.dpi, job->settings.dpi);
  if (!dc) {
    // The job's destructor does not delete the bitmap, so it is deleted here.
    DeleteObject(job->page);
    return nullptr;
  }
  FindDC(dc)->printer = std::move(job);
  return dc;
}

bool IsPrinterDC(HDC dc) { return JobOf(dc) != nullptr; }

std::string SafeDocumentName(const std::string& name) {
  constexpr size_t kMaxName = 64;
  std::string safe;
  // Bytes, not characters, are counted and replaced: a two-byte UTF-8 letter becomes two
  // underscores. " .a/b. " ends as "a_b".
  for (unsigned char c : name) {
    if (safe.empty() && (c == '.' || c == ' ')) continue;  // no hidden files, no leading blanks
    bool plain = c >= 0x20 && c < 0x7F && c != '/' && c != '\\';
    safe += plain ? char(c) : '_';
    if (safe.size() == kMaxName) break;
  }
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  return safe.empty() ? "Untitled" : safe;
}

// A document still open is discarded, not finished. Clearing bits makes a later StartDoc on the
// same job fail.
void ReleasePrinterDC(HDC dc) {
  DeviceContext* d = FindDC(dc);
  if (!d || !d->printer) return;
  PrinterJob& job = *d->printer;
  if (job.docOpen) platform::Trace("print", "abort " + platform::TraceQuote(job.docName));
  job.Drop();
  if (job.page) DeleteObject(job.page);
  job.page = nullptr;
  job.bits = nullptr;
}

}  // namespace orv::gdi

using orv::gdi::PrinterJob;
using orv::platform::Trace;
using orv::platform::TraceQuote;

int StartDoc(HDC dc, const DOCINFO* info) {
  PrinterJob* job = orv::gdi::JobOf(dc);
  if (!job || !job->bits || job->docOpen) return SP_ERROR;
  static int jobs = 0;
  job->docName = info && info->lpszDocName ? info->lpszDocName : "Untitled";
  job->fileName.clear();
  if (!orv::gdi::CreateDocumentFile(*job, orv::gdi::PrintFolder())) {
    orv::gdi::Fail(*job, std::strerror(errno));
    return SP_ERROR;
  }
  if (!orv::platform::cairo::Load()) {
    orv::gdi::Fail(*job, "no cairo");
    return SP_ERROR;
  }
  const SIZE sheet = orv::gdi::PaperPixels(job->settings);
  const double points = 72.0 / job->settings.dpi;
  // Cairo keeps the job's address as the closure, so the job must stay put until the surface is
  // destroyed.
  job->pdf = orv::platform::cairo::pdf_surface_create_for_stream(orv::gdi::WriteToFile, job, sheet.cx * points,
                                                                 sheet.cy * points);
  if (orv::platform::cairo::surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
    orv::gdi::Fail(*job, "cannot write a PDF");
    return SP_ERROR;
  }
  job->docOpen = true;
  job->pages = 0;
  Trace("print", "start " + TraceQuote(job->docName) + " " + TraceQuote(job->fileName));
  return ++jobs;
}

int StartPage(HDC dc) {
  PrinterJob* job = orv::gdi::JobOf(dc);
  if (!job || !job->docOpen || job->pageOpen) return SP_ERROR;
  const SIZE sheet = orv::gdi::PaperPixels(job->settings);
  // Whatever was drawn since the last page, even outside a page, is wiped.
  std::memset(job->bits, 0xFF, size_t(job->stride) * size_t(sheet.cy));
  job->pageOpen = true;
  return 1;
}

int EndPage(HDC dc) {
  PrinterJob* job = orv::gdi::JobOf(dc);
  if (!job || !job->docOpen || !job->pageOpen) return SP_ERROR;
  job->pageOpen = false;
  if (!orv::gdi::EmitPage(*job, orv::gdi::PaperPixels(job->settings))) {
    orv::gdi::Fail(*job, "cannot write a page");
    return SP_ERROR;
  }
  ++job->pages;
  Trace("print", "page " + std::to_string(job->pages));
  return 1;
}

int EndDoc(HDC dc) {
  PrinterJob* job = orv::gdi::JobOf(dc);
  if (!job || !job->docOpen) return SP_ERROR;
  // A failing EndPage has already dropped the document, so there is nothing left to clean up.
  if (job->pageOpen && EndPage(dc) <= 0) return SP_ERROR;
  if (job->pages == 0) {
    Trace("print", "empty " + TraceQuote(job->docName));
    job->Drop();
    return 1;
  }
  // Finishing writes the PDF's remaining parts through WriteToFile, so it must come before the
  // file is closed.
  orv::platform::cairo::surface_finish(job->pdf);
  bool ok = orv::platform::cairo::surface_status(job->pdf) == CAIRO_STATUS_SUCCESS && !job->writeFailed;
  // The calls stand left of && so that both run even after an earlier failure; a write error may
  // show up only here.
  ok = fsync(job->file) == 0 && ok;
  ok = close(job->file) == 0 && ok;
  job->file = -1;
  if (!ok) {
    orv::gdi::Fail(*job, "cannot write the file");
    return SP_ERROR;
  }
  Trace("print", "end " + TraceQuote(job->fileName) + " " + std::to_string(job->pages));
  // Kept: forget the name so that dropping the rest removes nothing.
  job->fileName.clear();
  job->Drop();
  return 1;
}

int AbortDoc(HDC dc) {
  PrinterJob* job = orv::gdi::JobOf(dc);
  if (!job || !job->docOpen) return SP_ERROR;
  Trace("print", "abort " + TraceQuote(job->docName));
  job->Drop();
  return 1;
}
