// The run view's input routing, driven through its handlers as a host that
// routes window messages would: which objects are offered pointer, button
// and key actions and in what order, focus and capture, the releases sent
// when the focus goes, Esc as the exit request, the synthetic move, and
// scrolling by resting the pointer near an edge.
#include "tests/graphics/views/views_fixture.h"

#include <map>
#include <string>
#include <vector>

#include "platform/user/window_manager.h"
#include "runtime/object.h"

namespace views_test {
namespace {

ORVObjectCode P(int32_t n) { return ORVObjectCode(0, 4, n); }

constexpr int16_t kProbeCategory = 7;
constexpr int16_t kProbeType = 21;

// What an object was offered.
struct Offered {
  int32_t number;
  uint32_t verb;
  int32_t x, y, modifiers;
  int32_t key, keyData;
  ORVObjectCode target, view, page;
  ORVRect pageRect;
};

std::vector<Offered>& Log() {
  static std::vector<Offered> log;
  return log;
}

// A page object as the views see it: a rectangle, shown or not, taking the
// verbs it is told to take, noting every offer.
class Probe : public ORVObject, public ORVGraphicalLink {
 public:
  Probe(uint32_t c, int32_t n) : ORVObject(c, n) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new Probe(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  BOOL IsShown() override { return shown ? TRUE : FALSE; }
  ORVRect GetPageRect() override { return rect; }
  ORVRect GetScreenRect() override { return rect; }
  BOOL IsTransparent() override { return TRUE; }
  void Draw(const ORVRect&, ORVDrawContext*) override {}
  BOOL OfferAction(ORVObjectAction* action, ORVActionContext&) override {
    Offered o{code.number, action->actionCode, -1, -1, 0, 0, 0, action->target, action->viewCode,
              action->pageCode, ORVRect(0, 0, 0, 0)};
    if (auto* pointer = dynamic_cast<ORVGraphicalObjectAction*>(action)) {
      o.x = pointer->x;
      o.y = pointer->y;
      o.modifiers = pointer->modifiers;
      o.pageRect = pointer->pageRect;
    }
    if (auto* key = dynamic_cast<ORVKeyboardObjectAction*>(action)) {
      o.key = key->key;
      o.keyData = key->keyFlags;
    }
    Log().push_back(o);
    for (uint32_t verb : takes)
      if (verb == action->actionCode) return TRUE;
    return FALSE;
  }
  ORVObjectCode GetLinkCode() override { return code; }

  ORVObjectObjectProperties properties;
  ORVRect rect{0, 0, 0, 0};
  bool shown = true;
  std::vector<uint32_t> takes;

 private:
  Probe(const Probe& source) : ORVObject(source) {}
};

// Page 1 holds, bottom to top: 1, 2 with its child 3, 4 (hidden), 5.
//   1 (0,0,400,300)  2 (100,100,300,200)  3 (150,120,200,160)
//   4 (600,400,700,500)  5 (100,100,200,150)
// From the top they are met as 5 4 3 2 1, from the bottom as 1 2 3 4 5.
struct Placement {
  ORVRect rect;
  bool shown;
};
const std::map<int32_t, Placement> kPlacements = {
    {1, {ORVRect(0, 0, 400, 300), true}},      {2, {ORVRect(100, 100, 300, 200), true}},
    {3, {ORVRect(150, 120, 200, 160), true}},  {4, {ORVRect(600, 400, 700, 500), false}},
    {5, {ORVRect(100, 100, 200, 150), true}},
};

struct PublicationCase {
  uint32_t flags;
  int32_t pageWidth, pageHeight;
};

// Flags 0x10 Esc exits, 0x4 the exit page (page 3) is shown first, 0x400
// the page scrolls by pointer (in full screen).
w::Container InputPublication(const PublicationCase& c) {
  w::Container container(kFileVersion);
  w::PublicationRecord record;
  record.properties.flags = c.flags;
  record.properties.exitPage = {0, 4, 3};
  record.properties.exitDelay = -1;
  w::Folder& pub = w::AddPublication(container, record);
  w::Folder& chapter = w::AddChapter(pub, 1);
  w::PageFolders one = w::AddPage(chapter, 1, Page(c.pageWidth, c.pageHeight));
  w::AddObjectWithEvents(*one.page, kProbeCategory, kProbeType, 1, {});
  w::ObjectFolders two = w::AddObjectWithEvents(*one.page, kProbeCategory, kProbeType, 2, {});
  w::AddObjectWithEvents(*two.object, kProbeCategory, kProbeType, 3, {});
  w::AddObjectWithEvents(*one.page, kProbeCategory, kProbeType, 4, {});
  w::AddObjectWithEvents(*one.page, kProbeCategory, kProbeType, 5, {});
  w::AddPage(chapter, 2, Page());
  w::AddPage(chapter, 3, Page());
  return container;
}

ORVRunView* gShownView = nullptr;

// The saver window's procedure hands the view what the player's map routes.
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT answer = gShownView ? gShownView->HandleMessage(window, message, wParam, lParam, &handled) : 0;
  return handled ? answer : DefWindowProc(window, message, wParam, lParam);
}

using Numbers = std::vector<int32_t>;

class RunViewInputTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ORVClassRegistry::Instance()->Register(kProbeCategory, kProbeType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
      return new Probe(c, n);
    });
    // Pages keep their own size.
    ORVContainerLayout::SetFactory(nullptr);
    Log().clear();
    ClearModifiers();
  }
  void TearDown() override {
    ClearModifiers();
    gShownView = nullptr;
    ViewsTest::TearDown();
    if (saver) DestroyWindow(saver);
  }
  static void ClearModifiers() {
    auto& keys = orv::platform::WindowManager::Get().keyDown;
    keys[VK_CONTROL] = keys[VK_MENU] = keys[VK_SHIFT] = 0;
  }

  // The main view over an 800x600 saver window, showing page 1 with its
  // probes placed.
  ORVRunView* Show(const PublicationCase& c = {0x10 | 0x4, 640, 480}) {
    WNDCLASS wc{};
    wc.lpfnWndProc = SaverProc;
    wc.lpszClassName = "INPUT_TEST_SAVER";
    RegisterClass(&wc);
    saver = CreateWindowEx(0, "INPUT_TEST_SAVER", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                           nullptr, nullptr);
    if (!App().Open(InputPublication(c), "input")) return nullptr;
    path = App().path;
    App().SetSaverWindow(saver);
    App().AttachSaverWindow();
    gShownView = App().View(1);
    if (!gShownView || !App().Go(P(1))) return nullptr;
    App().RunFor(50);
    ORVContainerIterator it(gShownView->GetShownInstance());
    if (!it.Acquire()) return nullptr;
    ORVPageInstance* instance = gShownView->GetShownInstance();
    for (auto* node = instance->First(it.Index(), TRUE, nullptr); node;
         node = instance->Next(it.Index(), TRUE, nullptr))
      if (auto* probe = dynamic_cast<Probe*>(node)) {
        const Placement& p = kPlacements.at(probe->code.number);
        probe->rect = p.rect;
        probe->shown = p.shown;
        probes[probe->code.number] = probe;
      }
    Log().clear();
    return gShownView;
  }

  // The numbers offered that verb since the log was last cleared.
  static Numbers OfferedVerb(uint32_t verb) {
    Numbers out;
    for (const Offered& o : Log())
      if (o.verb == verb) out.push_back(o.number);
    return out;
  }
  static Numbers OfferedAll() {
    Numbers out;
    for (const Offered& o : Log()) out.push_back(o.number);
    return out;
  }
  static LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

  HWND saver = nullptr;
  std::map<int32_t, Probe*> probes;
};

