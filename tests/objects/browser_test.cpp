// Browser objects in this process: the record, the connection to the
// tests' container (loaded by full path, as the player loads it), the
// browser window's size, the address rules, the poll chains, and what
// happens without a container or outside the interactive view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "objects/browser.h"
#include "orvfile/file_manager.h"
#include "platform/shell/library.h"
#include "platform/user/user.h"
#include "runtime/variable.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/browser_records.h"

namespace {

namespace fs = std::filesystem;
namespace w = orv::writer;
using Properties = ORVBrowser::ORVBrowserProperties;

// ---- the record

std::unique_ptr<Properties> ReadBack(const w::BrowserObjectRecord& r) {
  // The record is written by hand into a container and read back through the object code. The 5
  // given to AddBrowserObject and the 5 in ORVObjectCode(1, 17, 5) must agree, or the reader looks
  // for an object that was not written. The answer is null when the reader rejects the record.
  graphical_test::RegisterClasses();
  w::Container c(0x4000001);
  w::AddBrowserObject(c.Slot(0), 5, r);
  return graphical_test::ReadObjectRecord<Properties>(c, ORVObjectCode(1, 17, 5));
}

// Cuts one record at several points and checks which fields still arrive. A cut between fields
// leaves the later ones at their defaults, while a cut inside the address makes the whole read
// fail.
TEST(BrowserRecord, FieldsAndWhatAShortRecordLeaves) {
  // Each value here differs from the default that the "no fields" case expects (1, "", 0, 1, 1,
  // 0), so a field that was not read cannot pass for one that was.
  w::BrowserObjectRecord full;
  full.navigateOnShow = 0;
  full.startAddress = "docs\\start.htm";
  full.askFirst = 1;
  full.border = 0;
  full.statusLine = 0;
  full.addressKind = 2;
  struct Case {
    const char* name;
    // Number of bytes of the record to keep. SIZE_MAX keeps them all and 0 keeps none.
    size_t keep;
    // False when the read must answer null. The columns after it are then not compared.
    bool read;
    uint8_t navigate, askFirst, border, statusLine;
    const char* address;
    int32_t kind;
  };
  // The cases also fix the field order: navigate, address, ask first, border, status line, kind.
  // Cut after the border, for example, askFirst is 1 and border 0 as written, but statusLine is
  // back at its default 1 and the kind at 0.
  const Case cases[] = {
      {"whole", SIZE_MAX, true, 0, 1, 0, 0, "docs\\start.htm", 2},
      {"no fields", 0, true, 1, 0, 1, 1, "", 0},
      // A record that ends before the address's length has no address.
      {"navigate only", w::BrowserFieldEnd(full, w::BrowserField::kNavigateOnShow), true, 0, 0, 1, 1, "", 0},
      {"address cut short", w::BrowserFieldEnd(full, w::BrowserField::kStartAddress) - 1, false, 0, 0, 0, 0, "", 0},
      {"to the address", w::BrowserFieldEnd(full, w::BrowserField::kStartAddress), true, 0, 0, 1, 1,
       "docs\\start.htm", 0},
      {"to the border", w::BrowserFieldEnd(full, w::BrowserField::kBorder), true, 0, 1, 0, 1, "docs\\start.htm", 0},
  };
  for (const Case& c : cases) {
    w::BrowserObjectRecord r = full;
    r.keep = c.keep;
    auto p = ReadBack(r);
    ASSERT_EQ(p != nullptr, c.read) << c.name;
    if (!p) continue;
    EXPECT_EQ(p->navigateOnShow, c.navigate) << c.name;
    EXPECT_STREQ(p->startAddress.CStrOrEmpty(), c.address) << c.name;
    EXPECT_EQ(p->askFirst, c.askFirst) << c.name;
    EXPECT_EQ(p->border, c.border) << c.name;
    EXPECT_EQ(p->statusLine, c.statusLine) << c.name;
    EXPECT_EQ(p->addressKind, c.kind) << c.name;
  }
}

TEST(BrowserRecord, ACopyHasTheRecordButNoWindow) {
  // The object is on no page here, so the test covers only what Clone carries over. The unique_ptr
  // below takes ownership of the copy.
  ORVPlayerBrowser browser(ORVObjectCode(1, 17, 0).GetClassId(), 3);
  auto* p = browser.GetBrowserProperties();
  p->startAddress = "http://example.org/";
  p->statusLine = 0;
  p->addressKind = 1;
  std::unique_ptr<ORVObject> copy(browser.Clone());
  auto* b = dynamic_cast<ORVPlayerBrowser*>(copy.get());
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->GetBrowserProperties()->startAddress.CStr(), "http://example.org/");
  EXPECT_EQ(b->GetBrowserProperties()->statusLine, 0);
  EXPECT_EQ(b->GetBrowserProperties()->addressKind, 1);
  EXPECT_EQ(b->GetChildWindow(), nullptr);
  EXPECT_FALSE(b->IsConnected());
}

