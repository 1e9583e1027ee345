// Stand-ins for the parts above the player core: views, page instances and
// a publication, plus a receiver that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "orvfile/compiled_file.h"
#include "orvfile/win32_file.h"
#include "runtime/action_receiver.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/player_app.h"
#include "tests/support/action_record_reader.h"
#include "tests/support/temp_file.h"
#include "tools/container_writer.h"

namespace runtime_test {

// A receiver that records every action it gets and answers `answer`.
class Recorder : public ORVActionReceiver {
 public:
  // The class id and number form the own code. The body registers nothing: a test calls Register()
  // or adds the receiver to a directory itself.
  Recorder(ORVObjectCode own, ORVObjectCode view = {0, 0, 0}, ORVObjectCode page = {0, 0, 0})
      : ORVActionReceiver(own.GetClassId(), own.number), viewCode(view), pageCode(page) {}
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    // Stored as a copy of the base ORVObjectAction, so the record outlives the action, but the
    // fields of a derived action are not kept. onAction gets the original pointer and can still
    // cast it.
    received.push_back(*action);
    contexts.push_back(context.view);
    // Runs after the action is recorded and before `answer` is read, so a hook sees the action in
    // `received` and can still change the result.
    if (onAction) onAction(action);
    return answer;
  }
  // Both codes come from public fields at the time of the call, so a test can move a receiver to
  // another address after adding it.
  ORVObjectCode GetViewCode() const override { return viewCode; }
  ORVObjectCode GetPageCode() const override { return pageCode; }

  ORVObjectCode viewCode, pageCode;
  BOOL answer = TRUE;
  std::vector<ORVObjectAction> received;
  std::vector<ORVViewLink*> contexts;
  std::function<void(ORVObjectAction*)> onAction;
};

class TestInstance : public ORVPageInstanceLink {
 public:
  TestInstance(ORVObjectCode view, ORVObjectCode page) : view(view), page(page) {}
  ORVObjectCode GetViewCode() override { return view; }
  ORVObjectCode GetPageCode() override { return page; }
  // Stops at the first object for which f returns false; the remaining ones are not visited.
  void ForEachObject(const std::function<bool(const ORVObjectCode&)>& f) override {
    for (const ORVObjectCode& c : objects)
      if (!f(c)) return;
  }
  ORVObjectCode view, page;
  std::vector<ORVObjectCode> objects;
};

class TestView : public ORVActionReceiver, public ORVViewLink {
 public:
  // The class id holds the category in the low 16 bits and the type in the high 16: 0 | 3 << 16 =
  // 0x00030000, so TestView{1} has the code (0,3,1).
  explicit TestView(int32_t number, HWND window = nullptr)
      : ORVActionReceiver(uint32_t(0) | uint32_t(3) << 16, number), window(window) {}
  ORVActionReceiver* GetReceiver() override { return this; }
  // Null until Show has been called.
  ORVPageInstanceLink* GetPageInstance() override { return instance.get(); }
  HWND GetWindow() override { return window; }
  void Refresh() override { ++refreshes; }
  void PreloadNextPage() override { ++preloads; }
  // Returns the state before the call and leaves idle set. A test that clears `idle` gets one
  // false, then true until it clears it again.
  bool TestAndSetIdle() override {
    ++idleAsked;
    bool was = idle;
    idle = true;
    return was;
  }
  void ApplyCursor() override { ++cursorApplied; }
  // With *handled false, the returned 0 is not to be taken as the message's result.
  LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM, bool* handled) override {
    *handled = false;
    return 0;
  }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext&) override {
    received.push_back(action->actionCode);
    return TRUE;
  }
  // Replaces the previous instance and destroys it, so a pointer obtained earlier from
  // GetPageInstance is no longer valid. The view's own code becomes the instance's view code.
  void Show(ORVObjectCode page, std::vector<ORVObjectCode> objects = {}) {
    instance = std::make_unique<TestInstance>(code, page);
    instance->objects = std::move(objects);
  }

  HWND window;
  std::unique_ptr<TestInstance> instance;
  int refreshes = 0, preloads = 0, idleAsked = 0, cursorApplied = 0;
  bool idle = true;
  std::vector<uint32_t> received;
};

