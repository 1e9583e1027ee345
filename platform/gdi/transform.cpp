// Map modes, window and viewport extents, and world transforms.
#include "platform/gdi/device_context.h"

using namespace orv::gdi;

BOOL OffsetWindowOrgEx(HDC, int, int, LPPOINT) { return FALSE; }
BOOL SetViewportExtEx(HDC, int, int, LPSIZE) { return FALSE; }
BOOL GetViewportExtEx(HDC, LPSIZE) { return FALSE; }
BOOL SetWindowExtEx(HDC, int, int, LPSIZE) { return FALSE; }
BOOL GetWindowExtEx(HDC, LPSIZE) { return FALSE; }
BOOL ScaleViewportExtEx(HDC, int, int, int, int, LPSIZE) { return FALSE; }
BOOL ScaleWindowExtEx(HDC, int, int, int, int, LPSIZE) { return FALSE; }
int SetGraphicsMode(HDC, int) { return 0; }
int GetGraphicsMode(HDC) { return 0; }
BOOL SetWorldTransform(HDC, const XFORM*) { return FALSE; }
BOOL GetWorldTransform(HDC, LPXFORM) { return FALSE; }
BOOL ModifyWorldTransform(HDC, const XFORM*, DWORD) { return FALSE; }
BOOL CombineTransform(LPXFORM, const XFORM*, const XFORM*) { return FALSE; }
int SetArcDirection(HDC, int) { return 0; }
int GetArcDirection(HDC) { return 0; }
BOOL SetMiterLimit(HDC, FLOAT, FLOAT*) { return FALSE; }
BOOL GetMiterLimit(HDC, FLOAT*) { return FALSE; }
