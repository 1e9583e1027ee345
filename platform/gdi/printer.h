// Printing: a printer device context draws each page into a bitmap at the
// printer's resolution, and each document (StartDoc to EndDoc) becomes one
// PDF file in the print folder, its pages the rasterised page bitmaps.
//
// The printer is a folder: ORV_PRINT_DIR names it. Without it there is no
// printer: PrintDlg finds none and no printer DC can be made, so nothing is
// written anywhere. Files are named after the document ("NAME-N.pdf", the
// name made safe as a file name, N the first free number) and an existing
// file is never replaced. DOCINFO's lpszOutput is not honoured: a job
// always goes into the print folder.
#pragma once

#include <string>

#include "platform/gdi/gdi.h"

// What the spooler calls answer on failure.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// DOCINFO's fwType.
#define DI_APPBANDING 0x00000001

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;   // NULL: "Untitled"
  LPCSTR lpszOutput;    // not honoured (see above)
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, DOCINFO, *LPDOCINFO;

// A positive job number, or SP_ERROR: not a printer DC, a document already
// open, no print folder, or no file could be made there.
int StartDoc(HDC dc, const DOCINFO* info);
// Clears the page to white. Positive, or SP_ERROR outside a document or
// with a page already open.
int StartPage(HDC dc);
// The page's bitmap becomes the document's next page. Positive, or
// SP_ERROR without an open page.
int EndPage(HDC dc);
// Writes the document's file (a page still open is ended first); a
// document without pages leaves no file. Positive, or SP_ERROR when
// nothing is open or the file cannot be written (it is then removed).
int EndDoc(HDC dc);
// Drops the open document: no file is left. Positive, or SP_ERROR when
// nothing is open.
int AbortDoc(HDC dc);

namespace orv::gdi {

enum class Paper { Letter, A4 };

// The printer's resolution and paper: ORV_PRINT_DPI (72 to 600, default
// 300) and ORV_PRINT_PAPER ("letter" or "a4", default letter), read when a
// printer DC is made. The whole sheet is printable.
struct PrinterSettings {
  int dpi = 300;
  Paper paper = Paper::Letter;
};
PrinterSettings CurrentPrinterSettings();
// Tests: settings in place of the environment's until reset (null).
void OverridePrinterSettings(const PrinterSettings* settings);

// The sheet in device pixels at the settings' resolution.
SIZE PaperPixels(const PrinterSettings& settings);

// The print folder, "" when there is no printer.
std::string PrintFolder();
// The printer's name as the print dialog shows it.
std::string PrinterName();

// A DC of the printer (the caller deletes it with DeleteDC, which drops an
// open document); null when there is no printer or no memory for a page.
HDC CreatePrinterDC();
bool IsPrinterDC(HDC dc);

// The file name a document of this name gets (before its number): no
// separators or control characters, no leading '.', at most 64 bytes,
// "Untitled" when nothing is left.
std::string SafeDocumentName(const std::string& name);

struct PrinterJob;
// Called by DeleteDC for a printer DC: ends what the DC holds.
void ReleasePrinterDC(HDC dc);

}  // namespace orv::gdi