// ---- on a page

// Child windows of a real window, whose messages reach the object's callback.
class WindowedRunView : public graphical_test::TestRunView {
 public:
  WindowedRunView() : TestRunView(ORVRect(0, 0, 640, 480)) {
    Register("BrowserTestParent", DefWindowProc);
    Register("BrowserTestChild", ChildProc);
    // The parent has to be visible itself: IsWindowVisible answers for a child only when its
    // ancestors are visible too, and the hide and show test depends on that.
    window = CreateWindowEx(0, "BrowserTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
  }
  ~WindowedRunView() override {
    // Destroying the parent also destroys children that are still in it. Those do not pass through
    // DestroyChildWindow and are not counted in destroyed.
    if (window) DestroyWindow(window);
    window = nullptr;
  }
  BOOL CreateChildWindow(const ORVRect& r, HWND* out, ChildWindowCallback* callback) override {
    // The child is made without WS_VISIBLE, so it appears only when the object shows it. The
    // rectangle holds edges while the call wants a size: 100, 100, 400, 300 becomes 300 by 200 at
    // (100, 100).
    HWND child = CreateWindowEx(0, "BrowserTestChild", "", WS_CHILD, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, window, nullptr, nullptr, nullptr);
    if (!child) return FALSE;
    // The callback can be stored only once the window exists, so messages sent during creation
    // find none and go to DefWindowProc. It is a bare pointer and must stay valid as long as
    // messages can reach the child.
    SetWindowLong(child, GWL_USERDATA, reinterpret_cast<LONG_PTR>(callback));
    *out = child;
    ++made;
    return TRUE;
  }
  void DestroyChildWindow(HWND child) override {
    if (DestroyWindow(child)) ++destroyed;
  }
  // Successful calls only: a creation or destruction that fails leaves its counter as it was.
  int made = 0, destroyed = 0;

 private:
  static void Register(const char* name, WNDPROC proc) {
    WNDCLASS wc{};
    // Window classes outlast the view, and a new view is made for each test, so a second view in
    // the same process finds them registered already.
    if (GetClassInfo(nullptr, name, &wc)) return;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  static LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* callback = reinterpret_cast<ChildWindowCallback*>(GetWindowLong(window, GWL_USERDATA));
    // A message the object handles ends here with 0. The rest get the default treatment.
    if (callback && callback->HandleChildMessage(message, wParam, lParam)) return 0;
    return DefWindowProc(window, message, wParam, lParam);
  }
};

class BrowserApp : public graphical_test::GraphicalApp {
 public:
  BrowserApp() {
    // These two roots are what the address test expects in its results: kind 2 gives
    // C:\PUB\page.htm and kind 1 gives X:\docs\page.htm.
    files.SetPublicationFolder("C:\\PUB\\");
    files.SetCdromRoot("X:");
  }
  ~BrowserApp() override {
    // The list holds plain pointers and values owns the variables. Emptying the list first leaves
    // it with no pointer to a deleted variable.
    variables.RemoveAll();
    for (ORVVariable* v : values) delete v;
  }
  ORVFileManager* GetFileManager() override { return &files; }
  KZList<ORVVariable*, 1>* GetVariables() override { return &variables; }
  void SetVariable(const char* name, const char* text) {
    // Only a variable created here goes into values. Setting an existing one again changes its
    // text and adds no second entry, which would be deleted twice.
    ORVVariable* v = FindVariable(&variables, name);
    if (!v) {
      v = FindOrCreateVariable(&variables, name);
      values.push_back(v);
    }
    v->SetText(text);
  }

