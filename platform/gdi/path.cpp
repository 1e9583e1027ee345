// Paths: figures recorded by the drawing calls between BeginPath and
// EndPath, then stroked, filled or made into a clip region.
#include "platform/gdi/device_context.h"

BOOL BeginPath(HDC) { return FALSE; }
BOOL EndPath(HDC) { return FALSE; }
BOOL AbortPath(HDC) { return FALSE; }
BOOL CloseFigure(HDC) { return FALSE; }
BOOL StrokePath(HDC) { return FALSE; }
BOOL FillPath(HDC) { return FALSE; }
BOOL StrokeAndFillPath(HDC) { return FALSE; }
BOOL SelectClipPath(HDC, int) { return FALSE; }
BOOL FlattenPath(HDC) { return FALSE; }
BOOL WidenPath(HDC) { return FALSE; }
HRGN PathToRegion(HDC) { return nullptr; }