TEST_F(RunViewInputTest, MovesReachEveryVisibleObjectFromTheTopThenFromTheBottom) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(probes.size(), 5u);
  ASSERT_EQ(view->GetXOffset(), 80);
  ASSERT_EQ(view->GetYOffset(), 60);
  // Objects that take the move do not stop it; the hidden one never sees it.
  probes[5]->takes = {orv::action::kMouseMove, orv::action::kMouseMoveAfter};
  probes[3]->takes = {orv::action::kMouseMove};
  orv::platform::WindowManager::Get().keyDown[VK_MENU] = 1;
  orv::platform::WindowManager::Get().keyDown[VK_CONTROL] = 1;
  EXPECT_EQ(view->OnMouseMove(0, At(80 + 160, 60 + 130)), 1);
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMove), (Numbers{5, 3, 2, 1}));
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMoveAfter), (Numbers{1, 2, 3, 5}));
  ASSERT_FALSE(Log().empty());
  for (const Offered& o : Log()) {
    SCOPED_TRACE(o.number);
    EXPECT_EQ(o.target, ORVObjectCode(kProbeCategory, kProbeType, o.number));
    EXPECT_EQ(o.view, ORVObjectCode(0, 3, 1));
    EXPECT_EQ(o.page, P(1));
    // Page coordinates; moves carry Alt only.
    EXPECT_EQ(o.x, 160);
    EXPECT_EQ(o.y, 130);
    EXPECT_EQ(o.modifiers, ORVGraphicalObjectAction::kAlt);
    EXPECT_EQ(o.pageRect, ORVRect(0, 0, 640, 480));
  }
  EXPECT_EQ(view->GetPointer(), ORVPoint(160, 130));
  // The same page position again dispatches nothing.
  Log().clear();
  EXPECT_EQ(view->OnMouseMove(0, At(80 + 160, 60 + 130)), 1);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(view->OnMouseMove(0, At(80 + 161, 60 + 130)), 1);
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMove), (Numbers{5, 3, 2, 1}));
}