 private:
  ORVPlayerFileManager files;
  KZList<ORVVariable*, 1> variables;
  std::vector<ORVVariable*> values;
};

class BrowserTest : public graphical_test::GraphicalTest {
 protected:
  void SetUp() override {
    graphical_test::GraphicalTest::SetUp();
    orv::RegisterRuntimeClasses();
    // Without this reset the new app would be built while the base fixture's app still existed,
    // because an assignment destroys the old value last.
    app.reset();
    app = std::make_unique<BrowserApp>();
    view = std::make_unique<WindowedRunView>();
    log = fs::path(ORV_BINARY_DIR) / "test-scratch" / ("browser-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
    fs::create_directories(log.parent_path());
    // A log left by an earlier run would spoil the counts, and some tests take a missing log as
    // proof that the container was not used.
    fs::remove(log);
    setenv("ORV_TEST_CONTAINER_LOG", log.c_str(), 1);
    // The environment belongs to the process, so settings made by one test would otherwise carry
    // over into the next.
    unsetenv("ORV_TEST_CONTAINER_BUSY");
    unsetenv("ORV_TEST_CONTAINER_MISSING");
    unsetenv("ORV_TEST_CONTAINER_BROWSER_WINDOW");
    OleInitialize(nullptr);
  }
  void TearDown() override {
    // The base goes first, while the library is still loaded, because code in a library must stay
    // mapped as long as its objects can be released. OleUninitialize comes after both and balances
    // the call in SetUp.
    graphical_test::GraphicalTest::TearDown();
    // The test without a container needs this too: a library still loaded from an earlier test
    // would be there for the object to find.
    if (container) FreeLibrary(container);
    container = nullptr;
    OleUninitialize();
    unsetenv("ORV_TEST_CONTAINER_LOG");
  }
  // The container, loaded as the player loads it: by its full path.
  void LoadContainer() {
    // Call this before Enter, which is when the object connects. A failed ASSERT leaves only this
    // helper, not the test that called it.
    container = LoadLibrary(ORV_TEST_CONTAINER);
    ASSERT_NE(container, nullptr);
  }
  // Adds the object before the page is entered, so a test can still change its properties. The
  // rectangle gives a window 300 wide and 200 high.
  ORVPlayerBrowser* AddBrowser(const std::string& address = "http://example.org/", uint8_t statusLine = 1) {
    auto* b = new ORVPlayerBrowser(ORVObjectCode(1, 17, 0).GetClassId(), 1);
    b->GetBrowserProperties()->rect = ORVRect(100, 100, 400, 300);
    b->GetBrowserProperties()->startAddress = address.c_str();
    b->GetBrowserProperties()->statusLine = statusLine;
    page->InsertAfter(b, nullptr);
    b->SetRect(ORVRect(100, 100, 400, 300));
    return b;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    // The file is read anew at each call. When it does not exist the result is empty, so Count
    // answers 0.
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  size_t Count(const std::string& line) const {
    auto lines = Log();
    // Whole lines are compared, so the text must include the arguments as logged.
    return size_t(std::count(lines.begin(), lines.end(), line));
  }
  BrowserApp* App() { return static_cast<BrowserApp*>(app.get()); }
  WindowedRunView* View() { return static_cast<WindowedRunView*>(view.get()); }
  // Picks the polls out of the posted commands by their delay, which leaves out the navigation
  // posted at the start. Posts that have already run stay in the list, so its size is a running
  // total.
  std::vector<graphical_test::Posted> Polls(ORVBrowser* b) const {
    std::vector<graphical_test::Posted> out;
    for (const auto& p : app->PostsOf(orv::action::kBrowserCommand, b->code))
      if (p.delay == ORVBrowser::kPollDelay) out.push_back(p);
    return out;
  }
  void Command(ORVBrowser* b, int32_t subOperation, const char* text = "", int32_t kind = 0) {
    // The action goes straight to the object and not through the queue, so its effect is there on
    // return. The object must accept it even when it cannot carry it out.
    ORVBrowserAction a(orv::classid::kBrowserAction, 0);
    a.target = b->code;
    a.actionCode = orv::action::kBrowserCommand;
    a.subOperation = subOperation;
    a.text = text;
    a.addressKind = kind;
    ORVActionContext context(a);
    EXPECT_TRUE(b->ReceiveAction(&a, context));
  }

  void CheckConnection(uint8_t statusLine);

  fs::path log;
  HMODULE container = nullptr;
};

// What the container was told: one line per call.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The browser window the container answers with is a window of the test's.
void BrowserTest::CheckConnection(uint8_t statusLine) {
  LoadContainer();
  HWND browserWindow =
      CreateWindowEx(0, "BrowserTestParent", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The container reads the handle as decimal text from the environment. It must be set before
  // Enter, during which the object asks for m_HWND.
  setenv("ORV_TEST_CONTAINER_BROWSER_WINDOW",
         std::to_string(uint32_t(reinterpret_cast<uintptr_t>(browserWindow))).c_str(), 1);
  ORVPlayerBrowser* b = AddBrowser("http://example.org/", statusLine);
  Enter(false);
  ASSERT_NE(b->GetChildWindow(), nullptr);
  EXPECT_TRUE(b->IsConnected());
  EXPECT_EQ(b->GetBrowserWindow(), browserWindow);
  // The handle travels as a signed 32-bit integer (i4), so the expected text is made from int32_t.
  const std::string handle = std::to_string(int32_t(reinterpret_cast<uintptr_t>(b->GetChildWindow())));
  // The whole log is compared, which fixes the order of the calls and shows that Enter(false)
  // connects without navigating.
  EXPECT_EQ(Joined(Log()), "create\ncontainer method AttachToWebInterface i4:" + handle +
                               "\ncontainer get GetWebDispatchPtr\ncontainer get m_HWND\n");
  // The browser fills the window, above the status line and its 2-pixel
  // rule when there is one (the stock font is 16 pixels high).
  RECT r{};
  // The window started as 10 by 10 and has no frame, so its client area is exactly the size the
  // object gave it: 300 by 182 with a status line, 300 by 200 without.
  GetClientRect(browserWindow, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, statusLine ? 200 - 18 : 200);
  EXPECT_EQ(b->DrawStatus(), statusLine ? 16 : 0);
  // The page is left by hand to see the release, and entered is cleared to match. The container
  // must be released before the test destroys the window it was answering with.
  page->Leave(view.get());
  entered = false;
  EXPECT_FALSE(b->IsConnected());
  EXPECT_EQ(Log().back(), "release container");
  DestroyWindow(browserWindow);
}

TEST_F(BrowserTest, ConnectingAttachesTheContainerToTheObjectsWindow) { CheckConnection(1); }
TEST_F(BrowserTest, WithoutAStatusLineTheBrowserFillsTheWindow) { CheckConnection(0); }

// An address with a scheme stays as it is, whatever its case or kind. Otherwise kind 1 puts the
// whole path under the CD root, kinds 2 and 7 keep just the file name in the publication folder,
// and kind 0 changes nothing.
TEST_F(BrowserTest, AddressesAreResolvedByTheirKind) {
  const struct {
    const char* address;
    int32_t kind;
    const char* expected;
  } cases[] = {
      {"HTTP://example.org/a.htm", 1, "HTTP://example.org/a.htm"},
      {"ftp://example.org/a.htm", 2, "ftp://example.org/a.htm"},
      {"https://example.org/a.htm", 1, "https://example.org/a.htm"},
      {"docs\\page.htm", 1, "X:\\docs\\page.htm"},
      {"docs\\page.htm", 2, "C:\\PUB\\page.htm"},
      {"docs\\page.htm", 7, "C:\\PUB\\page.htm"},
      {"docs\\page.htm", 0, "docs\\page.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ORVBrowser::ResolveAddress(c.address, c.kind), c.expected) << c.address << " kind " << c.kind;

  // A command's own kind decides, not the record's.
  LoadContainer();
  ORVPlayerBrowser* b = AddBrowser();
  // Were this kind used, both commands would go to C:\PUB\page.htm, and neither expected line
  // would appear.
  b->GetBrowserProperties()->addressKind = 2;
  Enter(false);
  Command(b, ORVBrowserAction::kNavigate, "docs\\page.htm", 1);
  Command(b, ORVBrowserAction::kNavigate, "docs\\page.htm", 0);
  EXPECT_EQ(Count("browser method Navigate bstr:X:\\docs\\page.htm"), 1u) << Joined(Log());
  EXPECT_EQ(Count("browser method Navigate bstr:docs\\page.htm"), 1u) << Joined(Log());
}

TEST_F(BrowserTest, LongAddressesAndTheCodePageReachTheBrowserWhole) {
  LoadContainer();
  ORVPlayerBrowser* b = AddBrowser();
  Enter(false);
  // 19 + 300 + 4 = 323 characters, more than a MAX_PATH buffer of 260 would hold.
  const std::string longAddress = "http://example.org/" + std::string(300, 'a') + ".htm";
  Command(b, ORVBrowserAction::kNavigate, longAddress.c_str());
  // 0xE9 is e acute in the layer's code page.
  Command(b, ORVBrowserAction::kNavigate, "http://example.org/caf\xE9.htm");
  // The log holds UTF-8, so the single byte E9 that was sent comes back as the two bytes C3 A9.
  EXPECT_EQ(Count("browser method Navigate bstr:" + longAddress), 1u) << Joined(Log());
  EXPECT_EQ(Count("browser method Navigate bstr:http://example.org/caf\xC3\xA9.htm"), 1u) << Joined(Log());
}

TEST_F(BrowserTest, NavigatingToAVariableUsesItsText) {
  LoadContainer();
  ORVPlayerBrowser* b = AddBrowser();
  Enter(false);
  App()->SetVariable("Where", "docs\\page.htm");
  // The name is found regardless of case. Kind 1 has no effect on a variable's text: the browser
  // gets docs\page.htm without the X: root.
  Command(b, ORVBrowserAction::kNavigateToVariable, "WHERE", 1);
  Command(b, ORVBrowserAction::kNavigateToVariable, "Nowhere");
  EXPECT_EQ(Count("browser method Navigate bstr:docs\\page.htm"), 1u) << Joined(Log());
  // Searching for any navigation, not one exact line, shows that the unknown variable did not
  // navigate to an empty or wrong address either.
  auto lines = Log();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Navigate") != std::string::npos; }), 1);
}

TEST_F(BrowserTest, EachCommandStartsAChainOfPolls) {
  LoadContainer();
  // With an empty address the start posts no poll, so those counted below come from the commands.
  ORVPlayerBrowser* b = AddBrowser("");
  Enter(true);
  EXPECT_TRUE(Polls(b).empty());
  for (int i = 0; i < 3; ++i) Command(b, ORVBrowserAction::kStop);
  EXPECT_EQ(Count("browser method Stop"), 3u);
  auto first = Polls(b);
  ASSERT_EQ(first.size(), 3u);
  // Running up to the last of the three polls makes all three due. Each asks Busy and posts its
  // successor: 3 already run and 3 new make 6.
  app->RunQueueWhenDue(first.back());
  // Each chain asked once and goes on.
  EXPECT_EQ(Count("browser get Busy"), 3u) << Joined(Log());
  EXPECT_EQ(Polls(b).size(), 6u);
  EXPECT_EQ(b->GetStatus(), ORVBrowser::kIdle);
}

TEST_F(BrowserTest, ABusyBrowserKeepsTheStatusConnecting) {
  LoadContainer();
  // The answers are used up one per question: the first poll hears 1 and the status stays
  // connecting, the second hears 0 and it turns idle.
  setenv("ORV_TEST_CONTAINER_BUSY", "1,0", 1);
  ORVPlayerBrowser* b = AddBrowser("");
  Enter(true);
  EXPECT_EQ(b->GetStatus(), ORVBrowser::kIdle);
  Command(b, ORVBrowserAction::kHome);
  EXPECT_EQ(b->GetStatus(), ORVBrowser::kConnecting);
  app->RunQueueWhenDue(Polls(b).back());
  EXPECT_EQ(b->GetStatus(), ORVBrowser::kConnecting);
  app->RunQueueWhenDue(Polls(b).back());
  EXPECT_EQ(b->GetStatus(), ORVBrowser::kIdle);
}

TEST_F(BrowserTest, WithoutBusyThePollsEnd) {
  LoadContainer();
  setenv("ORV_TEST_CONTAINER_MISSING", "Busy", 1);
  ORVPlayerBrowser* b = AddBrowser("");
  Enter(true);
  Command(b, ORVBrowserAction::kForward);
  ASSERT_EQ(Polls(b).size(), 1u);
  // The poll finds no Busy to ask and posts no successor, so the total stays at 1.
  app->RunQueueWhenDue(Polls(b).back());
  EXPECT_EQ(Polls(b).size(), 1u);
  EXPECT_EQ(Count("browser unknown Busy"), 1u);
  // An unknown command name ends that command quietly.
  setenv("ORV_TEST_CONTAINER_MISSING", "Busy,GoBack", 1);
  Command(b, ORVBrowserAction::kBack);
  EXPECT_EQ(Count("browser unknown GoBack"), 1u);
}

TEST_F(BrowserTest, WithoutAContainerEveryCommandThatNeedsOneTriesAgain) {
  // No container library is loaded.
  ORVPlayerBrowser* b = AddBrowser("http://example.org/");
  Enter(true);
  ASSERT_NE(b->GetChildWindow(), nullptr);
  EXPECT_FALSE(b->IsConnected());
  // The start asked for the navigation and one poll.
  auto start = app->PostsOf(orv::action::kBrowserCommand, b->code);
  // Both counts of 2 further down rest on this one: they show that neither the retry nor the later
  // commands post anything more.
  ASSERT_EQ(start.size(), 2u);
  // The notice stands in the window, dark text on white.
  HDC dc = GetDC(b->GetChildWindow());
  int dark = 0;
  // The strip is 20 pixels high around the middle of the 200-pixel window, where the notice is
  // drawn, and stays clear of the side edges.
  for (int x = 2; x < 298; ++x)
    for (int y = 90; y < 110; ++y)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) ++dark;
  ReleaseDC(b->GetChildWindow(), dc);
  EXPECT_GT(dark, 100);
  // The navigation fails again; the poll finds no browser and ends.
  app->RunQueueWhenDue(start.back());
  EXPECT_EQ(app->PostsOf(orv::action::kBrowserCommand, b->code).size(), 2u);
  for (int32_t op : {ORVBrowserAction::kStop, ORVBrowserAction::kBack, ORVBrowserAction::kForward,
                     ORVBrowserAction::kHome, ORVBrowserAction::kNavigate, ORVBrowserAction::kNavigateToVariable,
                     ORVBrowserAction::kPollBusy})
    Command(b, op, "x");
  EXPECT_EQ(app->PostsOf(orv::action::kBrowserCommand, b->code).size(), 2u);
  EXPECT_FALSE(b->IsConnected());
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(BrowserTest, OutsideTheInteractiveViewThereIsNoWindow) {
  LoadContainer();
  // Must be set before Enter, where the window would otherwise be made.
  view->interactive = false;
  ORVPlayerBrowser* b = AddBrowser("http://example.org/");
  Enter(true);
  // Hide and Show have to cope with having no window, and Show must not make one late.
  b->Hide(0);
  b->Show(0);
  EXPECT_EQ(b->GetChildWindow(), nullptr);
  EXPECT_EQ(View()->made, 0);
  EXPECT_TRUE(app->PostsOf(orv::action::kBrowserCommand, b->code).empty());
  EXPECT_FALSE(fs::exists(log));
  EXPECT_TRUE(b->IsEmpty(TRUE));
}

TEST_F(BrowserTest, HideAndShowMoveTheWindowAndDetachDestroysIt) {
  LoadContainer();
  ORVPlayerBrowser* b = AddBrowser("");
  Enter(true);
  // The handle is kept because the object gives up its own on leaving, and IsWindow needs it
  // afterwards.
  HWND child = b->GetChildWindow();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(IsWindowVisible(child));
  b->Hide(0);
  EXPECT_FALSE(IsWindowVisible(child));
  b->Show(0);
  EXPECT_TRUE(IsWindowVisible(child));
  // A paint request is only validated: the window keeps its pixels.
  EXPECT_EQ(SendMessage(child, WM_PAINT, 0, 0), 0);
  page->Leave(view.get());
  entered = false;
  EXPECT_EQ(View()->destroyed, 1);
  EXPECT_EQ(b->GetChildWindow(), nullptr);
  EXPECT_FALSE(IsWindow(child));
  // A poll that was still queued finds nothing to ask.
  Command(b, ORVBrowserAction::kPollBusy);
  EXPECT_EQ(Count("browser get Busy"), 0u);
}

}  // namespace
