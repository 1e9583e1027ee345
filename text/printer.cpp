/*
 * Print jobs run one at a time: a received print action is cloned into a queue, and RunJob takes
 * the copy through setup, printing and cleanup. A picture job copies a view or page from its
 * screen buffer into a bitmap and stretches that onto the printer page; a text job reads a file
 * and lays it out page by page. SetUpPrinter has to succeed first, since the later steps share the
 * device context it leaves in printDialog. Messages are pumped between steps, so a job can be
 * stopped there; a printing step that answers false has already cleaned up.
 */
#include "text/printer.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/screen_buffer.h"
#include "platform/crt/string_fn.h"
#include "platform/gdi/printer.h"
#include "platform/shell/known_folders.h"
#include "platform/user/user.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/player.h"
#include "runtime/player_app.h"
#include "runtime/publication.h"
#include "runtime/score_manager.h"
#include "runtime/view.h"
#include "text/print_rich_text.h"
#include "text/printer_view.h"

namespace orv::print {

// Screen 96 and printer 600 dots per inch give 6.25. An unknown resolution, zero or less, gives 1.
double ResolutionScale(int32_t screen, int32_t printer) {
  if (screen <= 0 || printer <= 0) return 1.0;
  return screen > printer ? double(screen) / printer : double(printer) / screen;
}

// Scales the picture, shrinks it if the page is too small and centres it. A picture of 800 by 600
// at 6.25 is 5000 by 3750; on a page of 4800 by 6600 it shrinks to 4800 by 3600 and lands at x 0,
// y 1500.
Placement PlacePicture(int32_t width, int32_t height, double scaleX, double scaleY, int32_t pageWidth,
                       int32_t pageHeight) {
  Placement p;
  if (width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0) return p;
  // At least 1 each way, so a thin picture does not vanish and the divisions below have no zero
  // divisor; 64 bits hold the products of sizes.
  int64_t w = std::max<int64_t>(1, int64_t(width * scaleX));
  int64_t h = std::max<int64_t>(1, int64_t(height * scaleY));
  // Too large for the page: shrunk whole, so the picture keeps its shape.
  if (w > pageWidth || h > pageHeight) {
    // Compares the two shapes by cross-multiplying, without rounding: here the picture is wider in
    // shape than the page, so the width is what limits it.
    if (w * pageHeight > h * pageWidth) {
      h = std::max<int64_t>(1, h * pageWidth / w);
      w = pageWidth;
    } else {
      w = std::max<int64_t>(1, w * pageHeight / h);
      h = pageHeight;
    }
  }
  p.width = int32_t(w);
  p.height = int32_t(h);
  p.x = pageWidth / 2 < p.width / 2 ? 0 : pageWidth / 2 - p.width / 2;
  p.y = pageHeight / 2 < p.height / 2 ? 0 : pageHeight / 2 - p.height / 2;
  return p;
}

}  // namespace orv::print

namespace {

using namespace orv::print;

// The whole of a view's picture: as much as its buffer holds.
const ORVRect kWholeView(0, 0, 32000, 32000);

// The temporary folder of a text job: TMP, TEMP or TMPDIR, the first set.
std::string TextJobTempFolder() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return orv::platform::TempFolder();
}

// A name's file name and extension, without drive or folders.
std::string FileNameOf(const char* name) {
  char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, file[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
  _splitpath(name, drive, dir, file, ext);
  return std::string(file) + ext;
}

ORVScreenBuffer* BufferOf(ORVView* view) {
  auto* run = dynamic_cast<ORVRunView*>(view);
  return run ? run->GetScreenBuffer() : nullptr;
}

HWND WindowOf(ORVView* view) {
  auto* link = dynamic_cast<ORVViewLink*>(view);
  return link ? link->GetWindow() : nullptr;
}

// Every page of the publication, in the order of its tree.
std::vector<ORVPage*> PagesOf(ORVPublication* publication) {
  std::vector<ORVPage*> pages;
  ORVContainerIterator it(publication);
  if (!it.Acquire()) return pages;
  for (auto* c = publication->First(it.Index(), TRUE, nullptr); c; c = publication->Next(it.Index(), TRUE, nullptr))
    if (auto* page = dynamic_cast<ORVPage*>(c)) pages.push_back(page);
  return pages;
}

}  // namespace