TEST_F(RunViewInputTest, ButtonsGoFromTheTopToObjectsUnderThePointerUntilOneTakesThem) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* name;
    int32_t x, y;  // page coordinates
    int32_t taker;  // 0: none takes it
    Numbers offered;
    BOOL answer;
  };
  const Case cases[] = {
      {"none takes it", 160, 130, 0, {5, 3, 2, 1}, FALSE},
      {"the nested child takes it", 160, 130, 3, {5, 3}, TRUE},
      {"the topmost takes it", 160, 130, 5, {5}, TRUE},
      // Right and bottom edges are outside.
      {"right and bottom exclusive", 200, 150, 0, {2, 1}, FALSE},
      {"left and top inclusive", 100, 100, 0, {5, 2, 1}, FALSE},
      // Hidden objects are asked too; they answer for themselves.
      {"a hidden object under the pointer", 650, 450, 4, {4}, TRUE},
      {"nothing under the pointer", 450, 350, 0, {}, FALSE},
  };
  const struct {
    int32_t (ORVRunView::*handler)(WPARAM, LPARAM);
    uint32_t verb;
  } handlers[] = {
      {&ORVRunView::OnLButtonDown, orv::action::kLeftDown},
      {&ORVRunView::OnLButtonUp, orv::action::kLeftUp},
      {&ORVRunView::OnLButtonDblClk, orv::action::kLeftDoubleClick},
      {&ORVRunView::OnRButtonDown, orv::action::kRightDown},
      {&ORVRunView::OnRButtonUp, orv::action::kRightUp},
      {&ORVRunView::OnRButtonDblClk, orv::action::kRightDoubleClick},
  };
  for (const auto& h : handlers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", verb " << h.verb);
      for (auto& [number, probe] : probes) probe->takes.clear();
      if (c.taker) probes[c.taker]->takes = {h.verb};
      Log().clear();
      EXPECT_EQ((view->*h.handler)(0, At(80 + c.x, 60 + c.y)), c.answer);
      EXPECT_EQ(OfferedVerb(h.verb), c.offered);
      EXPECT_EQ(OfferedAll(), c.offered);
      EXPECT_EQ(view->GetPointer(), ORVPoint(c.x, c.y));
    }
  }
  // Presses carry Ctrl, Alt and Shift as they are held.
  auto& keys = orv::platform::WindowManager::Get().keyDown;
  keys[VK_CONTROL] = keys[VK_SHIFT] = 1;
  Log().clear();
  view->OnLButtonDown(0, At(80 + 10, 60 + 10));
  ASSERT_EQ(OfferedAll(), Numbers{1});
  EXPECT_EQ(Log()[0].modifiers, ORVGraphicalObjectAction::kCtrl | ORVGraphicalObjectAction::kShift);
  EXPECT_EQ(Log()[0].x, 10);
  EXPECT_EQ(Log()[0].y, 10);
}

