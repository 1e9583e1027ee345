// The non-client area, drawn and handled by the layer itself, the same in
// both backends: frames of the system-metric widths, the caption with the
// title, the close box; the default answers to WM_NCCALCSIZE, WM_NCHITTEST
// and WM_NCPAINT; moving by the caption and sizing by a thick frame.
#pragma once

#include "platform/backend/backend.h"
#include "platform/user/user.h"

namespace orv::platform {

struct Window;

// The widths of the frame and caption a style gives (left, top, right,
// bottom): WS_THICKFRAME SM_CXFRAME, else WS_DLGFRAME SM_CXDLGFRAME, else
// WS_BORDER SM_CXBORDER; a full WS_CAPTION adds SM_CYCAPTION at the top.
RECT NonClientInsets(DWORD style, DWORD exStyle);

// Parts of a window in its own window coordinates; empty when it has none.
RECT CaptionRect(const Window& w);
RECT CloseBoxRect(const Window& w);

// Default processing (DefWindowProc).
void DefNcCalcSize(const Window& w, RECT* rect);
LRESULT DefNcHitTest(const Window& w, POINT desktop);
void DefNcPaint(HWND window);
LRESULT DefNcButtonDown(HWND window, WPARAM hit, LPARAM desktopPoint);
LRESULT DefNcButtonUp(HWND window, WPARAM hit, LPARAM desktopPoint);
LRESULT DefNcSysCommand(HWND window, WPARAM command, LPARAM desktopPoint);
BOOL DefNcSetCursor(HWND window, int hit);

// What `window` answers for a desktop point: HTCLIENT within its client
// area, otherwise its WM_NCHITTEST answer. For a backend that hands the
// caption drag and frame sizing to a window manager.
LRESULT HitTestAt(HWND window, POINT desktop);

// A move or size by the frame, or a press of the close box, in progress:
// it takes the mouse input until the button is released. True when the
// event was taken.
bool TrackNonClientInput(const InputEvent& event);

}  // namespace orv::platform
