// The run view and the player view in this process: fitting pages into
// client areas, painting margins and pages, scrolling, the close box, window
// styles and child windows.
#include "tests/graphics/views/views_fixture.h"

#include "platform/gdi/gdi.h"

namespace views_test {
namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }

// Every page may grow to the space it is given.
class StretchingLayout : public ORVContainerLayout {
 public:
  BOOL IsWidthStretchable() override { return TRUE; }
  BOOL IsHeightStretchable() override { return TRUE; }
};

struct LayoutCase {
  const char* name;
  int32_t pageWidth, pageHeight;
  bool stretchable;
  int32_t maxWidth, maxHeight;  // the chapter's size limit
  uint8_t keepAspect;
  int32_t clientWidth, clientHeight;
  // Expected: the laid-out page and the offsets.
  int32_t width, height, x, y;
};

const LayoutCase kLayouts[] = {
    {"smaller-centred", 640, 480, false, 0, 0, 0, 800, 600, 640, 480, 80, 60},
    {"odd-margins-truncate", 641, 481, false, 0, 0, 0, 800, 600, 641, 481, 79, 59},
    {"larger-scrolls", 1000, 700, false, 0, 0, 0, 800, 600, 1000, 700, 0, 0},
    {"stretched-to-limit", 640, 480, true, 700, 550, 0, 800, 600, 700, 550, 50, 25},
    {"limit-below-own-size", 640, 480, true, 500, 400, 0, 800, 600, 640, 480, 80, 60},
    {"no-limit-fills", 640, 480, true, 0, 0, 0, 800, 600, 800, 600, 0, 0},
    {"keep-aspect", 640, 480, true, 0, 0, 1, 800, 700, 800, 600, 0, 50},
    {"keep-aspect-without-width", 0, 0, true, 0, 0, 1, 800, 600, 0, 0, 400, 300},
};

// A chapter with a window of its own (7) holding page 70 as the case says.
w::Container LayoutPublication(const LayoutCase& c) {
  w::Container container(kFileVersion);
  w::Folder& pub = w::AddPublication(container, w::PublicationRecord{});
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = 0;
  own.windowStyle = 0;
  own.maxWidth = c.maxWidth;
  own.maxHeight = c.maxHeight;
  own.keepAspect = c.keepAspect;
  w::Folder& seven = w::AddChapter(pub, 7, own);
  w::AddPage(seven, 70, Page(c.pageWidth, c.pageHeight, 0x00FF00));
  w::AddPage(seven, 71, Page(c.pageWidth, c.pageHeight, 0xFF0000));
  return container;
}

class RunViewTest : public ViewsTest {
 protected:
  void TearDown() override {
    ORVContainerLayout::SetFactory(nullptr);
    ViewsTest::TearDown();
  }
  // Opens the case's publication, shows page 70 and sizes its window.
  ORVRunView* Show(const LayoutCase& c) {
    ORVContainerLayout::Factory stretching = [](ORVRecursiveObjectContainer*,
                                                const ORVContainerLayout*) -> ORVContainerLayout* {
      return new StretchingLayout;
    };
    ORVContainerLayout::SetFactory(c.stretchable ? stretching : nullptr);
    if (!App().Open(LayoutPublication(c), c.name)) return nullptr;
    path = App().path;
    if (!App().Go(P(70))) return nullptr;
    ORVRunView* view = App().View(7);
    if (!view) return nullptr;
    // The window is sized so that its client area, inside the frame, is
    // the case's.
    HWND h = view->GetWindow();
    RECT outer{}, client{};
    GetWindowRect(h, &outer);
    GetClientRect(h, &client);
    MoveWindow(h, 0, 0, c.clientWidth + (outer.right - outer.left) - client.right,
               c.clientHeight + (outer.bottom - outer.top) - client.bottom, TRUE);
    return view;
  }
  COLORREF PixelAt(ORVRunView* view, int x, int y) {
    HDC dc = GetDC(view->GetWindow());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view->GetWindow(), dc);
    return c & 0xFFFFFF;
  }
};

