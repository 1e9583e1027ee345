// A small program that asks for a printer as the players do and prints a
// document on it; scripted tests answer its print dialog and read the
// trace and the print folder.
//
//   print_probe FLAGS [PAGES]
// FLAGS: the PRINTDLG flags in hexadecimal. With a DC and PAGES > 0 it
// prints PAGES pages, each with a black bar, as the document "Probe".
#include <cstdlib>
#include <string>

#include "platform/backend/trace.h"
#include "platform/gdi/printer.h"
#include "platform/shell/print_dialog.h"

using orv::platform::Trace;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  PRINTDLG pd{};
  pd.lStructSize = orv::platform::kPrintDlgRecordSize;
  pd.Flags = DWORD(std::strtoul(argv[1], nullptr, 16));
  pd.nFromPage = pd.nToPage = 1;
  pd.nCopies = 1;
  BOOL chosen = PrintDlg(&pd);
  char flags[16];
  std::snprintf(flags, sizeof flags, "%lX", static_cast<unsigned long>(pd.Flags));
  Trace("probe", std::string("printdlg ") + (chosen ? "1" : "0") + " flags " + flags + " dc " + (pd.hDC ? "1" : "0") +
                     " copies " + std::to_string(pd.nCopies));
  int pages = argc > 2 ? std::atoi(argv[2]) : 0;
  if (pd.hDC && pages > 0) {
    DOCINFO info{sizeof(DOCINFO), "Probe", nullptr, nullptr, 0};
    int job = StartDoc(pd.hDC, &info);
    for (int i = 0; job > 0 && i < pages; ++i) {
      StartPage(pd.hDC);
      RECT bar{0, 0, GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES) / 10};
      FillRect(pd.hDC, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPage(pd.hDC);
    }
    if (job > 0) EndDoc(pd.hDC);
  }
  if (pd.hDC) DeleteDC(pd.hDC);
  return orv::platform::FinishProcess(0);
}
