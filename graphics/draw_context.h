// The drawing context through which the player draws: a main device context
// and an optional 1-bit mask that every drawing call marks white where it
// changes pixels. Coordinates are page coordinates; the context subtracts
// its origin before they reach the device. Pixels can be locked for direct
// access, straight from a pixel surface's memory or through scratch copies.
#pragma once

#include <cstdint>

#include "library/rect.h"
#include "graphics/scratch_image.h"
#include "platform/gdi/gdi.h"

class ORVDrawingSurface;

class ORVDrawContext {
 public:
  ORVDrawContext(HDC mainDC, ORVDrawingSurface* pixelSurface);
  ~ORVDrawContext();
  ORVDrawContext(const ORVDrawContext&) = delete;
  ORVDrawContext& operator=(const ORVDrawContext&) = delete;

  // Set-up and state.
  void SetMaskDC(HDC dc);
  void SetOrigin(int32_t x, int32_t y);
  ORVPoint GetOrigin() const { return ORVPoint(originX, originY); }
  int32_t GetDeviceCaps(int32_t index);
  // Clips to rect intersected with the current clip; (0, 0, -1, -1)
  // removes the clip.
  void SetClipRect(const ORVRect& rect);
  ORVRect GetClipBox();
  void RemoveClip();
  void SelectPalette(HPALETTE palette);
  void ReleasePalette();
  void RealizePalette();

  // Pens, brushes, fonts and text.
  void SelectPen(COLORREF colour);
  void SelectPen(int32_t red, int32_t green, int32_t blue) { SelectPen(RGB(red, green, blue)); }
  void SelectStyledPen(int32_t width, COLORREF colour, int32_t style);
  void SelectBrush(COLORREF colour);
  void SelectBrush(int32_t red, int32_t green, int32_t blue) { SelectBrush(RGB(red, green, blue)); }
  void SelectNullBrush();
  void SelectMaskPen(BOOL white, int32_t width, int32_t style);
  void SelectMaskBrush(BOOL white);
  void ReleasePen();
  void ReleaseBrush();
  void CreateOwnedFont(const LOGFONT& font);
  void SelectFont(HFONT font);
  void ReleaseFont();
  void SetTextColour(COLORREF colour);
  void SetBkMode(int32_t mode);
  void SetTextJustification(int32_t extra, int32_t count);
  void OutputText(int32_t x, int32_t y, const char* text, int32_t length);
  BOOL QueryTextMetrics(TEXTMETRIC* metrics);
  SIZE GetTextExtent(const char* text, int32_t length);
  SIZE GetTextExtentEx(const char* text, int32_t length, int32_t maxWidth, int32_t* fitCount,
                       int32_t* partialWidths);

  // Shapes, on the main DC and repeated on the mask.
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void DrawRectangle(const ORVRect& rect);
  void DrawRoundRect(const ORVRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
  void DrawEllipse(const ORVRect& rect);
  void DrawPolyline(POINT* points, int32_t count);
  void DrawPolyBezier(POINT* points, int32_t count);
  void DrawPolygon(POINT* points, int32_t count);
  void FloodFill(int32_t x, int32_t y, COLORREF boundary);

  // Marks in the mask alone.
  void MaskRectOpaque(const ORVRect& rect);
  void MaskRectTransparent(const ORVRect& rect);
  void MaskPixelOpaque(int32_t x, int32_t y);
  void MaskPixelTransparent(int32_t x, int32_t y);

  // Blits and bitmaps.
  void PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop);
  void StretchDIBits(const ORVRect& target, const ORVRect& source, const BITMAPINFO* header, const void* bits,
                     UINT usage, DWORD rop);
  void StretchMaskedDIBits(const ORVRect& target, const ORVRect& source, const BITMAPINFO* header,
                           const BITMAPINFO* maskHeader, const void* bits, const void* maskBits);
  void CopyTo(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source, const ORVRect& targetRect);
  void CopyMasked(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source,
                  const ORVRect& targetRect);
  void BlendTo(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source, const ORVRect& targetRect,
               int32_t level, int32_t option, int32_t offsetX, int32_t offsetY);
  void DrawShadow(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& clip,
                  const ORVRect& objectRect, int32_t offsetX, int32_t offsetY, COLORREF colour, int32_t level);
  void BlendFillRect(const ORVRect& rect, COLORREF colour, int16_t level);
  void CopyMaskTo(ORVDrawContext* target, const ORVRect& source, const ORVRect& targetRect, DWORD rop);
  // Metafiles into rect, on the main DC and, all drawn white, on the mask.
  void PlayEnhancedMetaFile(HENHMETAFILE metafile, const ORVRect& rect);
  void PlayWindowsMetaFile(HMETAFILE metafile, const ORVRect& rect);
  void SetTransparentColour(COLORREF colour);