ORVPrinter::ORVPrinter() : ORVActionReceiver(0, 12) {}

ORVPrinter::~ORVPrinter() {
  ReleasePrinterViewPage();
  DestroyPrinterView();
  DeletePrinterDC();
  for (ORVPrinterAction* job : queue) delete job;
  queue.clear();
}

BOOL ORVPrinter::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  auto* print = dynamic_cast<ORVPrinterAction*>(action);
  if (!print || action->actionCode != orv::action::kPrint) return FALSE;
  // The queue keeps its own copy, as the sender's action need not outlive this call. New jobs go
  // in front: if B and then C arrive while A prints, C runs before B.
  queue.push_front(static_cast<ORVPrinterAction*>(print->Clone()));
  // A job arriving while messages are pumped inside RunJob is left for the loop that is already
  // running; a second loop would overwrite the shared job state.
  if (busy) return TRUE;
  stopRequested = false;
  while (!queue.empty()) {
    RunJob();
    // The show is ending: what is still queued is not printed.
    if (stopRequested) {
      for (ORVPrinterAction* job : queue) delete job;
      queue.clear();
    }
  }
  return TRUE;
}

void ORVPrinter::RunJob() {
  busy = 1;
  std::unique_ptr<ORVPrinterAction> job(queue.front());
  queue.pop_front();
  const uint32_t flags = job->printFlags;
  const ORVObjectCode zero(0, 0, 0);
  ORVView* view = host ? dynamic_cast<ORVView*>(host->FindObject(job->viewCode, zero, zero)) : nullptr;
  page = nullptr;
  printedView = nullptr;
  image.reset();
  try {
    bool runnable = true;
    if (!(flags & kTextFile)) {
      if (flags & kViewPicture) {
        printedView = view;
        runnable = view && TakeViewImage(view);
      } else {
        page = host ? dynamic_cast<ORVPage*>(host->FindPublicationObject(job->printPageCode)) : nullptr;
        runnable = page != nullptr;
      }
    }
    if (runnable && host) {
      // EndPrintJob is called by AbortJob or EndTextJob, which close finished jobs as well as
      // failed ones, so it has no counterpart in this method.
      host->BeginPrintJob();
      ownerWindow = WindowOf(view);
      if (SetUpPrinter(ownerWindow, flags, page)) {
        if (flags & kTextFile) {
          textFileName = job->textFileName;
          PrintTextFile(*job);
        } else {
          PrintPage();
        }
      }
    }
  } catch (...) {
    // Whatever the job held goes, so the printer takes the next one.
    AbortJob();
    page = nullptr;
    printedView = nullptr;
    // Left set, busy would make ReceiveAction queue later jobs without ever starting them.
    busy = 0;
    throw;
  }
  page = nullptr;
  printedView = nullptr;
  image.reset();
  busy = 0;
}

BOOL ORVPrinter::SetUpPrinter(HWND owner, uint32_t flags, ORVPage* forPage) {
  allPages = 0;
  if (forPage) {
    // The page's picture is taken before the dialog, so a page that cannot be drawn ends the job
    // without asking the user anything. A view's picture was already taken by RunJob.
    CreatePrinterView(forPage);
    TakePageImage();
    if (!image) {
      AbortJob();
      return FALSE;
    }
  }
  printDialog = PRINTDLG{};
  printDialog.lStructSize = orv::platform::kPrintDlgRecordSize;
  printDialog.hwndOwner = owner;
  printDialog.Flags = kDefaultPrinterFlags;
  if (flags & kShowDialog) printDialog.Flags = kDialogFlags;
  if (flags & kDialogWithSelection) printDialog.Flags = kSelectionDialogFlags;
  printDialog.nFromPage = 1;
  printDialog.nToPage = 1;
  printDialog.nMinPage = 0;
  printDialog.nMaxPage = 0;
  printDialog.nCopies = 1;
  printDialog.hInstance = host ? host->GetInstanceHandle() : nullptr;
  // PrintDlg also answers false when the user cancels; that ends the job without a message, as an
  // error does.
  if (!PrintDlg(&printDialog) || !printDialog.hDC) {
    AbortJob();
    return FALSE;
  }
  if (!(GetDeviceCaps(printDialog.hDC, RASTERCAPS) & RC_BITBLT)) {
    MessageBox(owner, "Printer cannot display bitmaps.", "Device Error", MB_OK);
    AbortJob();
    return FALSE;
  }
  // PrintDlg has written the user's choice back into Flags. In the selection dialog, not choosing
  // the selection means the whole publication.
  if ((flags & kDialogWithSelection) && !(printDialog.Flags & PD_SELECTION)) allPages = 1;
  HWND progress = host ? host->ShowPrintProgress(0) : nullptr;
  if (progress && (flags & (kShowProgress | kDialogWithSelection))) {
    RECT r{};
    GetWindowRect(progress, &r);
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    const int32_t x = int32_t(GetSystemMetrics(SM_CXSCREEN) * 0.5 - width);
    const int32_t y = int32_t(GetSystemMetrics(SM_CYSCREEN) * 0.5 - height);
    MoveWindow(progress, x, y, width, height, TRUE);
    ShowWindow(progress, SW_SHOW);
  }
  return TRUE;
}

