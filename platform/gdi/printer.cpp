#include "platform/gdi/printer.h"

int StartDoc(HDC, const DOCINFO*) { return SP_ERROR; }
int StartPage(HDC) { return SP_ERROR; }
int EndPage(HDC) { return SP_ERROR; }
int EndDoc(HDC) { return SP_ERROR; }
int AbortDoc(HDC) { return SP_ERROR; }

namespace orv::gdi {
PrinterSettings CurrentPrinterSettings() { return PrinterSettings{}; }
void OverridePrinterSettings(const PrinterSettings*) {}
SIZE PaperPixels(const PrinterSettings& s) {
  return s.paper == Paper::A4 ? SIZE{int(8.27 * s.dpi), int(11.69 * s.dpi)} : SIZE{int(8.5 * s.dpi), 11 * s.dpi};
}
std::string PrintFolder() { return std::string(); }
std::string PrinterName() { return std::string(); }
HDC CreatePrinterDC() { return nullptr; }
bool IsPrinterDC(HDC) { return false; }
std::string SafeDocumentName(const std::string& name) { return name; }
void ReleasePrinterDC(HDC) {}
}  // namespace orv::gdi