class TestPublication : public ORVActionReceiver, public ORVPublicationLink {
 public:
  // 0 | 1 << 16 with number 0 gives the code (0,1,0), the folder that the dialogs scenario writes
  // for its publication.
  TestPublication() : ORVActionReceiver(uint32_t(0) | uint32_t(1) << 16, 0) {}
  // Returns a reference to the public field, so settings changed after the publication was adopted
  // still take effect at the next read.
  const ORVPublicationSettings& GetSettings() override { return settings; }
  ORVObjectCode GetFirstPageCode() override { return firstPage; }
  // A std::string cannot be assigned from a null pointer, so null is stored as an empty name.
  void SetFileName(const char* name) override { fileName = name ? name : ""; }
  ORVActionReceiver* GetReceiver() override { return this; }
  // Finds nothing for every code, so lookups through the publication end in null.
  ORVCodedObject* FindObject(const ORVObjectCode&) override { return nullptr; }
  ORVPalette* GetPalette() override { return nullptr; }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext&) override {
    received.push_back(action->actionCode);
    return TRUE;
  }

  ORVPublicationSettings settings;
  ORVObjectCode firstPage{0, 0, 0};
  std::string fileName;
  std::vector<uint32_t> received;
};

// A player that records the page changes asked of it.
class TestApp : public ORVPlayerApp {
 public:
  TestApp() : ORVPlayerApp(nullptr) {}
  // An action of another type is refused without being recorded. A goto action is recorded even
  // when showPages is false, so a test can check the request and its refusal together.
  BOOL GoToPage(ORVObjectAction* action) override {
    auto* go = dynamic_cast<ORVPlayerGotoPageAction*>(action);
    if (!go) return FALSE;
    pagesAsked.push_back(go->targetPageCode);
    return showPages ? TRUE : FALSE;
  }
  ORVString AskExitPassword() override {
    ++passwordAsked;
    // The hook runs before nextEntry is read, so it can supply the entry for this very question or
    // inspect the player while the question is open.
    if (onAsk) onAsk();
    return ORVString(nextEntry.c_str());
  }
  void ShowWrongPassword() override { ++wrongPasswordShown; }
  // The queue and the tick, without a timer window.
  void StartQueue() { eventQueue = new ORVEventQ; }
  // One object is passed in both roles, as receiver and as publication link. The returned pointer
  // lets a test fill in settings and firstPage afterwards.
  TestPublication* UsePublication() {
    auto* p = new TestPublication;
    AdoptPublication(p, p);
    return p;
  }

  bool showPages = true;
  std::vector<ORVObjectCode> pagesAsked;
  std::string nextEntry;
  int passwordAsked = 0;
  int wrongPasswordShown = 0;
  std::function<void()> onAsk;
};

// A file removed when the test ends.
class TempFile : public orv::test::TempBytesFile {
 public:
  explicit TempFile(const orv::writer::Bytes& bytes, const char* suffix = ".orv")
      : TempBytesFile(bytes, "runtime", suffix) {}
};

using Opened = orv::test::OpenedCopy;

using orv::test::OpenTop;

// The zero view and page defaults match those of Recorder, so naming the target alone addresses a
// Recorder built from its own code. The action is returned by value; for PostAction, the wrap
// scenario makes a heap copy of it.
inline ORVObjectAction MakeAction(ORVObjectCode target, uint32_t code, ORVObjectCode view = {0, 0, 0},
                                  ORVObjectCode page = {0, 0, 0}) {
  ORVObjectAction a;
  a.target = target;
  a.actionCode = code;
  a.viewCode = view;
  a.pageCode = page;
  return a;
}

}  // namespace runtime_test
