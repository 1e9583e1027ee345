/*
 * Shows unpacking progress in a dialog, painting directly on its window. Update takes either a
 * name with -1, which changes the message line, or a percentage, which redraws the bar. The first
 * update also paints the icon and sets the title.
 */
#include "install/progress_dialog.h"

#include <cstdio>

#include "platform/gdi/gdi.h"
#include "platform/kernel/mul_div.h"
#include "platform/user/user.h"

namespace orv::install {

ORVProgressDialog::~ORVProgressDialog() {
  // The window may already have been destroyed, so the handle is tested first.
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

bool ORVProgressDialog::OnInitDialog() {
  Centre();
  // The bar's place only marks where the bar goes.
  ShowWindow(GetDlgItem(hwnd, kBarPlace), SW_HIDE);
  return false;  // nothing is drawn before the first update
}

void ORVProgressDialog::Update(const char* name, int value) {
  if (!hwnd) return;
  if (!drawn) {
    DrawEmblem();
    SetDlgItemText(hwnd, kTitleText, title.c_str());
    drawn = true;
  }
  if (value == -1) {
    std::string line = std::string("Unpacking ") + (name ? name : "");
    SetDlgItemText(hwnd, kMessageText, line.c_str());
    return;
  }
  // Limits the value to 0 to 100; -1 has returned above, so it never shows as an empty bar.
  percent = value < 0 ? 0 : value > 100 ? 100 : value;
  DrawBar();
}

void ORVProgressDialog::DrawEmblem() {
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  DrawIcon(dc, 20, 20, LoadIcon(instance, MAKEINTRESOURCE(kSetupIconId)));
  ReleaseDC(hwnd, dc);
}

void ORVProgressDialog::DrawBar() {
  HWND place = GetDlgItem(hwnd, kBarPlace);
  RECT area;
  if (!place || !GetWindowRect(place, &area)) return;
  // The placeholder's position is in screen coordinates, but the window's device context draws in
  // client coordinates.
  POINT corner{area.left, area.top};
  ScreenToClient(hwnd, &corner);
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 2 || h <= 2) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  // The bar is composed in memory and copied in one step, which avoids flicker.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldBitmap = SelectObject(mem, bitmap);

  RECT box{0, 0, w, h};
  FillRect(mem, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(mem, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  int filled = MulDiv(w, percent, 100);
  // Stays inside the frame: at width 200, 45% fills to 90, and 100% is cut from 200 to 199. At 0%
  // the right edge lies left of 1 and nothing is filled.
  RECT done{1, 1, filled > w - 1 ? w - 1 : filled, h - 1};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 0x80));
  if (done.right > done.left) FillRect(mem, &done, blue);
  DeleteObject(blue);

  char text[8];
  snprintf(text, sizeof text, "%d%%", percent);
  SetBkMode(mem, TRANSPARENT);
  RECT all{0, 0, w, h};
  // The same centred text is drawn twice through two clip regions, white over the filled part and
  // black over the rest, so a digit crossing the edge changes colour there.
  HRGN left = CreateRectRgn(0, 0, filled, h);
  SelectClipRgn(mem, left);
  SetTextColor(mem, RGB(255, 255, 255));
  DrawText(mem, text, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  HRGN right = CreateRectRgn(filled, 0, w, h);
  SelectClipRgn(mem, right);
  SetTextColor(mem, RGB(0, 0, 0));
  DrawText(mem, text, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectClipRgn(mem, nullptr);
  DeleteObject(left);
  DeleteObject(right);

  BitBlt(dc, corner.x, corner.y, w, h, mem, 0, 0, SRCCOPY);
  // A bitmap must be deselected from its device context before it can be deleted.
  SelectObject(mem, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(hwnd, dc);
}

}  // namespace orv::install