TEST_F(RunViewTest, PagesAreFittedIntoTheClientArea) {
  for (const LayoutCase& c : kLayouts) {
    app.reset();
    ORVRunView* view = Show(c);
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_EQ(view->GetClientRectangle(), ORVRect(0, 0, c.clientWidth, c.clientHeight)) << c.name;
    EXPECT_EQ(view->GetPageRect(), ORVRect(0, 0, c.width, c.height)) << c.name;
    EXPECT_EQ(view->GetXOffset(), c.x) << c.name;
    EXPECT_EQ(view->GetYOffset(), c.y) << c.name;
    // The drawing surface is the part of the page the window shows.
    EXPECT_EQ(view->GetBounds(), ORVRect(-c.x, -c.y, c.clientWidth - c.x, c.clientHeight - c.y)) << c.name;
  }
}

TEST_F(RunViewTest, MarginsTakeThePagesWindowColourAndThePageComesFromTheBuffer) {
  ORVRunView* view = Show(kLayouts[0]);
  ASSERT_NE(view, nullptr);
  App().RunFor(50);
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {{0, 0, 0x00FF00}, {79, 300, 0x00FF00}, {720, 300, 0x00FF00}, {400, 59, 0x00FF00},
                {400, 540, 0x00FF00}, {799, 599, 0x00FF00}, {80, 60, 0xFFFFFF}, {400, 300, 0xFFFFFF},
                {719, 539, 0xFFFFFF}};
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(view, p.x, p.y), p.colour) << p.x << "," << p.y;
  // The next page's colour fills the margins once it is shown.
  ASSERT_TRUE(App().Go(P(71), ORVObjectCode(0, 3, 7)));
  App().RunFor(50);
  EXPECT_EQ(PixelAt(view, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelAt(view, 400, 300), 0xFFFFFFu);
  EXPECT_EQ(view->GetBackgroundColour(), 0xFF0000u);
}

TEST_F(RunViewTest, ScrollBarsAndTheWheelMoveALargerPage) {
  ORVRunView* view = Show(kLayouts[2]);  // 1000 x 700 in 800 x 600
  ASSERT_NE(view, nullptr);
  HWND window = view->GetWindow();
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 700);
  EXPECT_EQ(info.nPage, 601u);
  SendMessage(window, WM_VSCROLL, SB_BOTTOM, 0);
  int32_t bottom = view->GetYOffset();
  EXPECT_EQ(bottom, -99);
  SendMessage(window, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(view->GetYOffset(), 0);
  SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(view->GetYOffset(), bottom);  // page-down stops where SB_BOTTOM does
  SendMessage(window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view->GetYOffset(), bottom + 1);
  // One notch up is 20 pixels toward the top.
  SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(view->GetYOffset(), bottom + 21);
  SendMessage(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 150), 0);
  EXPECT_EQ(view->GetXOffset(), -150);
  EXPECT_EQ(view->GetBounds().left, 150);
  EXPECT_EQ(view->GetBounds().top, -(bottom + 21));
}

