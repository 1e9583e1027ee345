// Test doubles for the document model: an object kind that records its
// start, show and hide, a view that starts what it is given at once, and a
// player with the page cache, a variable list and a recorded queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/win32_file.h"
#include "platform/crt/rand.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "runtime/event_condition.h"
#include "runtime/fx_manager.h"
#include "runtime/links.h"
#include "runtime/object.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/page_manager.h"
#include "runtime/player_app.h"
#include "runtime/publication.h"
#include "runtime/resource_object.h"
#include "runtime/variable.h"
#include "runtime/view.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace document_test {

// What test objects did, in order: "S7" start of object 7, "+7@d" show at
// depth d, "-7@d" hide.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

constexpr int16_t kTestCategory = 7;
constexpr int16_t kTestType = 1;

// A page object kind of the tests' own, (7,1): events and children only.
class TestObject : public ORVObject {
 public:
  TestObject(uint32_t classId, int32_t number) : ORVObject(classId, number) {}
  ORVObjectProperties* GetProperties() override { return &properties; }
  ORVObject* Clone() const override {
    auto* copy = new TestObject(*this);
    copy->properties.CopyFrom(properties);
    return copy;
  }
  void Start() override {
    Log().push_back("S" + std::to_string(code.number));
    ORVObject::Start();
  }
  void Show(int32_t depth) override {
    Log().push_back("+" + std::to_string(code.number) + "@" + std::to_string(depth));
    ORVObject::Show(depth);
  }
  void Hide(int32_t depth) override {
    Log().push_back("-" + std::to_string(code.number) + "@" + std::to_string(depth));
    ORVObject::Hide(depth);
  }
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override {
    received.push_back(action->actionCode);
    if (onAction) onAction(action);
    return ORVObject::ReceiveAction(action, context);
  }

  ORVObjectObjectProperties properties;
  std::vector<uint32_t> received;
  std::function<void(ORVObjectAction*)> onAction;

 protected:
  TestObject(const TestObject& source) : ORVObject(source) {}
};

// (7,2): a test object that is a resource.
class TestResource : public ORVResourceObject {
 public:
  TestResource(uint32_t classId, int32_t number) : ORVResourceObject(classId, number) {}
  ORVObject* Clone() const override { return new TestResource(*this); }
  int32_t AcquireResource(int32_t) override { return 0; }
  int32_t GetResourceType() override { return 0; }
  int32_t RegisterPageUse(const ORVObjectCode& page) override {
    pages.push_back(page);
    return 0;
  }
  std::vector<ORVObjectCode> pages;

 protected:
  TestResource(const TestResource& source) : ORVResourceObject(source) {}
};

inline void RegisterClasses() {
  orv::RegisterRuntimeClasses();
  orv::RegisterDocumentClasses();
  ORVClassRegistry::Instance()->Register(kTestCategory, kTestType, [](uint32_t c, int32_t n) -> ORVCodedObject* {
    return new TestObject(c, n);
  });
  ORVClassRegistry::Instance()->Register(kTestCategory, 2, [](uint32_t c, int32_t n) -> ORVCodedObject* {
    return new TestResource(c, n);
  });
}

// A view that shows at once: entering starts the instance.
class TestView : public ORVActionReceiver, public ORVView, public ORVViewLink {
 public:
  explicit TestView(int32_t number, bool interactive = true)
      : ORVActionReceiver(0u | 3u << 16, number), interactive(interactive) {}
  // ORVView
  ORVObjectCode GetViewCode() override { return code; }
  BOOL IsInteractive() override { return interactive ? TRUE : FALSE; }
  void SetPage(ORVPageInstance* i) override { instance = i; }
  void EnterPage() override {
    ++entered;
    if (instance && startOnEnter) instance->Start();
  }
  void LeavePage(ORVPageInstance*) override {
    ++left;
    instance = nullptr;
  }
  void InvalidateAll() override { ++invalidated; }
  ORVDrawingSurface* GetDrawingSurface() override { return nullptr; }
  // ORVViewLink
  ORVActionReceiver* GetReceiver() override { return this; }
  ORVPageInstanceLink* GetPageInstance() override { return instance; }
  HWND GetWindow() override { return nullptr; }
  void Refresh() override {}
  void PreloadNextPage() override {}
  bool TestAndSetIdle() override { return true; }
  void ApplyCursor() override {}
  LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM, bool* handled) override {
    *handled = false;
    return 0;
  }

  bool interactive;
  bool startOnEnter = true;
  ORVPageInstance* instance = nullptr;
  int entered = 0, left = 0, invalidated = 0;
};

// A posted or delivered action as the tests see it.
struct Seen {
  uint32_t code;
  uint32_t delay;
  ORVObjectCode target, view, page;
  bool withCondition;
};