  // Pixel access. rect is in page coordinates and may come back replaced by
  // the rectangle actually locked; the pixel at page (x, y) lies at
  // (x - rect.left, y - rect.top) of the locked buffer.
  void LockBits(void** bits, void** maskBits, BITMAPINFO** header, ORVRect& rect);
  void LockMaskBits(void** maskBits, BITMAPINFO** maskHeader, ORVRect& rect);
  void UnlockBits(BOOL writeBack);

  HDC GetMainDC() const { return mainDC; }
  HDC GetMaskDC() const { return maskDC; }
  ORVDrawingSurface* GetPixelSurface() const { return pixelSurface; }
  int32_t IsMetafileFilterOn() const { return metafileFilterOn; }
  COLORREF GetTransparentColour() const { return transparentColour; }

 private:
  int32_t DX(int32_t x) const { return Device32(int64_t(x) - originX); }
  int32_t DY(int32_t y) const { return Device32(int64_t(y) - originY); }
  static int32_t Device32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
  RECT Device(const ORVRect& r) const { return RECT{DX(r.left), DY(r.top), DX(r.right), DY(r.bottom)}; }
  void SelectMainPen(HGDIOBJ pen);
  void SelectMaskPenObject(HGDIOBJ pen);
  void SelectMainBrush(HGDIOBJ brush);
  void SelectMaskBrushObject(HGDIOBJ brush);
  void ReleaseMainPen();
  void ReleaseMaskPen();
  void ReleaseMainBrush();
  void ReleaseMaskBrush();
  void EndScratchLock();
  void LockScratch(void** bits, void** maskBits, BITMAPINFO** header, BITMAPINFO** maskHeader,
                   const ORVRect& rect, bool wantPixels);
  void FillMask(const ORVRect& rect, int stockBrush);
  void ShadowMaskToTarget(ORVDrawContext* target, const ORVRect& objectRect, const ORVRect& shadow);
  // BlendTo's pixels for one band of rows, under locks of just that band.
  void BlendBand(ORVDrawContext* target, ORVDrawContext* extraMask, const ORVRect& source, const ORVRect& targetRect,
                 int32_t level);
  // Metafile enumeration: each record played, some on an edited copy.
  static int CALLBACK EnhancedRecordProc(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                                         LPARAM context);
  static int CALLBACK WindowsRecordProc(HDC dc, HANDLETABLE* table, METARECORD* record, int objects,
                                        LPARAM context);
  void SaveBothDCs();
  void RestoreBothDCs();

  HDC mainDC = nullptr;
  HDC maskDC = nullptr;
  HGDIOBJ oldMainPen = nullptr, oldMaskPen = nullptr, oldMainBrush = nullptr, oldMaskBrush = nullptr;
  HPALETTE oldPalette = nullptr;
  HGDIOBJ pen = nullptr, maskPen = nullptr, brush = nullptr, maskBrush = nullptr;
  HRGN clipRegion = nullptr;
  HPALETTE palette = nullptr;
  HFONT font = nullptr;
  int32_t fontOwned = 0;
  int32_t originX = 0, originY = 0;
  ORVDrawingSurface* pixelSurface = nullptr;
  int32_t metafileFilterOn = 0;
  COLORREF transparentColour = 0;
  int32_t intoMask = 0;
  // The scratch images of a lock of the main pixels and of the mask.
  orv::graphics::ScratchImage scratchMain;
  orv::graphics::ScratchImage scratchMask;
  RECT lockedRect{0, 0, -1, -1};  // device coordinates
  bool surfaceLock = false;       // the current lock is the pixel surface's
  bool mainLocked = false, maskLocked = false;  // scratch images of the current lock
  orv::graphics::DirectImage direct;  // pixels locked in place
  bool directLock = false;
};

// Saves a context's origin and clip, and puts both back when it goes.
class ORVDrawContextState {
 public:
  explicit ORVDrawContextState(ORVDrawContext& context);
  explicit ORVDrawContextState(ORVDrawContext* context) : ORVDrawContextState(*context) {}
  ~ORVDrawContextState();
  ORVDrawContextState(const ORVDrawContextState&) = delete;
  ORVDrawContextState& operator=(const ORVDrawContextState&) = delete;

 private:
  ORVDrawContext& context;
  int32_t savedX, savedY;
  ORVRect savedClip;
};

// A window's device context borrowed for the length of a block; window 0 is
// the screen.
class ORVWindowDC {
 public:
  explicit ORVWindowDC(HWND window);
  ~ORVWindowDC();
  ORVWindowDC(const ORVWindowDC&) = delete;
  ORVWindowDC& operator=(const ORVWindowDC&) = delete;
  operator HDC() const { return dc; }
  HDC Get() const { return dc; }

 private:
  HDC dc;
  HWND window;
};
