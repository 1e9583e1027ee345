// The non-client area in this process: frame and caption widths per style,
// client rectangles and point mapping inside them, hit testing, the frame,
// caption and close box as drawn, and the dialog mnemonics.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_template.h"
#include "platform/user/non_client.h"
#include "platform/user/user.h"
#include "tests/support/test_window.h"

namespace {

using orv::platform::HitTestAt;

struct Seen {
  std::vector<std::pair<int, int>> sizes;
};
Seen& Log() {
  static Seen seen;
  return seen;
}

LRESULT CALLBACK LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SIZE) Log().sizes.emplace_back(LOWORD(l), HIWORD(l));
  return DefWindowProc(h, m, w, l);
}

HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, const char* title = "Frame") {
  return orv::test::MakeTestWindow("NC_TEST", LoggingProc, title, style, x, y, w, h, parent);
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

struct InsetCase {
  const char* name;
  DWORD style;
  int left, top, right, bottom;
};

// Metrics: caption 20, sizing and dialog frames 4, border 1.
const InsetCase kInsets[] = {
    {"popup", WS_POPUP, 0, 0, 0, 0},
    {"border", WS_POPUP | WS_BORDER, 1, 1, 1, 1},
    {"dialog-frame", WS_POPUP | WS_DLGFRAME, 4, 4, 4, 4},
    {"thick-frame", WS_POPUP | WS_THICKFRAME, 4, 4, 4, 4},
    {"thick-over-border", WS_POPUP | WS_BORDER | WS_THICKFRAME, 4, 4, 4, 4},
    {"caption", WS_POPUP | WS_CAPTION, 4, 24, 4, 4},
    {"caption-thick", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 4, 24, 4, 4},
    // Scroll-bar bits take no room: the bars are recorded, not drawn.
    {"chapter-border-1", WS_POPUP | WS_CAPTION | WS_BORDER | WS_HSCROLL | WS_VSCROLL, 4, 24, 4, 4},
};

TEST(NonClient, StylesGiveFramesOfTheMetricWidths) {
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CXFRAME));
  for (const InsetCase& c : kInsets) {
    Log().sizes.clear();
    HWND h = Make(c.style | WS_VISIBLE, 100, 50, 200, 150);
    ASSERT_TRUE(IsWindow(h)) << c.name;
    RECT outer{}, client{};
    GetWindowRect(h, &outer);
    GetClientRect(h, &client);
    EXPECT_EQ(outer.left, 100) << c.name;
    EXPECT_EQ(outer.right - outer.left, 200) << c.name;
    EXPECT_EQ(client.right, 200 - c.left - c.right) << c.name;
    EXPECT_EQ(client.bottom, 150 - c.top - c.bottom) << c.name;
    // WM_SIZE tells the client size, at creation and after a move.
    ASSERT_FALSE(Log().sizes.empty()) << c.name;
    EXPECT_EQ(Log().sizes.back(), std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom)))
        << c.name;
    MoveWindow(h, 10, 10, 300, 250, TRUE);
    EXPECT_EQ(Log().sizes.back(), std::make_pair(300 - c.left - c.right, 250 - c.top - c.bottom)) << c.name;
    // Client (0,0) lies inside the frame on the desktop.
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, 10 + c.left) << c.name;
    EXPECT_EQ(p.y, 10 + c.top) << c.name;
    ScreenToClient(h, &p);
    EXPECT_EQ(p.x, 0) << c.name;
    EXPECT_EQ(p.y, 0) << c.name;
    DestroyWindow(h);
  }
}

