// A text object on a page in a test run view: its text set in code in
// Courier New 12 pt (Liberation Mono, 16 pixels, one line a line height),
// and a stand-in scroll bar that notes the state reports it is sent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/objects/graphical_fixture.h"
#include "text/text_object.h"

namespace text_object_test {

using graphical_test::GraphicalTest;
using graphical_test::TestKind;
using TextStyle = KZRichText::TextStyle;
using TagSet = KZRichText::TagSet;

const ORVObjectCode kTextCode(1, 4, 3);

// The text object with its runs set in code.
class TestTextObject : public ORVPlayerText {
 public:
  explicit TestTextObject(int32_t number = kTextCode.number) : ORVPlayerText(kTextCode.GetClassId(), number) {
    TextStyle base(true);
    base.SetFace("Courier New");
    base.SetSize(12);
    SetBaseStyle(base);
  }
  // Runs of (text, style); a null style is the base style.
  void SetRuns(const std::vector<std::pair<std::string, TextStyle*>>& pieces) {
    Run* head = nullptr;
    Run** link = &head;
    for (const auto& [t, style] : pieces) {
      *link = NewRun(t.data(), int32_t(t.size()), style ? style : GetNamedBaseStyle());
      link = &(*link)->next;
    }
    *link = NewRun("\n", 1, GetNamedBaseStyle());
    ReplaceRuns(head);
    NormaliseRuns(nullptr, 0);
  }
  // A style over the base carrying one tag.
  TextStyle* Tagged(int32_t tag) {
    TextStyle wanted;
    wanted.SetParent(GetNamedBaseStyle());
    TagSet tags;
    tags.Add(tag);
    wanted.SetTags(tags);
    TextStyle* found = FindStyle(wanted);
    return found ? found : AddDerivedStyle(wanted);
  }
  // The laid-out text, lines joined by "|".
  std::string LaidOut() {
    std::string out;
    for (const Line* l = GetLines(); l; l = l->next) {
      if (!out.empty()) out += "|";
      for (const Run* r = l->runs; r; r = r->next) out += std::string(r->Text(), size_t(r->Length()));
    }
    return out;
  }
  // The tag effects laid over a tag, as the colour of the newest one.
  bool EffectColour(int32_t tag, COLORREF* colour) const {
    for (const auto& e : tagEffects)
      if (e->tag == tag) return e->style.GetColour(colour);
    return false;
  }
};

// Notes the scroll actions aimed at it.
class BarRecorder : public TestKind {
 public:
  explicit BarRecorder(int32_t number) : TestKind(number) {}
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    if (action && action->target == code)
      if (auto* s = dynamic_cast<ORVScrollbarObjectAction*>(action)) {
        reports.push_back(*s);
        return TRUE;
      }
    return TestKind::ReceiveAction(action, context);
  }
  std::vector<ORVScrollbarObjectAction> reports;
};

class TextObjectTest : public GraphicalTest {
 protected:
  TestTextObject* AddText(const ORVRect& r) {
    text = new TestTextObject;
    Props().rect = r;
    page->InsertAfter(text, nullptr);
    text->SetRect(r);
    return text;
  }
  BarRecorder* AddBar() {
    bar = new BarRecorder(7);
    bar->properties.rect = ORVRect(300, 0, 320, 100);
    page->InsertAfter(bar, nullptr);
    bar->SetRect(bar->properties.rect);
    Props().scrollBar = bar->code;
    return bar;
  }
  ORVTextProperties& Props() { return *text->GetTextProperties(); }
  BOOL Send(uint32_t verb, int32_t extra = 0) {
    ORVObjectAction a;
    a.target = text->code;
    a.actionCode = verb;
    a.viewCode = view->code;
    a.pageCode = page->code;
    a.extraValue = extra;
    ORVActionContext context(a);
    return text->ReceiveAction(&a, context);
  }
  BOOL Pointer(uint32_t verb, int32_t x, int32_t y) {
    ORVGraphicalObjectAction a;
    a.target = text->code;
    a.actionCode = verb;
    a.viewCode = view->code;
    a.pageCode = page->code;
    a.x = x;
    a.y = y;
    ORVActionContext context(a);
    return text->ReceiveAction(&a, context);
  }
  int32_t OriginY() {
    int32_t x = 0, y = 0;
    text->GetOrigin(&x, &y);
    return y;
  }
  // n paragraphs "line0" .. "line<n-1>".
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line" + std::to_string(i) + (i + 1 < n ? "\n" : "");
    return s;
  }

  TestTextObject* text = nullptr;
  BarRecorder* bar = nullptr;
};

}  // namespace text_object_test
