// Entry fields on a page in a run view that has a window (the caret lives
// there; the page sits centred in it), driven as a host that
// routes window messages would: presses, moves, keys and characters go to
// the view's handlers. Fields are set in Courier New 12 pt.
#pragma once

#include <string>

#include "graphics/draw_context.h"
#include "platform/backend/trace.h"
#include "text/dib_canvas.h"
#include "platform/user/window_manager.h"
#include "runtime/variable.h"
#include "tests/support/test_window.h"
#include "tests/text/text_object_fixture.h"

namespace entry_field_test {

using text_object_test::TestTextObject;
using EF = ORVTextProperties::EntryFlags;

inline LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class WindowedRunView : public graphical_test::TestRunView {
 public:
  explicit WindowedRunView(const ORVRect& page) : TestRunView(page) {
    window = orv::test::MakeTestWindow("ENTRY_FIELD_TEST_WINDOW", PlainProc, "fields", WS_POPUP, 0, 0, 660, 500);
  }
  ~WindowedRunView() override {
    if (window) DestroyWindow(window);
    window = nullptr;
  }
};

// A field of its own number in Courier New 12 pt.
class Field : public TestTextObject {
 public:
  explicit Field(int32_t number) : TestTextObject(number) {}
  std::string Text() const {
    std::string all;
    for (const Run* r = GetRuns(); r; r = r->next) all.append(r->Text(), size_t(r->Length()));
    return all.substr(0, all.size() - 1);
  }
  int32_t OriginX() const {
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    return x;
  }
  int32_t OriginY() const {
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    return y;
  }
  int32_t Caret() const {
    int32_t c = -1;
    return GetCaret(&c) ? c : -1;
  }
};

class EntryFieldTest : public graphical_test::GraphicalTest {
 protected:
  void SetUp() override {
    GraphicalTest::SetUp();
    view = std::make_unique<WindowedRunView>(ORVRect(0, 0, 640, 480));
    // Shown to the player, so variable changes reach the page's objects.
    app->AppendView(view.get());
    Keys()[VK_SHIFT] = Keys()[VK_CONTROL] = 0;
  }
  void TearDown() override {
    Keys()[VK_SHIFT] = Keys()[VK_CONTROL] = 0;
    if (entered) page->Leave(view.get());
    entered = false;
    app->RemoveView(view.get());
    GraphicalTest::TearDown();
  }
  static uint8_t* Keys() { return orv::platform::WindowManager::Get().keyDown; }
  static const orv::platform::Caret& PlatformCaret() { return orv::platform::WindowManager::Get().caret; }

  // A field at r bound to variable (none when empty) with these entry flags.
  Field* AddField(int32_t number, const ORVRect& r, uint32_t flags, const char* variable = "") {
    auto* f = new Field(number);
    ORVTextProperties& p = *f->GetTextProperties();
    p.rect = r;
    p.entryFlags = flags;
    p.variableName = variable;
    page->InsertAfter(f, Last());
    f->SetRect(r);
    return f;
  }
  ORVRecursiveObjectContainer* Last() {
    const int32_t n = page->GetChildCount();
    return n > 0 ? page->ChildAt(n - 1) : nullptr;
  }
  ORVVariable* Variable(const char* name) { return FindOrCreateVariable(app->GetVariables(), name); }
  std::string Value(const char* name) { return Variable(name)->GetText(); }

  // Input at a page point, as the window sees it.
  LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x + OffsetX(), y + OffsetY()); }
  // Where the page lies in the window.
  int32_t OffsetX() { return view->GetXOffset(); }
  int32_t OffsetY() { return view->GetYOffset(); }
  void Press(int32_t x, int32_t y) { view->OnLButtonDown(0, At(x, y)); }
  void Release(int32_t x, int32_t y) { view->OnLButtonUp(0, At(x, y)); }
  void Drag(int32_t x, int32_t y) { view->OnMouseMove(0, At(x, y)); }
  void Click(int32_t x, int32_t y) {
    Press(x, y);
    Release(x, y);
  }
  void Key(WPARAM key) {
    view->OnKeyDown(key, 0);
    view->OnKeyUp(key, 0);
  }
  // A key as typed: its key down, the character the platform makes of it, its key up.
  void Typed(WPARAM key, WPARAM character) {
    view->OnKeyDown(key, 0);
    view->OnChar(character, 0);
    view->OnKeyUp(key, 0);
  }
  void Type(const std::string& characters) {
    for (char c : characters) view->OnChar(WPARAM(uint8_t(c)), 0);
  }
  void WithShift(WPARAM key) {
    Keys()[VK_SHIFT] = 1;
    Key(key);
    Keys()[VK_SHIFT] = 0;
  }
  void WithCtrl(WPARAM key) {
    Keys()[VK_CONTROL] = 1;
    Key(key);
    Keys()[VK_CONTROL] = 0;
  }
  ORVGraphicalLink* Focus() { return view->GetFocusObject(); }

  // One character's advance in the fields' font.
  int32_t Advance(Field* f) {
    ORVRect a, b;
    f->SetRuns({{"xx", nullptr}});
    f->GetCharacterRect(&a, 0);
    f->GetCharacterRect(&b, 2);
    f->SetRuns({});
    return b.left - a.left;
  }

  // Draws the object as the page does, onto white, into a canvas of the
  // page's size.
  void DrawOnto(ORVText* f) {
    PatBlt(canvas.GetDC(), 0, 0, 640, 480, WHITENESS);
    f->DrawContents(ORVRect(0, 0, 640, 480), canvas.GetDrawContext());
  }
  // The canvas pixel at a page point, 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) const {
    const uint8_t* row = static_cast<const uint8_t*>(canvas.GetBits()) + size_t(y) * size_t((640 * 3 + 3) & ~3);
    return uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
  }

  ORVDIBCanvas canvas{640, 480, 24, true};
};

}  // namespace entry_field_test
