// Arcs, chords and pies, and the polyline forms that continue from the
// current position.
#include "platform/gdi/device_context.h"

BOOL PolyPolyline(HDC, const POINT*, const DWORD*, DWORD) { return FALSE; }
BOOL PolylineTo(HDC, const POINT*, DWORD) { return FALSE; }
BOOL PolyDraw(HDC, const POINT*, const BYTE*, int) { return FALSE; }
BOOL Arc(HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL ArcTo(HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL Chord(HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL Pie(HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL AngleArc(HDC, int, int, DWORD, FLOAT, FLOAT) { return FALSE; }