// ---- page pictures -----------------------------------------------------------

void ORVPrinter::CreatePrinterView(ORVPage* forPage) {
  DestroyPrinterView();
  printerView = new ORVPrinterView;
  ORVPageProperties* p = forPage->GetPageProperties();
  const ORVRect rect = p ? p->pageRect : ORVRect(0, 0, -1, -1);
  if (!printerView->CreateViewWindow(host ? host->GetInstanceHandle() : nullptr, ownerWindow, rect)) return;
  forPage->ShowInView(printerView, false);
  printerView->Refresh();
}

void ORVPrinter::TakePageImage() {
  // A page that cannot be drawn must not be printed with the picture of the page before it.
  image.reset();
  if (!printerView) return;
  if (!printerView->IsUsable()) {
    // Showing the page failed and closed the view's window.
    ReleasePrinterViewPage();
    return;
  }
  CopyImage(printerView, printerView->GetPageRect());
}

BOOL ORVPrinter::TakeViewImage(ORVView* view) { return CopyImage(view, kWholeView); }

BOOL ORVPrinter::CopyImage(ORVView* view, const ORVRect& wanted) {
  image.reset();
  ORVScreenBuffer* buffer = BufferOf(view);
  if (!buffer) return FALSE;
  void* bits = nullptr;
  BITMAPINFO* header = nullptr;
  // Painted afresh: the buffer's bitmap may have been made anew since the
  // window last showed it.
  buffer->InvalidateAll();
  buffer->Flush();
  ORVRect rect = wanted;
  buffer->LockBits(&bits, nullptr, &header, rect);
  if (bits && header) {
    ORVDib locked(header, bits);
    // A copy, because the buffer's bits are held just until UnlockBits below, while the picture
    // must last through the dialog and the printing.
    auto copy = std::make_unique<ORVDib>(header);
    if (!copy->IsEmpty() && !locked.IsEmpty()) {
      copy->CopyPixels(locked);
      copy->MakeBottomUp();
      sourceRect = ORVRect(0, 0, copy->Width(), copy->Height());
      image = std::move(copy);
    }
  }
  buffer->UnlockBits(FALSE);
  return image ? TRUE : FALSE;
}

void ORVPrinter::ReleaseImages() { image.reset(); }

void ORVPrinter::ReleasePrinterViewPage() {
  if (printerView) printerView->ReleasePage();
}

void ORVPrinter::DestroyPrinterView() {
  ORVPrinterView* gone = printerView;
  // The member is cleared first, so code reached while the window is being destroyed finds no view
  // instead of a dying one.
  printerView = nullptr;
  if (!gone) return;
  gone->DestroyViewWindow();
  delete gone;
}

void ORVPrinter::DeletePrinterDC() {
  HDC dc = printDialog.hDC;
  // Clearing the handle makes a second call harmless: the destructor calls this again after a job
  // has cleaned up.
  printDialog.hDC = nullptr;
  if (dc) DeleteDC(dc);
}

// Ends a picture job, finished or failed, and also tidies up after an exception in a text job. The
// device context, image and view may already be gone. The page is released while the view still
// exists.
void ORVPrinter::AbortJob() {
  if (host) host->ClosePrintProgress();
  DeletePrinterDC();
  ReleaseImages();
  ReleasePrinterViewPage();
  if (host) host->EndPrintJob();
  DestroyPrinterView();
}