TEST_F(RunViewInputTest, TheCaptureObjectAloneGetsButtonsAndNoRefreshFollows) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  view->SetCaptureObject(probes[2]);
  EXPECT_EQ(view->GetCaptureObject(), probes[2]);
  EXPECT_TRUE(Log().empty());
  probes[2]->takes = {orv::action::kLeftDown};
  // A pending synthetic move shows whether a refresh ran.
  view->RequestSyntheticMouseMove();
  EXPECT_TRUE(view->OnLButtonDown(0, At(80 + 650, 60 + 450)));
  EXPECT_EQ(OfferedAll(), Numbers{2});
  EXPECT_EQ(Log()[0].x, 650);
  EXPECT_FALSE(view->OnLButtonUp(0, At(80 + 10, 60 + 10)));
  EXPECT_EQ(OfferedAll(), (Numbers{2, 2}));
  // Another object taking the capture releases the old one.
  Log().clear();
  view->SetCaptureObject(probes[1]);
  EXPECT_EQ(OfferedVerb(orv::action::kCaptureReleased), Numbers{2});
  EXPECT_EQ(Log()[0].x, 10);
  // Only the holder can give it back.
  Log().clear();
  view->ReleaseCaptureObject(probes[2]);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(view->GetCaptureObject(), probes[1]);
  view->ReleaseCaptureObject(probes[1]);
  EXPECT_EQ(OfferedVerb(orv::action::kCaptureReleased), Numbers{1});
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  // Without capture the press is routed and the refresh sends the move.
  Log().clear();
  view->OnLButtonDown(0, At(80 + 650, 60 + 450));
  EXPECT_EQ(OfferedVerb(orv::action::kLeftDown), Numbers{4});
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMove), (Numbers{5, 3, 2, 1}));
}

TEST_F(RunViewInputTest, KeysGoToTheFocusObjectThenToTheOthersFromTheTop) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  // Without a focus every object is asked, hidden ones too, until one takes it.
  probes[2]->takes = {orv::action::kKeyDown};
  EXPECT_TRUE(view->OnKeyDown('A', 0x1E0001));
  EXPECT_EQ(OfferedAll(), (Numbers{5, 4, 3, 2}));
  EXPECT_EQ(Log()[0].key, 'A');
  EXPECT_EQ(Log()[0].keyData, 0x1E0001);
  EXPECT_EQ(Log()[0].target, ORVObjectCode(kProbeCategory, kProbeType, 5));
  // A focus object that takes the key is the only one asked.
  view->SetFocusObject(probes[3]);
  probes[3]->takes = {orv::action::kCharacter};
  Log().clear();
  EXPECT_TRUE(view->OnChar('a', 0x1E0001));
  EXPECT_EQ(OfferedAll(), Numbers{3});
  EXPECT_EQ(Log()[0].verb, orv::action::kCharacter);
  // One that refuses it is never asked again.
  Log().clear();
  EXPECT_FALSE(view->OnKeyUp('A', static_cast<LPARAM>(0xC01E0001u)));
  EXPECT_EQ(OfferedAll(), (Numbers{3, 5, 4, 2, 1}));
  EXPECT_EQ(OfferedVerb(orv::action::kKeyUp), (Numbers{3, 5, 4, 2, 1}));
  EXPECT_EQ(Log()[0].keyData, static_cast<int32_t>(0xC01E0001u));
  // Focus moves: the old object is told, then the new one holds it.
  Log().clear();
  view->SetFocusObject(probes[1]);
  EXPECT_EQ(OfferedVerb(orv::action::kFocusLost), Numbers{3});
  EXPECT_EQ(view->GetFocusObject(), probes[1]);
  Log().clear();
  view->KillFocusObject(probes[3]);
  EXPECT_TRUE(Log().empty());
  view->KillFocusObject(probes[1]);
  EXPECT_EQ(OfferedVerb(orv::action::kFocusLost), Numbers{1});
  EXPECT_EQ(view->GetFocusObject(), nullptr);
}

