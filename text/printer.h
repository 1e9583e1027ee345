// ORVPrinter: the player's printer, the receiver (0,0,12) of print actions.
// It prints the current page or every page of the publication (rendered off
// screen in its own view), the picture of a view, or a text file, each job
// as one document on the printer the print dialog returns.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "graphics/dib.h"
#include "library/rect.h"
#include "orvfile/string.h"
#include "platform/shell/print_dialog.h"
#include "runtime/action_receiver.h"

class ORVPage;
class ORVPlayer;
class ORVPrinterAction;
class ORVPrinterView;
class ORVView;

namespace orv::print {
// The print action's flags.
constexpr uint32_t kShowDialog = 0x80000000;
constexpr uint32_t kShowProgress = 0x40000000;
constexpr uint32_t kDialogWithSelection = 0x20000000;
constexpr uint32_t kTextFile = 0x10000000;
constexpr uint32_t kViewPicture = 0x01000000;
// The print dialog's flags for the three ways of asking for a printer.
constexpr DWORD kDefaultPrinterFlags = 0x100509;
constexpr DWORD kDialogFlags = 0x10010C;
constexpr DWORD kSelectionDialogFlags = 0x100109;

constexpr const char* kPageDocument = "Orvanta page";
constexpr const char* kPagesDocument = "Orvanta pages";
constexpr const char* kTextDocument = "Orvanta - text file";

// Where a picture of size width x height lands on a page of pageWidth x
// pageHeight device pixels at the given scales: centred, and fitted to the
// page keeping its proportions when it would not fit.
struct Placement {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
Placement PlacePicture(int32_t width, int32_t height, double scaleX, double scaleY, int32_t pageWidth,
                       int32_t pageHeight);
// The scale from one resolution to another: the larger over the smaller.
double ResolutionScale(int32_t screen, int32_t printer);
}  // namespace orv::print

class ORVPrinter : public ORVActionReceiver {
 public:
  ORVPrinter();
  ~ORVPrinter() override;

  void SetHost(ORVPlayer* player) { host = player; }
  // Print (900) is queued and, unless a job runs already, the queue is
  // printed newest first.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;

  bool IsBusy() const { return busy != 0; }
  size_t GetQueuedCount() const { return queue.size(); }

 private:
  void RunJob();
  BOOL SetUpPrinter(HWND owner, uint32_t flags, ORVPage* forPage);
  void CreatePrinterView(ORVPage* forPage);
  void TakePageImage();
  BOOL TakeViewImage(ORVView* view);
  // Copies the locked pixels of a view's buffer into the job's own picture.
  BOOL CopyImage(ORVView* view, const ORVRect& wanted);
  void PrintPage();
  void PrintAllPages();
  BOOL PrintPageImage();
  void PrintTextFile(const ORVPrinterAction& action);
  BOOL ReadTextFile(const ORVPrinterAction& action);
  void PrintTextPages(const char* text);
  // Ends the document's pages of a text job: the progress window, the
  // printer context and the host's job.
  void EndTextJob();
  void AbortJob();
  void ReleaseImages();
  void ReleasePrinterViewPage();
  void DestroyPrinterView();
  void DeletePrinterDC();
  // Dispatches what waits; a quit or close request is kept for the main
  // loop and stops the job.
  void PumpMessages();
  bool MayContinue();
  // Pumps; when printing may no longer go on, the document is dropped and
  // the job ended (a text job's way or a page job's). Answers whether it
  // goes on.
  bool PumpAndCheck(bool textJob);
  // Ends the document of a page job and frees the job.
  void FinishDocument();
  // The window whose screen the source picture was made for.
  HWND SourceWindow();

  ORVPage* page = nullptr;
  ORVView* printedView = nullptr;
  ORVPrinterView* printerView = nullptr;  // owned
  uint8_t allPages = 0;
  // The picture to print, the job's own copy: ticks dispatched while it
  // prints may redraw or resize the buffer it came from.
  std::unique_ptr<ORVDib> image;
  ORVRect sourceRect{0, 0, 0, 0};
  PRINTDLG printDialog{};
  ORVPlayer* host = nullptr;
  std::list<ORVPrinterAction*> queue;  // owned copies, the next job first
  uint8_t busy = 0;
  ORVString textFileName;
  HWND ownerWindow = nullptr;
  std::string textBuffer;
  // A quit or close request met while pumping: it is posted again for the
  // main loop and no more is printed.
  bool stopRequested = false;
};

// The host (0,0,12) answers with: the application's printer, made at
// start-up once the text folder installs it.
namespace orv::text {
void InstallPrinter();
}  // namespace orv::text
