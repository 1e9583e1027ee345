// Fuzzes the RTF reader: the bytes read as a whole text, laid out, written
// back and read again, and inserted into the middle of a text over a
// selection. Nothing may read past the bytes, loop without end or allocate
// without bound.
#include <cstddef>
#include <cstdint>

#include "text/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  int32_t length = static_cast<int32_t>(size);
  KZRichText rich;
  rich.SetBoxSize(240, 120);
  if (rich.ReadRtf(text, length)) {
    rich.GetLineCount();
    KZString written;
    rich.WriteRtf(&written);
    KZRichText again;
    again.ReadRtf(written);
    again.GetTextHeight();
  }
  KZRichText middle;
  middle.ReadRtf(KZString("{\\rtf1 one {\\b two} three\\par four}"));
  middle.SetAnchorAndCaret(4);
  middle.ExtendSelection(12);
  middle.ParseRtf(text, length, static_cast<int32_t>(size % 2));
  middle.GetLineCount();
  KZString selection;
  middle.WriteSelectionRtf(&selection, 1);
  return 0;
}

// Fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