TEST_F(RunViewInputTest, EscAsksForTheExitBeforeAnyObjectSeesItWhenThePublicationSaysSo) {
  ORVRunView* view = Show({0x10 | 0x4, 640, 480});
  ASSERT_NE(view, nullptr);
  view->SetFocusObject(probes[1]);
  probes[1]->takes = {orv::action::kKeyDown};
  EXPECT_TRUE(view->OnKeyDown(VK_ESCAPE, 0x10001));
  EXPECT_TRUE(Log().empty());
  App().RunFor(100);
  EXPECT_EQ(App().Shown(1), 3);
}

TEST_F(RunViewInputTest, WithoutTheFlagEscIsAnOrdinaryKey) {
  ORVRunView* view = Show({0x4, 640, 480});
  ASSERT_NE(view, nullptr);
  probes[1]->takes = {orv::action::kKeyDown};
  EXPECT_TRUE(view->OnKeyDown(VK_ESCAPE, 0x10001));
  EXPECT_EQ(OfferedAll(), (Numbers{5, 4, 3, 2, 1}));
  EXPECT_EQ(Log()[0].key, VK_ESCAPE);
  App().RunFor(100);
  EXPECT_EQ(App().Shown(1), 1);
}

TEST_F(RunViewInputTest, LosingTheFocusSendsThePendingReleases) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  view->OnLButtonDown(0, At(80 + 160, 60 + 130));
  view->OnRButtonDown(0, At(80 + 10, 60 + 20));
  view->OnKeyDown('A', 0x1E0001);
  Log().clear();
  EXPECT_EQ(view->OnKillFocus(0, 0), 0);
  // Both ups at the last pointer position, then the key's up with its data.
  EXPECT_EQ(OfferedVerb(orv::action::kLeftUp), (Numbers{1}));
  EXPECT_EQ(OfferedVerb(orv::action::kRightUp), (Numbers{1}));
  EXPECT_EQ(OfferedVerb(orv::action::kKeyUp), (Numbers{5, 4, 3, 2, 1}));
  ASSERT_EQ(Log().size(), 7u);
  EXPECT_EQ(Log()[0].verb, orv::action::kLeftUp);
  EXPECT_EQ(Log()[0].x, 10);
  EXPECT_EQ(Log()[0].y, 20);
  EXPECT_EQ(Log()[1].verb, orv::action::kRightUp);
  EXPECT_EQ(Log()[2].key, 'A');
  EXPECT_EQ(Log()[2].keyData, 0x1E0001);
  // Nothing is held any more.
  Log().clear();
  view->OnKillFocus(0, 0);
  EXPECT_TRUE(Log().empty());
  // Released buttons and keys are not released again.
  view->OnLButtonDown(0, At(80 + 10, 60 + 20));
  view->OnLButtonUp(0, At(80 + 10, 60 + 20));
  view->OnKeyDown('B', 1);
  view->OnKeyUp('B', 1);
  Log().clear();
  view->OnKillFocus(0, 0);
  EXPECT_TRUE(Log().empty());
}

// The objects of a page left may be gone with its copy: nothing is offered
// to them afterwards, and what they held is not released to the next page.
TEST_F(RunViewInputTest, APageChangeForgetsTheFocusTheCaptureAndWhatWasHeld) {
  ORVRunView* view = Show();
  ASSERT_NE(view, nullptr);
  view->SetFocusObject(probes[1]);
  view->SetCaptureObject(probes[2]);
  view->OnLButtonDown(0, At(80 + 10, 60 + 10));
  view->OnKeyDown('A', 1);
  ASSERT_TRUE(App().Go(P(2)));
  App().RunFor(50);
  ASSERT_EQ(App().Shown(1), 2);
  EXPECT_EQ(view->GetFocusObject(), nullptr);
  EXPECT_EQ(view->GetCaptureObject(), nullptr);
  Log().clear();
  view->OnKillFocus(0, 0);
  view->OnKeyDown('B', 1);
  view->OnLButtonDown(0, At(80 + 10, 60 + 10));
  EXPECT_TRUE(Log().empty());
}

