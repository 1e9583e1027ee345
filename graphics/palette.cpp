/*
 * Holds up to 256 colours and converts them on demand into the forms GDI and the drawing code
 * need, then uses them to turn 24-bit pixels into 8-bit indices. The colour table and the
 * LOGPALETTE can each be built from the other; the GDI handle, the inverse table and the reducer
 * are made on first request and kept by the palette. The reducer copies the colours when it is
 * made, and looks pixels up through the palette's inverse table while spreading the rounding error
 * along each row.
 */
#include "graphics/palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"
#include "platform/gdi/dib_geometry.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The built-in 256 colours: the platform's twenty static colours at both
// ends, ramps and tints between.
const Rgb kDefaultColours[256] = {
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {192, 220, 192}, {164, 200, 240}, {16, 16, 16}, {24, 24, 24}, {32, 32, 32}, {40, 40, 40}, {56, 56, 56}, {64, 64, 64},
    {72, 72, 72}, {80, 80, 80}, {96, 96, 96}, {104, 104, 104}, {112, 112, 112}, {152, 152, 152}, {160, 160, 160}, {176, 176, 176},
    {184, 184, 184}, {200, 200, 200}, {216, 216, 216}, {224, 224, 224}, {232, 232, 232}, {240, 240, 240}, {192, 0, 0}, {24, 8, 8},
    {40, 8, 8}, {64, 12, 12}, {80, 16, 16}, {104, 24, 24}, {128, 24, 24}, {152, 28, 28}, {160, 32, 32}, {184, 36, 36},
    {200, 40, 40}, {224, 44, 44}, {240, 48, 48}, {255, 64, 64}, {255, 80, 80}, {255, 96, 96}, {255, 112, 112}, {255, 128, 128},
    {255, 152, 152}, {255, 160, 160}, {255, 176, 176}, {255, 192, 192}, {255, 208, 208}, {255, 224, 224}, {255, 240, 240}, {0, 192, 0},
    {8, 24, 8}, {8, 40, 8}, {12, 64, 12}, {16, 80, 16}, {24, 104, 24}, {24, 128, 24}, {28, 152, 28}, {32, 160, 32},
    {36, 184, 36}, {40, 200, 40}, {44, 224, 44}, {48, 240, 48}, {64, 255, 64}, {80, 255, 80}, {96, 255, 96}, {112, 255, 112},
    {128, 255, 128}, {152, 255, 152}, {160, 255, 160}, {176, 255, 176}, {192, 255, 192}, {208, 255, 208}, {224, 255, 224}, {240, 255, 240},
    {0, 0, 192}, {8, 8, 24}, {8, 8, 40}, {12, 12, 64}, {16, 16, 80}, {24, 24, 104}, {24, 24, 128}, {28, 28, 152},
    {32, 32, 160}, {36, 36, 184}, {40, 40, 200}, {44, 44, 224}, {48, 48, 240}, {64, 64, 255}, {80, 80, 255}, {96, 96, 255},
    {112, 112, 255}, {128, 128, 255}, {152, 152, 255}, {160, 160, 255}, {176, 176, 255}, {192, 192, 255}, {208, 208, 255}, {224, 224, 255},
    {240, 240, 255}, {8, 24, 24}, {224, 255, 255}, {192, 192, 0}, {40, 40, 8}, {64, 64, 12}, {80, 80, 16}, {104, 104, 24},
    {128, 128, 24}, {152, 152, 28}, {160, 160, 32}, {184, 184, 36}, {200, 200, 40}, {224, 224, 44}, {240, 240, 48}, {255, 255, 64},
    {255, 255, 80}, {255, 255, 96}, {255, 255, 112}, {255, 255, 152}, {255, 255, 160}, {255, 255, 176}, {255, 255, 192}, {255, 255, 208},
    {255, 255, 240}, {192, 0, 192}, {24, 8, 24}, {40, 8, 40}, {64, 12, 64}, {80, 16, 80}, {104, 24, 104}, {128, 24, 128},
    {152, 28, 152}, {160, 32, 160}, {184, 36, 184}, {200, 40, 200}, {224, 44, 224}, {240, 48, 240}, {255, 64, 255}, {255, 80, 255},
    {255, 96, 255}, {255, 112, 255}, {255, 128, 255}, {255, 160, 255}, {255, 176, 255}, {255, 192, 255}, {255, 224, 255}, {255, 240, 255},
    {0, 192, 192}, {8, 40, 40}, {12, 64, 64}, {16, 80, 80}, {24, 104, 104}, {24, 128, 128}, {28, 152, 152}, {32, 160, 160},
    {36, 184, 184}, {40, 200, 200}, {44, 224, 224}, {48, 240, 240}, {64, 255, 255}, {80, 255, 255}, {96, 255, 255}, {112, 255, 255},
    {128, 255, 255}, {152, 255, 255}, {160, 255, 255}, {176, 255, 255}, {192, 255, 255}, {240, 255, 255}, {8, 16, 24}, {8, 24, 40},
    {12, 32, 64}, {16, 40, 80}, {24, 56, 104}, {24, 64, 128}, {28, 72, 152}, {32, 80, 160}, {36, 96, 184}, {40, 104, 200},
    {44, 112, 224}, {48, 128, 240}, {255, 152, 255}, {64, 136, 248}, {80, 152, 243}, {96, 152, 244}, {255, 208, 255}, {112, 160, 248},
    {128, 176, 248}, {152, 184, 247}, {160, 190, 248}, {176, 200, 249}, {208, 255, 255}, {192, 216, 255}, {208, 224, 255}, {224, 232, 255},
    {16, 24, 40}, {24, 36, 64}, {32, 48, 80}, {40, 64, 104}, {48, 72, 128}, {56, 84, 152}, {64, 96, 160}, {72, 108, 184},
    {80, 128, 200}, {92, 132, 217}, {104, 152, 224}, {116, 156, 223}, {128, 168, 227}, {152, 184, 232}, {152, 192, 233}, {164, 204, 240},
    {176, 216, 239}, {188, 228, 248}, {200, 240, 248}, {212, 248, 248}, {224, 244, 255}, {240, 248, 255}, {128, 80, 80}, {136, 96, 96},
    {152, 104, 104}, {152, 112, 112}, {160, 128, 128}, {176, 136, 136}, {190, 152, 152}, {200, 152, 152}, {216, 160, 160}, {224, 176, 176},
    {232, 184, 184}, {80, 128, 80}, {96, 136, 96}, {104, 152, 104}, {112, 152, 112}, {128, 160, 128}, {136, 176, 136}, {152, 190, 152},
    {152, 200, 152}, {160, 216, 160}, {255, 255, 128}, {176, 224, 176}, {184, 232, 184}, {240, 128, 0}, {255, 251, 240}, {160, 160, 164},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// Packs the top five bits of each channel into a cell number from 0 to 32767, red lowest. For
// example, (255, 128, 0) gives 31 + 16 * 32 + 0 = 543. Channels must lie in 0 to 255, or the
// number leaves the inverse table.
int CellOf(int r, int g, int b) { return (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10; }

int32_t Stride(int32_t bitCount, int32_t width) {
  return static_cast<int32_t>(orv::gdi::DibRowBytes(width, bitCount));
}

// Right and bottom are exclusive, so they may equal the width and height. Empty rectangles pass,
// but ones with swapped edges do not.
bool Inside(const ORVRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width &&
         r.bottom <= height;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// ---- ORVPalette -------------------------------------------------------------

ORVPalette::ORVPalette() = default;

ORVPalette::ORVPalette(const RGBQUAD* table, int32_t n) {
  // Bad arguments return before valid is set. A count of 0 is accepted and gives a valid palette
  // with no colours.
  if (n < 0 || n > 256 || (n > 0 && !table)) return;
  // The table has 256 zeroed entries whatever the count, so an 8-bit index stays inside it.
  colourTable = new RGBQUAD[256]();
  if (n > 0) std::memcpy(colourTable, table, sizeof(RGBQUAD) * size_t(n));
  count = n;
  valid = 1;
}

ORVPalette::~ORVPalette() {
  FreeForms();
  delete[] inverseTable;
  delete colourReducer;
  if (handle) DeleteObject(handle);
}

void ORVPalette::FreeForms() {
  delete[] colourTable;
  colourTable = nullptr;
  // The LOGPALETTE was allocated as a byte array and has to be deleted as one.
  delete[] reinterpret_cast<uint8_t*>(logPalette);
  logPalette = nullptr;
}

void ORVPalette::SetDefault() {
  FreeForms();
  colourTable = new RGBQUAD[256]();
  for (int i = 0; i < 256; ++i)
    colourTable[i] = RGBQUAD{kDefaultColours[i].b, kDefaultColours[i].g, kDefaultColours[i].r, 0};
  count = 256;
  valid = 1;
}

// Replaces the colours with a count and four-byte entries read from the next folder of the file.
void ORVPalette::Read(ORVFile& file) {
  ORVFolderScope folder(&file);
  folder.OpenNext();
  FreeForms();
  ORVRecordReader reader(file);
  int32_t n = reader.I32Or(0);
  // A negative count reads as none; more than 256 keeps the first 256.
  if (n < 0) n = 0;
  if (n > 256) n = 256;
  count = 0;
  colourTable = new RGBQUAD[256]();
  for (int32_t i = 0; i < n; ++i) {
    uint8_t e[4];
    reader.Bytes(e, 4);
    reader.Require();
    // Stored entries are in RGBQUAD order: blue, green, red, reserved.
    colourTable[i] = RGBQUAD{e[0], e[1], e[2], e[3]};
    // The count rises only after an entry is stored, so if reading breaks off it covers just the
    // entries that arrived.
    count = i + 1;
  }
  valid = 1;
}

// Answers the palette's own table, which the caller must not free. When only the LOGPALETTE
// exists, the table is rebuilt from it with red and blue swapped into RGBQUAD order.
RGBQUAD* ORVPalette::GetColourTable() {
  if (!valid) return nullptr;
  if (!colourTable) {
    colourTable = new RGBQUAD[256]();
    if (logPalette) {
      int n = std::min<int>(logPalette->palNumEntries, 256);
      for (int i = 0; i < n; ++i) {
        const PALETTEENTRY& p = logPalette->palPalEntry[i];
        colourTable[i] = RGBQUAD{p.peBlue, p.peGreen, p.peRed, 0};
      }
    }
  }
  return colourTable;
}

LOGPALETTE* ORVPalette::GetLogPalette() {
  if (!valid) return nullptr;
  if (!logPalette) {
    RGBQUAD* table = GetColourTable();
    int n = std::max<int32_t>(count, 1);
    // The structure ends in a one-entry array, so the entries past the first need extra bytes
    // allocated behind it.
    auto* block = new uint8_t[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(n)]();
    logPalette = reinterpret_cast<LOGPALETTE*>(block);
    // 0x300 is the version number GDI requires in a LOGPALETTE.
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
      logPalette->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  }
  return logPalette;
}

HPALETTE ORVPalette::GetHandle() {
  if (!valid) return nullptr;
  if (!handle) {
    if (LOGPALETTE* log = GetLogPalette()) handle = CreatePalette(log);
  }
  return handle;
}

// Finds the entry with the smallest sum of squared channel differences. With the built-in colours,
// (250, 0, 0) picks (255, 0, 0) at a score of 25. Without any colours the answer is -1.
int32_t ORVPalette::NearestIndex(COLORREF colour) {
  // This bit marks a palette index rather than an RGB value, so the low byte is the answer and no
  // search is made.
  if (colour & 0x1000000) return static_cast<int32_t>(colour & 0xFF);
  RGBQUAD* table = GetColourTable();
  if (!table || count <= 0) return -1;
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int32_t best = -1;
  long bestScore = 0;
  for (int32_t i = 0; i < count; ++i) {
    long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    long score = dr * dr + dg * dg + db * db;
    // Among equal scores the later entry wins.
    if (best < 0 || score <= bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

// Runs the full search once for each of the 32 * 32 * 32 cells, so that later lookups are a single
// array read.
void ORVPalette::BuildInverseTable() {
  inverseTable = new uint8_t[32768];
  for (int k = 0; k < 32768; ++k) {
    // A cell is represented by its lowest colour, the channel bits times 8, unpacked in the order
    // CellOf packs them. The last cell would then stand for (248, 248, 248), which in the built-in
    // colours is nearer to (240, 248, 255), score 113, than to white, score 147. Using true white
    // there keeps white areas white.
    COLORREF c = k == 32767 ? RGB(255, 255, 255) : RGB((k & 31) * 8, ((k >> 5) & 31) * 8, ((k >> 10) & 31) * 8);
    inverseTable[k] = static_cast<uint8_t>(NearestIndex(c));
  }
}

const uint8_t* ORVPalette::GetInverseTable() {
  if (!inverseTable) BuildInverseTable();
  return inverseTable;
}

// Faster but coarser than NearestIndex: colours that agree in the top five bits of each channel
// share one answer.
int32_t ORVPalette::InverseLookup(COLORREF colour) {
  return GetInverseTable()[CellOf(GetRValue(colour), GetGValue(colour), GetBValue(colour))];
}

ORVColourReducer* ORVPalette::GetColourReducer() {
  // The reducer keeps a plain pointer to this palette, which owns it and deletes it in the
  // destructor.
  if (!colourReducer) colourReducer = new ORVColourReducer(this);
  return colourReducer;
}

// ---- ORVColourReducer --------------------------------------------------------

ORVColourReducer::ORVColourReducer(ORVPalette* owner) : palette(owner) {
  if (RGBQUAD* table = palette ? palette->GetColourTable() : nullptr) {
    count = std::clamp<int32_t>(palette->GetCount(), 0, 256);
    for (int32_t i = 0; i < count; ++i) {
      // Colours are kept as blue, green, red triples, the byte order of a 24-bit DIB pixel, so the
      // two can be compared byte by byte.
      colours[i * 3] = table[i].rgbBlue;
      colours[i * 3 + 1] = table[i].rgbGreen;
      colours[i * 3 + 2] = table[i].rgbRed;
    }
  }
}

// Maps a rectangle of 24-bit pixels to palette indices and fills in the target's colour table. It
// answers 0, with nothing written, when the arguments do not fit together, and 1 otherwise.
int32_t ORVColourReducer::Reduce(BITMAPINFO* sourceHeader, BITMAPINFO* targetHeader, const void* sourceBits,
                                 void* targetBits, const ORVRect* sourceRect, const ORVRect* targetRect) {
  if (!sourceHeader || !targetHeader || !sourceBits || !targetBits || !palette) return 0;
  const BITMAPINFOHEADER& sh = sourceHeader->bmiHeader;
  const BITMAPINFOHEADER& th = targetHeader->bmiHeader;
  // Only 24-bit rows into 8-bit indices: any other layout would be walked
  // with the wrong strides.
  if (sh.biBitCount != 24 || th.biBitCount != 8 || sh.biWidth <= 0 || th.biWidth <= 0) return 0;
  int32_t sw = sh.biWidth, tw = th.biWidth;
  // A negative height marks a top-down DIB; only its size matters for the bounds.
  int32_t sAbsH = sh.biHeight < 0 ? -sh.biHeight : sh.biHeight;
  int32_t tAbsH = th.biHeight < 0 ? -th.biHeight : th.biHeight;
  ORVRect s, t;
  // Both rectangles must be given to count. If either is missing, the whole images are used and
  // must be the same size.
  if (sourceRect && targetRect) {
    s = *sourceRect;
    t = *targetRect;
  } else {
    if (sw != tw || sAbsH != tAbsH) return 0;
    s = t = ORVRect(0, 0, sw, sAbsH);
  }
  // Pixels are copied one to one, never scaled.
  if (s.Width() != t.Width() || s.Height() != t.Height()) return 0;
  if (!Inside(s, sw, sAbsH) || !Inside(t, tw, tAbsH)) return 0;

  const uint8_t* inverse = palette->GetInverseTable();
  // A biClrUsed of 0 means the full 256 entries for an 8-bit DIB. Any smaller number limits what
  // is written, so that the target's table is not overrun.
  int n = std::min<int32_t>(count, th.biClrUsed ? int32_t(std::min<DWORD>(th.biClrUsed, 256)) : 256);
  for (int i = 0; i < n; ++i)
    targetHeader->bmiColors[i] = RGBQUAD{colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2], 0};
  // An empty rectangle still gets its colour table, but must leave here because the loop reads a
  // row's first pixel before it tests the width.
  if (s.Width() <= 0 || s.Height() <= 0) return 1;

  int32_t sStride = Stride(24, sw), tStride = Stride(8, tw);
  // When one image is bottom-up and the other top-down, their rows lie in opposite order in
  // memory. For two whole images 10 rows high, source row 9 goes to target row 0.
  bool mirrored = (sh.biHeight < 0) != (th.biHeight < 0);
  const uint8_t* src = static_cast<const uint8_t*>(sourceBits);
  uint8_t* dst = static_cast<uint8_t*>(targetBits);
  for (int32_t i = s.bottom - 1; i >= s.top; --i) {
    int32_t row = (mirrored ? sAbsH - 1 - i : i) - s.top + t.top;
    if (row < 0 || row >= tAbsH) continue;
    const uint8_t* in = src + size_t(i) * sStride + size_t(s.left) * 3;
    uint8_t* out = dst + size_t(row) * tStride + t.left;
    // Each row starts from its own first pixel with no error carried in, so rows do not depend on
    // one another.
    int vb = in[0], vg = in[1], vr = in[2];
    for (int32_t x = 0;;) {
      int index = inverse[CellOf(vr, vg, vb)];
      out[x] = static_cast<uint8_t>(index);
      const uint8_t* p = colours + index * 3;  // zero past the count
      // Half the difference between the wanted and the chosen colour passes to the pixel on the
      // right. If red 100 was wanted and 80 chosen, the error is 50 - 40 = 10, and a following red
      // of 100 is looked up as 110. This keeps the average colour closer than plain rounding
      // would.
      int eb = vb / 2 - p[0] / 2, eg = vg / 2 - p[1] / 2, er = vr / 2 - p[2] / 2;
      // The test comes before the next pixel is read, so the row's last pixel does not lead to a
      // read beyond the rectangle.
      if (++x >= s.Width()) break;
      const uint8_t* next = in + size_t(x) * 3;
      // A pixel plus its error can fall below 0 or rise above 255, and clamping brings it back
      // into the range CellOf needs.
      vb = Clamp(next[0] + eb);
      vg = Clamp(next[1] + eg);
      vr = Clamp(next[2] + er);
    }
  }
  return 1;
}