HWND ORVPrinter::SourceWindow() {
  if (printedView) return WindowOf(printedView);
  return printerView ? printerView->GetWindow() : nullptr;
}

void ORVPrinter::PrintPage() {
  if (allPages && page) {
    PrintAllPages();
    return;
  }
  HDC dc = printDialog.hDC;
  // On false the job is already cleaned up and its device context deleted, so nothing here may use
  // dc again.
  if (!PumpAndCheck(false)) return;
  DOCINFO info{sizeof(DOCINFO), kPageDocument, nullptr, nullptr, 0};
  if (StartDoc(dc, &info) <= 0) {
    AbortJob();
    return;
  }
  if (!PrintPageImage()) return;
  if (!PumpAndCheck(false)) return;
  FinishDocument();
}

void ORVPrinter::PrintAllPages() {
  HDC dc = printDialog.hDC;
  ORVPublication* publication = page->FindPublication();
  DOCINFO info{sizeof(DOCINFO), kPagesDocument, nullptr, nullptr, 0};
  if (!publication || StartDoc(dc, &info) <= 0) {
    AbortJob();
    return;
  }
  for (ORVPage* next : PagesOf(publication)) {
    if (!PumpAndCheck(false)) return;
    // The view made by SetUpPrinter is reused for the whole publication: one page is released
    // before the next is shown and drawn, and the new picture replaces the last one.
    ReleasePrinterViewPage();
    next->ShowInView(printerView, false);
    printerView->Refresh();
    TakePageImage();
    if (!PrintPageImage()) return;
  }
  if (!MayContinue()) {
    AbortDoc(dc);
    AbortJob();
    return;
  }
  FinishDocument();
}