// Objects learn where the pointer is from the move a refresh sends. On a
// scrolled page a pointer left of the window has a negative window x: it
// comes back at its page position, not 65536 pixels away.
TEST_F(RunViewInputTest, TheSyntheticMoveOfARefreshKeepsNegativeWindowCoordinates) {
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetXOffset(), 0);
  view->OnMouseMove(0, At(700, 300));
  view->OnMouseMove(0, At(790, 300));
  App().RunFor(1500);
  ASSERT_EQ(view->GetXOffset(), -200);
  // The captured pointer leaves the window on the left.
  view->DispatchMouseMove(0, At(-5, 300));
  EXPECT_EQ(view->GetPointer(), ORVPoint(195, 300));
  Log().clear();
  view->RequestSyntheticMouseMove();
  view->Refresh();
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMove), (Numbers{5, 3, 2, 1}));
  for (const Offered& o : Log()) {
    EXPECT_EQ(o.x, 195);
    EXPECT_EQ(o.y, 300);
  }
  // A refresh without a pending move sends none.
  Log().clear();
  view->Refresh();
  EXPECT_TRUE(Log().empty());
}

// A captured pointer resting left of the window is at the same page
// position on every move: only the first one is dispatched.
TEST_F(RunViewInputTest, ARepeatedMoveLeftOfTheWindowDispatchesNothing) {
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  view->OnMouseMove(0, At(700, 300));
  view->OnMouseMove(0, At(790, 300));
  App().RunFor(1500);
  ASSERT_EQ(view->GetXOffset(), -200);
  Log().clear();
  EXPECT_EQ(view->OnMouseMove(0, At(-5, 300)), 1);
  EXPECT_EQ(view->GetPointer(), ORVPoint(195, 300));
  EXPECT_EQ(OfferedVerb(orv::action::kMouseMove), (Numbers{5, 3, 2, 1}));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  Log().clear();
  EXPECT_EQ(view->OnMouseMove(0, At(-5, 300)), 1);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(view->GetPointer(), ORVPoint(195, 300));
}

// The pointer rests in the band while the show moves on to a page that
// fits: that page stays centred.
TEST_F(RunViewInputTest, AScrollStillRunningLeavesTheNextPageThatFitsCentred) {
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  view->OnMouseMove(0, At(400, 300));
  view->OnMouseMove(0, At(785, 300));
  ASSERT_TRUE(view->IsEdgeScrollingActive());
  App().RunFor(250);
  ASSERT_LT(view->GetXOffset(), 0);
  ASSERT_TRUE(App().Go(P(2)));
  App().RunFor(1000);
  ASSERT_EQ(view->GetPageRect(), ORVRect(0, 0, 640, 480));
  EXPECT_EQ(view->GetXOffset(), 80);
  EXPECT_EQ(view->GetYOffset(), 60);
}