class DocApp : public ORVPlayerApp {
 public:
  DocApp() : ORVPlayerApp(nullptr) {
    variables = &variableList;
    eventQueue = new ORVEventQ;
  }
  ~DocApp() override {
    for (ORVViewLink* v : std::vector<ORVViewLink*>(runViews)) RemoveView(v);
    // Pages forget themselves in the page cache while it still exists.
    DeletePublication();
    KZListCursorGuard guard(variableList);
    ORVVariable* v = nullptr;
    if (guard.Acquire())
      for (bool more = variableList.FirstAt(v, guard.Index()); more; more = variableList.NextAt(v, guard.Index()))
        delete v;
    guard.Release();
    variableList.RemoveAll();
    variables = nullptr;
  }

  // Without the cache, pages built in memory count as loaded.
  ORVPageManager* GetPageManager() override { return withPageManager ? &pageManager : nullptr; }
  ORVFXManager* GetFXManager() override { return &fxManager; }
  void PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) override {
    posted.push_back({action->actionCode, delay, action->target, action->viewCode, action->pageCode, condition != nullptr});
    if (recordOnly) {
      delete action;
      delete condition;
      return;
    }
    ORVPlayer::PostAction(delay, action, condition);
  }
  BOOL BroadcastAction(ORVObjectAction* action) override {
    broadcasts.push_back(action->actionCode);
    if (auto* v = dynamic_cast<ORVVariableChangedAction*>(action)) noticed.push_back(v->variableName.CStrOrEmpty());
    return ORVPlayer::BroadcastAction(action);
  }
  BOOL GoToPage(ORVObjectAction* action) override {
    if (auto* go = dynamic_cast<ORVPlayerGotoPageAction*>(action)) pagesAsked.push_back(go->targetPageCode);
    return TRUE;
  }
  BOOL ExecuteAction(ORVObjectAction* action) override {
    executed.push_back({action->actionCode, 0, action->target, action->viewCode, action->pageCode, false});
    if (auto* store = dynamic_cast<ORVStoreInfoObjectAction*>(action)) {
      ORVVariable* v = FindOrCreateVariable(&variableList, store->variableName.CStrOrEmpty());
      if (store->replace)
        v->SetText(store->sourceText.CStrOrEmpty());
      else
        v->AppendText(store->sourceText.CStrOrEmpty());
      return TRUE;
    }
    return ORVPlayer::ExecuteAction(action);
  }

  // Reads the publication of the file at path.
  ORVPlayerPublication* Open(const std::string& path) {
    ORVExternalResourceIdentifier id;
    id.fileName = path.c_str();
    id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    MakePublicationFile(id);
    if (!ReadPublication()) return nullptr;
    return dynamic_cast<ORVPlayerPublication*>(GetPublication());
  }
  // Runs the queue for ms of virtual time in 10 ms steps.
  void RunFor(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      Sleep(10);
      Tick(timeGetTime());
    }
  }
  ORVVariable* Variable(const char* name) { return FindOrCreateVariable(&variableList, name); }

  ORVPlayerPageManager pageManager;
  ORVPlayerFXManager fxManager;
  KZList<ORVVariable*, 1> variableList;
  bool recordOnly = false;
  bool withPageManager = true;
  std::vector<Seen> posted, executed;
  std::vector<uint32_t> broadcasts;
  std::vector<std::string> noticed;
  std::vector<ORVObjectCode> pagesAsked;
};

// A file removed when the test ends.
class TempFile {
 public:
  explicit TempFile(const orv::writer::Container& c, const orv::writer::Faults& faults = {}) {
    static int counter = 0;
    path = testing::TempDir() + "document_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".orv";
    ok = c.WriteFile(path, faults);
  }
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path;
  bool ok = false;
};

// An opened container over the bytes, for reading single records.
struct Opened {
  explicit Opened(const orv::writer::Container& c) : temp(c), file(new KZWin32File(KZString(temp.path.c_str()))) {
    opened = file.Open(0, 0);
  }
  // Opens top-level slot 0.
  void OpenTop() {
    uint8_t id[4] = {0, 0, 0, 0};
    file.OpenFolder(id, 4, 0, 1, 1);
  }
  TempFile temp;
  ORVCompiledFile file;
  int32_t opened = 0;
};

// A test that reads publications written by the writer, with the test
// classes registered and the log cleared.
class PublicationReadingTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses();
    Log().clear();
  }
  // Writes the container and reads it with the application.
  ORVPlayerPublication* Read(const orv::writer::Container& c) {
    file = std::make_unique<TempFile>(c);
    publication = app.Open(file->path);
    return publication;
  }
  ORVPage* Page(int32_t n) {
    ORVPage* page = nullptr;
    publication->FindPage(ORVObjectCode(0, 4, n), &page);
    return page;
  }

  DocApp app;
  std::unique_ptr<TempFile> file;
  ORVPlayerPublication* publication = nullptr;
};

inline orv::writer::Code8 C8(int16_t c, int16_t t, int32_t n) { return orv::writer::Code8{c, t, n}; }

constexpr uint32_t kVersion = 0x4000003;

}  // namespace document_test