BOOL ORVPrinter::PrintPageImage() {
  HDC dc = printDialog.hDC;
  if (StartPage(dc) <= 0) {
    AbortJob();
    return FALSE;
  }
  if (!PumpAndCheck(false)) return FALSE;
  int32_t screenX = 96, screenY = 96;
  {
    ORVWindowDC screen(SourceWindow());
    if (screen.Get()) {
      screenX = GetDeviceCaps(screen, LOGPIXELSX);
      screenY = GetDeviceCaps(screen, LOGPIXELSY);
    }
  }
  const double scaleX = ResolutionScale(screenX, GetDeviceCaps(dc, LOGPIXELSX));
  const double scaleY = ResolutionScale(screenY, GetDeviceCaps(dc, LOGPIXELSY));
  const int32_t width = sourceRect.Width(), height = sourceRect.Height();
  const Placement at =
      PlacePicture(width, height, scaleX, scaleY, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  const int drawn = image && at.width > 0
                        ? StretchDIBits(dc, at.x, at.y, at.width, at.height, 0, 0, width, height, image->GetBits(),
                                        image->GetHeader(), DIB_RGB_COLORS, SRCCOPY)
                        : 0;
  // A missing image counts as nothing drawn, so it ends the job here just as a failed
  // StretchDIBits does.
  if (drawn == 0 || drawn == static_cast<int>(GDI_ERROR)) {
    AbortJob();
    return FALSE;
  }
  if (!PumpAndCheck(false)) return FALSE;
  if (EndPage(dc) <= 0) {
    AbortJob();
    return FALSE;
  }
  return TRUE;
}

// ---- text files --------------------------------------------------------------

void ORVPrinter::PrintTextFile(const ORVPrinterAction& action) {
  if (!ReadTextFile(action)) return;
  PrintTextPages(textBuffer.c_str());
  textBuffer.clear();
}

BOOL ORVPrinter::ReadTextFile(const ORVPrinterAction& action) {
  // The folder is put before the name: the process's current folder never
  // changes for a print job.
  std::string name = action.textFileName.CStrOrEmpty();
  std::string path = name;
  // option2 goes before option1 and keeps folders in the name; option1 drops them, so
  // docs\notes.txt is looked for as notes.txt in the information folder. With neither, the name is
  // used as given.
  if (action.option2) {
    path = orv::info::JoinPath(TextJobTempFolder(), name);
  } else if (action.option1) {
    name = FileNameOf(name.c_str());
    path = orv::info::JoinPath(orv::info::InformationFolder(false), name);
  }
  if (name.empty() || !orv::info::ReadTextFile(path, &textBuffer)) {
    const std::string text = "Cannot open file - " + name;
    MessageBox(ownerWindow, text.c_str(), "File Error", MB_OK);
    EndTextJob();
    return FALSE;
  }
  return TRUE;
}

// Lighter than AbortJob, since a text job makes neither a picture nor a printer view.
void ORVPrinter::EndTextJob() {
  if (host) host->ClosePrintProgress();
  DeletePrinterDC();
  if (host) host->EndPrintJob();
}

void ORVPrinter::PrintTextPages(const char* contents) {
  HDC dc = printDialog.hDC;
  ORVPrintRichText text(contents);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  // Margins follow the font current in the printer's context, ten average characters and five
  // lines: a character width of 50 gives 500, a height of 100 with leading 10 gives 550.
  const int32_t marginX = 10 * metrics.tmAveCharWidth;
  const int32_t marginY = 5 * (metrics.tmHeight + metrics.tmExternalLeading);
  DOCINFO info{sizeof(DOCINFO), kTextDocument, nullptr, nullptr, 0};
  if (StartDoc(dc, &info) <= 0) {
    EndTextJob();
    return;
  }
  const ORVRect area(marginX, marginY, GetDeviceCaps(dc, HORZRES) - marginX, GetDeviceCaps(dc, VERTRES) - marginY);
  // Margins that leave no room would print one blank page per line.
  if (area.Width() <= 0 || area.Height() <= 0) {
    AbortDoc(dc);
    EndTextJob();
    return;
  }
  // PrintPage moves line past the lines it drew, at least one while there are lines left, so the
  // loop ends. Empty text still prints one page.
  int32_t line = 0;
  BOOL more = TRUE;
  while (more) {
    if (StartPage(dc) <= 0) {
      AbortDoc(dc);
      EndTextJob();
      return;
    }
    if (!PumpAndCheck(true)) return;
    {
      ORVDrawContext context(dc, nullptr);
      more = text.PrintPage(&line, area, &context);
    }
    if (!PumpAndCheck(true)) return;
    if (EndPage(dc) <= 0) {
      EndTextJob();
      return;
    }
  }
  EndDoc(dc);
  EndTextJob();
}

// ---- messages ----------------------------------------------------------------

void ORVPrinter::PumpMessages() {
  MSG msg{};
  bool quit = false, close = false;
  MSG kept{};
  // PM_REMOVE takes quit and close messages off the queue too, so they are kept and posted again
  // after the loop. Neither is dispatched here, where windows could be closed under the running
  // job.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      kept = msg;
      break;
    }
    if (msg.message == WM_CLOSE) {
      close = true;
      kept = msg;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (!quit && !close) return;
  // The main loop ends the show on these; the job stops for it.
  stopRequested = true;
  if (quit)
    PostQuitMessage(static_cast<int>(kept.wParam));
  else
    PostMessage(kept.hwnd, WM_CLOSE, kept.wParam, kept.lParam);
}

// False means the document is aborted and the job's resources are freed; the caller must return at
// once. AbortDoc comes first because the cleanup deletes its device context.
bool ORVPrinter::PumpAndCheck(bool textJob) {
  PumpMessages();
  if (MayContinue()) return true;
  AbortDoc(printDialog.hDC);
  if (textJob)
    EndTextJob();
  else
    AbortJob();
  return false;
}

void ORVPrinter::FinishDocument() {
  EndDoc(printDialog.hDC);
  // A finished job frees what it held just as an aborted one.
  AbortJob();
}

bool ORVPrinter::MayContinue() { return !stopRequested && host && host->ShouldContinuePrinting(); }

// ---- installation ------------------------------------------------------------

namespace orv::text {

void InstallPrinter() {
  ORVPlayerApp::SetPrinterFactory([](ORVPlayerApp& app) {
    auto* printer = new ORVPrinter;
    // Set before the application takes the printer over, as RunJob drops a job when there is no
    // host.
    printer->SetHost(&app);
    app.AdoptPrinter(printer, [](ORVPrinter* p) { delete p; }, printer);
  });
}

}  // namespace orv::text