// A procedure may answer WM_NCCALCSIZE itself: the layer keeps its answer
// within the window.
LRESULT CALLBACK OwnClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCCALCSIZE) {
    auto* r = reinterpret_cast<RECT*>(l);
    r->left += 10;
    r->top -= 50;  // outside the window: kept at its edge
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(NonClient, AProceduresOwnClientAreaIsKeptWithinTheWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnClientProc;
  wc.lpszClassName = "NC_OWN";
  RegisterClass(&wc);
  HWND h = CreateWindow("NC_OWN", "", WS_POPUP | WS_VISIBLE, 5, 5, 100, 80, nullptr, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 90);
  EXPECT_EQ(client.bottom, 80);
  POINT p{0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 5);
  DestroyWindow(h);
}

TEST(NonClient, PointsMapThroughNestedFrames) {
  HWND top = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200);
  HWND child = Make(WS_CHILD | WS_BORDER | WS_VISIBLE, 20, 30, 100, 50, top);
  ASSERT_TRUE(IsWindow(child));
  RECT r{};
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 100 + 4 + 20);
  EXPECT_EQ(r.top, 100 + 24 + 30);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 100 + 4 + 20 + 1);
  EXPECT_EQ(p.y, 100 + 24 + 30 + 1);
  POINT q{5, 7};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 20 + 1 + 5);
  EXPECT_EQ(q.y, 30 + 1 + 7);
  MapWindowPoints(top, nullptr, &q, 1);
  EXPECT_EQ(q.x, 100 + 4 + 26);
  EXPECT_EQ(q.y, 100 + 24 + 38);
  // A desktop point over the child's client finds the child; one over the
  // top window's caption finds the top window.
  EXPECT_EQ(WindowFromPoint(POINT{126, 156}), child);
  EXPECT_EQ(WindowFromPoint(POINT{150, 110}), top);
  DestroyWindow(top);
}

struct HitCase {
  int x, y;  // in the window
  LRESULT hit;
};

TEST(NonClient, HitTestsNameThePartUnderThePoint) {
  // 200 x 150 at (100, 100): frame 4, caption 20 from y 4 to 24, close box
  // 16 x 16 at the caption's right, 2 in.
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200, 150);
  const HitCase cases[] = {
      {100, 80, HTCLIENT},     {4, 24, HTCLIENT},       {195, 145, HTCLIENT},
      {50, 10, HTCAPTION},     {177, 10, HTCAPTION},    {178, 10, HTCLOSE},
      {193, 21, HTCLOSE},      {194, 10, HTCAPTION},    {100, 1, HTTOP},
      {100, 148, HTBOTTOM},    {1, 80, HTLEFT},         {198, 80, HTRIGHT},
      {1, 1, HTTOPLEFT},       {199, 0, HTTOPRIGHT},    {0, 149, HTBOTTOMLEFT},
      {199, 149, HTBOTTOMRIGHT}, {1, 140, HTBOTTOMLEFT}, {20, 148, HTBOTTOMLEFT}, {30, 148, HTBOTTOM},
      {-1, 80, HTNOWHERE},     {200, 80, HTNOWHERE},
  };
  for (const HitCase& c : cases) {
    POINT at{100 + c.x, 100 + c.y};
    EXPECT_EQ(HitTestAt(h, at), c.hit) << c.x << "," << c.y;
  }
  // Without a sizing frame the frame is only a border; without WS_SYSMENU
  // there is no close box.
  HWND fixed = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
  EXPECT_EQ(HitTestAt(fixed, POINT{101, 180}), HTBORDER);
  EXPECT_EQ(HitTestAt(fixed, POINT{285, 110}), HTCAPTION);
  DestroyWindow(fixed);
  DestroyWindow(h);
}

COLORREF WindowPixel(HWND h, int x, int y) {
  HDC dc = GetWindowDC(h);
  COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  ReleaseDC(h, dc);
  return c;
}

// Pixels of `colour` in a rectangle of the window.
int Count(HWND h, RECT r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += WindowPixel(h, x, y) == colour;
  return n;
}