TEST_F(RunViewTest, TheThumbPositionIsUnsigned) {
  ORVRunView* view = Show(kLayouts[2]);
  ASSERT_NE(view, nullptr);
  // 40000 has the top bit of its 16-bit word set; taken signed it would be
  // -25536 and scroll the page the wrong way.
  SendMessage(view->GetWindow(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0);
  EXPECT_EQ(view->GetXOffset(), -40000);
  EXPECT_EQ(view->GetBounds().left, 40000);
}

// The strip a scroll of the view's surface uncovers, in page coordinates,
// and what it leaves to be painted again.
TEST_F(RunViewTest, SurfaceScrollsUncoverTheStripTheyLeave) {
  ORVRunView* view = Show(kLayouts[0]);
  ASSERT_NE(view, nullptr);
  App().RunFor(50);
  HWND window = view->GetWindow();
  const ORVRect area(100, 100, 200, 150);
  struct Case {
    int32_t dx, dy;
    ORVRect exposed;
  } cases[] = {
      {-10, 0, ORVRect(190, 100, 200, 150)},
      {10, 0, ORVRect(100, 100, 110, 150)},
      {0, -5, ORVRect(100, 145, 200, 150)},
      {0, 5, ORVRect(100, 100, 200, 105)},
      {0, 0, ORVRect(100, 100, 100, 100)},
  };
  for (const Case& c : cases) {
    ValidateRect(window, nullptr);
    ORVRect exposed;
    view->Scroll(area, c.dx, c.dy, exposed);
    EXPECT_EQ(exposed, c.exposed) << c.dx << "," << c.dy;
    RECT update{};
    BOOL invalid = GetUpdateRect(window, &update, FALSE);
    // A scroll by nothing leaves nothing to paint.
    EXPECT_EQ(invalid != FALSE, c.dx != 0 || c.dy != 0) << c.dx << "," << c.dy;
  }
}

TEST_F(RunViewTest, TheWheelDoesNothingWhenThePageFits) {
  ORVRunView* view = Show(kLayouts[0]);
  ASSERT_NE(view, nullptr);
  SendMessage(view->GetWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(view->GetYOffset(), 60);
  EXPECT_EQ(view->GetXOffset(), 80);
}

TEST_F(RunViewTest, TheCloseBoxOfAChapterWindowClosesIt) {
  ORVRunView* view = Show(kLayouts[0]);
  ASSERT_NE(view, nullptr);
  HWND window = view->GetWindow();
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_FALSE(IsWindow(window));
  // The view stays and fails quietly on its dead window.
  EXPECT_EQ(App().View(7), view);
  EXPECT_TRUE(App().Go(P(71), ORVObjectCode(0, 3, 7)));
}

TEST_F(RunViewTest, CloseViewAimedAtTheViewPostsItsWindowAClose) {
  ORVRunView* view = Show(kLayouts[0]);
  ASSERT_NE(view, nullptr);
  ORVObjectAction close;
  close.target = ORVObjectCode(0, 3, 7);
  close.actionCode = orv::action::kCloseView;
  EXPECT_TRUE(App().ExecuteAction(&close));
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, view->GetWindow(), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  close.actionCode = orv::action::kGoToPage;
  EXPECT_FALSE(App().ExecuteAction(&close));
}

TEST(PlayerViewStyle, CaptionlessStylesBecomePopupsAndAllClipChildren) {
  struct Case {
    uint32_t in, out;
  } cases[] = {
      {0, WS_POPUP | WS_CLIPCHILDREN},
      {WS_CAPTION | WS_SYSMENU, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN},
      {WS_BORDER, WS_BORDER | WS_POPUP | WS_CLIPCHILDREN},
      {WS_DLGFRAME | WS_THICKFRAME, WS_DLGFRAME | WS_THICKFRAME | WS_POPUP | WS_CLIPCHILDREN},
  };
  for (const Case& c : cases) EXPECT_EQ(ORVViewWindowStyle(c.in), c.out) << std::hex << c.in;
}

// What reached the view's window from its child.
std::vector<MSG>& Arrived() {
  static std::vector<MSG> arrived;
  return arrived;
}
WNDPROC gViewProc = nullptr;
LRESULT CALLBACK Spy(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK) Arrived().push_back(MSG{h, m, wp, lp, 0, {0, 0}});
  return CallWindowProc(gViewProc, h, m, wp, lp);
}

class CountingCallback : public ORVRunView::ChildWindowCallback {
 public:
  int32_t HandleChildMessage(UINT message, WPARAM, LPARAM) override {
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) ++seen;
    return message == WM_RBUTTONUP ? 1 : 0;
  }
  int seen = 0;
};