TEST_F(RunViewInputTest, EdgeScrollingStepsUntilThePageEdgeAndStopsWhenThePointerLeavesTheBand) {
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetClientRectangle(), ORVRect(0, 0, 800, 600));
  ASSERT_EQ(view->GetPageRect(), ORVRect(0, 0, 1000, 700));
  // A child window placed over the page moves with it.
  HWND child = nullptr;
  ASSERT_TRUE(view->CreateChildWindow(ORVRect(100, 50, 150, 90), &child, nullptr));
  view->OnMouseMove(0, At(400, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  // Into the right band, moving outward: 20 pixels every 100 ms.
  view->OnMouseMove(0, At(785, 300));
  EXPECT_TRUE(view->IsEdgeScrollingActive());
  EXPECT_EQ(view->GetEdgeStep(), ORVPoint(20, 0));
  EXPECT_EQ(GetCapture(), view->GetWindow());
  App().RunFor(350);
  const int32_t partway = view->GetXOffset();
  EXPECT_LT(partway, 0);
  EXPECT_GT(partway, -200);
  EXPECT_EQ(partway % 20, 0);
  // Stops exactly at the page's edge: never below client width - page width.
  App().RunFor(2000);
  EXPECT_EQ(view->GetXOffset(), -200);
  EXPECT_EQ(view->GetYOffset(), 0);
  EXPECT_EQ(view->GetBounds(), ORVRect(200, 0, 1000, 600));
  RECT childRect{}, parentRect{};
  GetWindowRect(child, &childRect);
  GetWindowRect(saver, &parentRect);
  EXPECT_EQ(childRect.left - parentRect.left, 100 - 200);
  EXPECT_EQ(childRect.top - parentRect.top, 50);
  // The bottom-right corner turns the step vertical as well.
  view->OnMouseMove(0, At(790, 595));
  EXPECT_EQ(view->GetEdgeStep(), ORVPoint(20, 20));
  App().RunFor(1000);
  EXPECT_EQ(view->GetXOffset(), -200);
  EXPECT_EQ(view->GetYOffset(), -100);
  // Back in the middle: it stops, and the capture and timer go.
  view->OnMouseMove(0, At(400, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  EXPECT_EQ(GetCapture(), nullptr);
  App().RunFor(300);
  EXPECT_EQ(view->GetXOffset(), -200);
  // The left band scrolls back to the start and no further.
  view->OnMouseMove(0, At(5, 300));
  EXPECT_EQ(view->GetEdgeStep(), ORVPoint(-20, 0));
  App().RunFor(2000);
  EXPECT_EQ(view->GetXOffset(), 0);
  // Leaving the client area stops it too.
  view->OnMouseMove(0, At(900, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  // Objects keep seeing the page position of the pointer.
  Log().clear();
  view->OnMouseMove(0, At(100, 150));
  EXPECT_EQ(view->GetPointer(), ORVPoint(100, 250));
}

TEST_F(RunViewInputTest, OnlyAMoveOutwardStartsEdgeScrolling) {
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  view->OnMouseMove(0, At(795, 300));
  ASSERT_TRUE(view->IsEdgeScrollingActive());
  view->OnMouseMove(0, At(400, 300));
  ASSERT_FALSE(view->IsEdgeScrollingActive());
  // Into the band from outside the window: moving inward.
  view->OnMouseMove(0, At(900, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  view->OnMouseMove(0, At(790, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  // Once active, moving inward within the band keeps it going.
  view->OnMouseMove(0, At(795, 300));
  ASSERT_TRUE(view->IsEdgeScrollingActive());
  view->OnMouseMove(0, At(785, 300));
  EXPECT_TRUE(view->IsEdgeScrollingActive());
  // Timers other than the edge-scroll one do not step it.
  const int32_t before = view->GetXOffset();
  view->OnTimer(4, 0);
  EXPECT_EQ(view->GetXOffset(), before);
  view->OnTimer(5, 0);
  EXPECT_EQ(view->GetXOffset(), before - 20);
}

TEST_F(RunViewInputTest, APageThatFitsOnAnAxisNeverScrollsAlongIt) {
  // 600 wide in 800: centred with x offset 100; 700 high in 600: scrolls.
  ORVRunView* view = Show({0x10 | 0x400, 600, 700});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetXOffset(), 100);
  view->OnMouseMove(0, At(400, 300));
  view->OnMouseMove(0, At(795, 300));
  EXPECT_FALSE(view->IsEdgeScrollingActive());
  view->OnMouseMove(0, At(795, 595));
  EXPECT_TRUE(view->IsEdgeScrollingActive());
  EXPECT_EQ(view->GetEdgeStep(), ORVPoint(0, 20));
  App().RunFor(1000);
  EXPECT_EQ(view->GetXOffset(), 100);
  EXPECT_EQ(view->GetYOffset(), -100);
}

TEST_F(RunViewInputTest, WithoutScrollingByPointerTheEdgesDoNothingAndTheViewEndsAnActiveScroll) {
  {
    ORVRunView* view = Show({0x10, 1000, 700});
    ASSERT_NE(view, nullptr);
    view->OnMouseMove(0, At(400, 300));
    view->OnMouseMove(0, At(795, 300));
    EXPECT_FALSE(view->IsEdgeScrollingActive());
    EXPECT_EQ(GetCapture(), nullptr);
  }
  gShownView = nullptr;
  app.reset();
  DestroyWindow(saver);
  saver = nullptr;
  ORVRunView* view = Show({0x10 | 0x400, 1000, 700});
  ASSERT_NE(view, nullptr);
  view->OnMouseMove(0, At(795, 300));
  ASSERT_EQ(GetCapture(), saver);
  // A view destroyed while scrolling gives the capture back.
  gShownView = nullptr;
  app.reset();
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace views_test