TEST(NonClient, FrameCaptionTitleAndCloseBoxAreDrawn) {
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 50, 50, 240, 120, nullptr,
                "Chapter Seven");
  SetFocus(h);  // the window holding the focus shows an active caption
  Pump();
  EXPECT_EQ(WindowPixel(h, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(WindowPixel(h, 2, 60), GetSysColor(COLOR_ACTIVEBORDER));
  EXPECT_EQ(WindowPixel(h, 120, 5), GetSysColor(COLOR_ACTIVECAPTION));
  RECT title{8, 4, 150, 24};
  int text = Count(h, title, GetSysColor(COLOR_CAPTIONTEXT));
  EXPECT_GT(text, 20);
  // The close box: a face with the cross in the button-text colour.
  RECT close{218, 6, 234, 22};
  EXPECT_EQ(WindowPixel(h, 219, 7), GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(Count(h, close, GetSysColor(COLOR_BTNTEXT)), 16);
  // A longer title is drawn again.
  SetWindowText(h, "Chapter Seven and more words");
  Pump();
  EXPECT_GT(Count(h, RECT{8, 4, 215, 24}, GetSysColor(COLOR_CAPTIONTEXT)), text);
  // Another window taking the focus turns this caption inactive.
  HWND other = Make(WS_POPUP | WS_VISIBLE, 400, 400, 10, 10);
  SetFocus(other);
  Pump();
  EXPECT_EQ(WindowPixel(h, 120, 5), GetSysColor(COLOR_INACTIVECAPTION));
  ASSERT_NE(GetSysColor(COLOR_CAPTIONTEXT), GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  EXPECT_EQ(Count(h, title, GetSysColor(COLOR_CAPTIONTEXT)), 0);
  EXPECT_GT(Count(h, title, GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 20);
  DestroyWindow(other);
  DestroyWindow(h);
}

TEST(NonClient, TheCloseBoxSendsSysCommandCloseAndTheDefaultCloses) {
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50, 240, 120);
  LPARAM at = MAKELPARAM(50 + 225, 50 + 14);
  ASSERT_EQ(HitTestAt(h, POINT{275, 64}), HTCLOSE);
  // Released elsewhere: nothing happens.
  SendMessage(h, WM_NCLBUTTONDOWN, HTCLOSE, at);
  SendMessage(h, WM_NCLBUTTONUP, HTCAPTION, at);
  EXPECT_TRUE(IsWindow(h));
  SendMessage(h, WM_NCLBUTTONDOWN, HTCLOSE, at);
  SendMessage(h, WM_NCLBUTTONUP, HTCLOSE, at);
  EXPECT_FALSE(IsWindow(h));
}

// ---- dialogs ------------------------------------------------------------

constexpr int kDialog = 900, kDialogWithEdit = 901, kAlpha = 10, kBeta = 11, kEdit = 12, kNext = 13;

std::vector<int>& Commands() {
  static std::vector<int> commands;
  return commands;
}

INT_PTR CALLBACK RecordingDialog(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    Commands().push_back(LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

void RegisterDialogs() {
  using orv::platform::ControlKind;
  DWORD push = WS_TABSTOP | BS_PUSHBUTTON;
  orv::platform::RegisterDialogTemplate(orv::platform::DialogTemplate{
      kDialog, "Mnemonics", 300, 120, DS_MODALFRAME,
      {{ControlKind::Button, kAlpha, "&Alpha", 10, 10, 80, 24, push},
       {ControlKind::Button, kBeta, "B&eta && more", 100, 10, 120, 24, push},
       {ControlKind::Button, 14, "Alpha", 10, 60, 80, 24, push},
       {ControlKind::Static, -1, "&Next one", 10, 90, 80, 20, SS_LEFT},
       {ControlKind::Button, kNext, "Next", 100, 90, 80, 24, push}}});
  orv::platform::RegisterDialogTemplate(orv::platform::DialogTemplate{
      kDialogWithEdit, "With an edit", 300, 80, DS_MODALFRAME,
      {{ControlKind::Edit, kEdit, "", 10, 10, 200, 22, WS_TABSTOP},
       {ControlKind::Button, kAlpha, "&Alpha", 10, 40, 80, 24, push}}});
}

bool Feed(HWND dialog, UINT message, WPARAM wp) {
  MSG m{GetFocus() ? GetFocus() : dialog, message, wp, 0, 0, {0, 0}};
  return IsDialogMessage(dialog, &m) != FALSE;
}

// Dark pixels of a control's client area.
std::set<std::pair<int, int>> Ink(HWND control) {
  std::set<std::pair<int, int>> ink;
  RECT r{};
  GetClientRect(control, &r);
  HDC dc = GetDC(control);
  for (int y = 2; y < r.bottom - 2; ++y)
    for (int x = 2; x < r.right - 2; ++x)
      if ((GetPixel(dc, x, y) & 0xFFFFFF) == GetSysColor(COLOR_BTNTEXT)) ink.insert({x, y});
  ReleaseDC(control, dc);
  return ink;
}

TEST(DialogMnemonics, TheMarkedLetterIsUnderlinedNotAnAmpersand) {
  RegisterDialogs();
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(kDialog), nullptr, RecordingDialog);
  ASSERT_TRUE(IsWindow(dialog));
  ShowWindow(dialog, SW_SHOW);
  Pump();
  // The client is the template's size; the caption and frame lie outside.
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 120);
  // "&Alpha" is "Alpha" plus one underline, in its rows under the A.
  std::set<std::pair<int, int>> marked = Ink(GetDlgItem(dialog, kAlpha)), plain = Ink(GetDlgItem(dialog, 14));
  ASSERT_FALSE(plain.empty());
  std::set<int> extraRows;
  int extraLeft = 1000, plainLeft = 1000;
  for (auto& p : plain) {
    EXPECT_TRUE(marked.count(p)) << p.first << "," << p.second;
    plainLeft = std::min(plainLeft, p.first);
  }
  for (auto& p : marked)
    if (!plain.count(p)) {
      extraRows.insert(p.second);
      extraLeft = std::min(extraLeft, p.first);
    }
  EXPECT_FALSE(extraRows.empty());
  EXPECT_LE(extraRows.size(), 2u);
  EXPECT_LE(extraLeft - plainLeft, 2);
  DestroyWindow(dialog);
}

TEST(DialogMnemonics, AltLetterOrTheLetterAlonePressesTheButton) {
  RegisterDialogs();
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(kDialog), nullptr, RecordingDialog);
  ASSERT_TRUE(IsWindow(dialog));
  Commands().clear();
  EXPECT_TRUE(Feed(dialog, WM_SYSKEYDOWN, 'A'));
  EXPECT_TRUE(Feed(dialog, WM_CHAR, 'e'));  // "B&eta && more": the doubled one is an ampersand
  EXPECT_TRUE(Feed(dialog, WM_CHAR, 'm'));  // no control has "m"
  EXPECT_EQ(Commands(), (std::vector<int>{kAlpha, kBeta}));
  // A static text's mnemonic hands the focus on to the next control.
  Feed(dialog, WM_CHAR, 'N');
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kNext));
  EXPECT_EQ(Commands().size(), 2u);
  DestroyWindow(dialog);

  // With an edit holding the focus, the letter is typed; Alt with it presses.
  HWND edit = CreateDialog(nullptr, MAKEINTRESOURCE(kDialogWithEdit), nullptr, RecordingDialog);
  ASSERT_TRUE(IsWindow(edit));
  SetFocus(GetDlgItem(edit, kEdit));
  Commands().clear();
  Feed(edit, WM_CHAR, 'a');
  char text[16] = "";
  GetDlgItemText(edit, kEdit, text, sizeof(text));
  EXPECT_STREQ(text, "a");
  EXPECT_TRUE(Commands().empty());
  Feed(edit, WM_SYSKEYDOWN, 'A');
  EXPECT_EQ(Commands(), std::vector<int>{kAlpha});
  GetDlgItemText(edit, kEdit, text, sizeof(text));
  EXPECT_STREQ(text, "a");
  DestroyWindow(edit);
}