TEST_F(RunViewTest, ChildWindowsPassSingleClicksAndMovesToTheView) {
  ORVRunView* view = Show(kLayouts[2]);
  ASSERT_NE(view, nullptr);
  CountingCallback callback;
  HWND child = nullptr;
  ASSERT_TRUE(view->CreateChildWindow(ORVRect(100, 50, 200, 150), &child, &callback));
  ASSERT_TRUE(IsWindow(child));
  EXPECT_FALSE(IsWindowVisible(child));  // its owner shows it
  ShowWindow(child, SW_SHOW);
  gViewProc = reinterpret_cast<WNDPROC>(
      SetWindowLong(view->GetWindow(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  Arrived().clear();
  SendMessage(child, WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
  SendMessage(child, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 7));
  SendMessage(child, WM_RBUTTONUP, 0, MAKELPARAM(5, 7));  // the callback takes it
  ASSERT_EQ(Arrived().size(), 1u);
  EXPECT_EQ(Arrived()[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(LOWORD(Arrived()[0].lParam), 105);
  EXPECT_EQ(HIWORD(Arrived()[0].lParam), 57);
  EXPECT_EQ(callback.seen, 3);
  // The child keeps its place on the page when the page scrolls.
  SendMessage(view->GetWindow(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), 0);
  RECT r{};
  GetWindowRect(child, &r);
  POINT p{r.left, r.top};
  ScreenToClient(view->GetWindow(), &p);
  EXPECT_EQ(p.x, 70);
  EXPECT_EQ(p.y, 50);
  // Unknown handles change nothing; the child's own does.
  view->DestroyChildWindow(view->GetWindow());
  EXPECT_EQ(view->GetChildWindows().size(), 1u);
  view->DestroyChildWindow(child);
  EXPECT_TRUE(view->GetChildWindows().empty());
  EXPECT_FALSE(IsWindow(child));
}

}  // namespace
}  // namespace views_test

namespace views_test {
namespace {

// The main view's cursor: system cursors by "%" and a hexadecimal number,
// files through the file manager, the publication's busy cursor while busy.
TEST_F(ViewsTest, CursorsComeFromTheirIdentifiers) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.busyCursor.fileName = "%7F02";
  w::AddPage(w::AddChapter(w::AddPublication(c, pub), 1), 1, Page());
  ASSERT_TRUE(App().Open(c, "cursors"));
  path = App().path;
  ASSERT_TRUE(App().Go(ORVObjectCode(0, 4, 1)));
  ORVRunView* view = App().View(1);
  ASSERT_NE(view, nullptr);

  ORVExternalResourceIdentifier id;
  id.fileName = "%7F00";
  view->RequestCursor(&id);
  view->Refresh();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_STREQ(view->GetAppliedCursor().fileName.CStrOrEmpty(), "%7F00");
  // A file that cannot be found leaves the cursor, but counts as applied.
  id.fileName = "no-such-cursor.cur";
  id.locationKind = ORVExternalResourceIdentifier::kPublicationFolder;
  view->RequestCursor(&id);
  view->Refresh();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_STREQ(view->GetAppliedCursor().fileName.CStrOrEmpty(), "no-such-cursor.cur");
  // While busy, the publication's busy cursor.
  App().SetBusy(1);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  App().SetBusy(0);
  // A "%" name naming no cursor leaves the cursor alone.
  id.fileName = "%ZZ";
  view->RequestCursor(&id);
  view->Refresh();
  EXPECT_NE(GetCursor(), nullptr);
  // Nameless requests are ignored while the arrow is current.
  ORVExternalResourceIdentifier none;
  view->RequestCursor(nullptr);
  view->RequestCursor(&none);
}

}  // namespace
}  // namespace views_test

namespace views_test {
namespace {

// Chapters with windows of their own, framed and captioned as their records
// say: the client area is the record's window client size.
struct ChapterWindowCase {
  const char* name;
  uint8_t caption;
  uint32_t border;
  uint32_t style;
};

const ChapterWindowCase kChapterWindows[] = {
    {"caption-sizing-frame", 1, 0, 0xCB0000},
    {"caption-thin-border", 1, 1, 0xCB0000},
    {"sizing-frame-only", 0, 0, 0},
    {"thin-border-only", 0, 1, 0},
};

w::Container ChapterWindowPublication(const ChapterWindowCase& c) {
  w::Container container(kFileVersion);
  w::Folder& pub = w::AddPublication(container, w::PublicationRecord{});
  w::ChapterProperties own;
  own.ownWindow = 1;
  own.caption = c.caption;
  own.border = c.border;
  own.title = "Chapter Seven";
  own.windowStyle = c.style;
  own.windowWidth = 400;
  own.windowHeight = 300;
  // The page's own size: it is centred, not laid out to the window.
  own.maxWidth = 320;
  own.maxHeight = 240;
  own.positionX = own.positionY = 50;
  w::AddPage(w::AddChapter(pub, 7, own), 70, Page(320, 240, 0x00FF00));
  return container;
}

TEST_F(ViewsTest, AChapterWindowHasTheClientSizeOfItsRecordInsideItsFrame) {
  for (const ChapterWindowCase& c : kChapterWindows) {
    app.reset();
    ASSERT_TRUE(App().Open(ChapterWindowPublication(c), c.name)) << c.name;
    path = App().path;
    ASSERT_TRUE(App().Go(P(70))) << c.name;
    ORVRunView* view = App().View(7);
    ASSERT_NE(view, nullptr) << c.name;
    HWND h = view->GetWindow();
    RECT client{}, outer{};
    GetClientRect(h, &client);
    GetWindowRect(h, &outer);
    EXPECT_EQ(client.right, 400) << c.name;
    EXPECT_EQ(client.bottom, 300) << c.name;
    EXPECT_EQ(view->GetClientRectangle(), ORVRect(0, 0, 400, 300)) << c.name;
    // The 320 x 240 page is centred in that client area.
    EXPECT_EQ(view->GetXOffset(), 40) << c.name;
    EXPECT_EQ(view->GetYOffset(), 30) << c.name;
    // The frame lies around it: the window is larger by the frame's widths.
    int frame = c.border == 1 && !c.caption ? 1 : 4;
    EXPECT_EQ(outer.right - outer.left, 400 + 2 * frame) << c.name;
    EXPECT_EQ(outer.bottom - outer.top, 300 + 2 * frame + (c.caption ? 20 : 0)) << c.name;
    char title[64] = "";
    GetWindowText(h, title, sizeof(title));
    EXPECT_STREQ(title, c.caption ? "Chapter Seven" : "ORV") << c.name;
  }
}

TEST_F(ViewsTest, AChildWindowsPointsReachACaptionedViewInItsClientCoordinates) {
  ASSERT_TRUE(App().Open(ChapterWindowPublication(kChapterWindows[0]), "child-map"));
  path = App().path;
  ASSERT_TRUE(App().Go(P(70)));
  ORVRunView* view = App().View(7);
  ASSERT_NE(view, nullptr);
  HWND child = nullptr;
  ASSERT_TRUE(view->CreateChildWindow(ORVRect(100, 50, 200, 150), &child, nullptr));
  gViewProc = reinterpret_cast<WNDPROC>(
      SetWindowLong(view->GetWindow(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  Arrived().clear();
  SendMessage(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
  ASSERT_EQ(Arrived().size(), 1u);
  // The point under the pointer in the view's client area, not the
  // difference of the window rectangles (which would add the frame and
  // caption: 109, 81).
  EXPECT_EQ(LOWORD(Arrived()[0].lParam), 105);
  EXPECT_EQ(HIWORD(Arrived()[0].lParam), 57);
  EXPECT_EQ(Arrived()[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  view->DestroyChildWindow(child);
}

}  // namespace
}  // namespace views_test