TEST(DialogFrames, TemplatesGiveTheirFramesAndTheCloseBoxPressesCancel) {
  using orv::platform::ControlKind;
  struct Case {
    int id;
    DWORD style;
    bool cancel;
    int extraWidth, extraHeight;  // the frame and caption around the client
    bool closeBox;
  } cases[] = {
      {910, DS_MODALFRAME, true, 8, 28, true},
      {911, DS_MODALFRAME, false, 8, 28, false},  // nothing for a close box to press
      {912, WS_POPUP | WS_BORDER, true, 2, 2, false},
      {913, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false, 8, 28, true},
  };
  for (const Case& c : cases) {
    orv::platform::DialogTemplate t{c.id, "Frames", 200, 100, c.style, {}};
    t.controls.push_back({ControlKind::Button, IDOK, "OK", 10, 60, 80, 24, WS_TABSTOP | BS_DEFPUSHBUTTON});
    if (c.cancel) t.controls.push_back({ControlKind::Button, IDCANCEL, "Cancel", 100, 60, 80, 24, WS_TABSTOP});
    orv::platform::RegisterDialogTemplate(t);
    HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(c.id), nullptr, RecordingDialog);
    ASSERT_TRUE(IsWindow(dialog)) << c.id;
    RECT outer{}, client{};
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 200) << c.id;
    EXPECT_EQ(client.bottom, 100) << c.id;
    EXPECT_EQ(outer.right - outer.left, 200 + c.extraWidth) << c.id;
    EXPECT_EQ(outer.bottom - outer.top, 100 + c.extraHeight) << c.id;
    EXPECT_EQ((GetWindowLong(dialog, GWL_STYLE) & WS_SYSMENU) != 0, c.closeBox) << c.id;
    Commands().clear();
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Commands(), std::vector<int>{IDCANCEL}) << c.id;
    DestroyWindow(dialog);
  }
}

}  // namespace
