/*
 * Routes actions to their receivers, at once or when a queued one falls due, and owns the run
 * views and managers they act on. Deliver finds the receiver through FindObject and hands it the
 * action; BroadcastAction does so for the objects of the shown pages, and Tick for due queue
 * entries, refreshing the views as it goes. The player is a receiver too: its own verbs arrive in
 * ReceiveAction, where an exit request may first lead to an exit page. Other code reaches the
 * living player through gORVApp.
 */
#include "runtime/player.h"

#include <algorithm>
#include <memory>

#include "library/exception.h"
#include "orvfile/resource_manager.h"
#include "orvfile/resource_services.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/event_condition.h"
#include "runtime/links.h"
#include "runtime/object_container.h"
#include "runtime/object_action.h"
#include "runtime/time.h"

ORVApp* gORVApp = nullptr;

namespace {

// Broadcasts that trigger broadcasts (a medium's start announcing itself)
// nest; a publication whose events answer each other must not recurse
// without bound.
constexpr int32_t kMaxBroadcastDepth = 16;

const ORVObjectCode kZero(0, 0, 0);

// What the resource manager below the application asks of it, answered by
// the application of the moment.
class ApplicationResourceServices : public ORVResourceServices {
 public:
  uint32_t GetLastTickTime() override { return gORVApp ? gORVApp->GetLastTickTime() : 0; }
  int32_t PromptMissingFile(const char* path, int32_t flag1, int32_t flag2) override {
    return gORVApp ? gORVApp->PromptMissingFile(path, flag1, flag2) : 1;
  }
  void ReportFileError(int32_t code) override {
    if (gORVApp) gORVApp->ReportFileError(code);
  }
  ORVFileManager* GetFileManager() override { return gORVApp ? gORVApp->GetFileManager() : nullptr; }
};

// Holds no application itself but reads gORVApp on each call, so it stays usable between players
// and answers with defaults when there is none.
ApplicationResourceServices gApplicationResourceServices;

}  // namespace

ORVPlayer::ORVPlayer() : ORVActionReceiver(0, 1) {
  gORVApp = this;
  ORVResourceServices::Install(&gApplicationResourceServices);
}

ORVPlayer::~ORVPlayer() {
  // Views go first, while the queue and the managers they may call still exist.
  DeleteViews();
  delete timerWindow;
  timerWindow = nullptr;
  delete eventQueue;
  eventQueue = nullptr;
  soundManager.Reset();
  pageManager.Reset();
  // These three only borrow from the score manager, so they are cleared before its owner deletes
  // it.
  variables = nullptr;
  scoreManager = nullptr;
  scoreManagerReceiver = nullptr;
  scoreManagerOwned.Reset();
  fxManager.Reset();
  resourceManager.Reset();
  // Cleared last: what was deleted above may still reach the application.
  if (gORVApp == this) gORVApp = nullptr;
}

void ORVPlayer::AdoptResourceManager(ORVResourceManager* m, void (*deleter)(ORVResourceManager*)) {
  resourceManager.Adopt(m, deleter);
}

void ORVPlayer::MakeResourceManager() {
  // The new manager is constructed before Adopt deletes the old one, so both exist for a moment.
  AdoptResourceManager(new ORVResourceManager, [](ORVResourceManager* m) { delete m; });
}

void ORVPlayer::AdoptSoundManager(ORVSoundManager* m, void (*deleter)(ORVSoundManager*),
                                  ORVActionReceiver* receiver) {
  // Cleared before the old manager is deleted, so FindObject cannot hand out its receiver
  // meanwhile. A null manager leaves the receiver null, whatever was passed.
  soundManagerReceiver = nullptr;
  soundManager.Adopt(m, deleter);
  soundManagerReceiver = m ? receiver : nullptr;
}

void ORVPlayer::AdoptFXManager(ORVFXManager* m, void (*deleter)(ORVFXManager*)) { fxManager.Adopt(m, deleter); }

void ORVPlayer::AdoptPageManager(ORVPageManager* m, void (*deleter)(ORVPageManager*)) {
  pageManager.Adopt(m, deleter);
}

void ORVPlayer::AdoptScoreManager(ORVScoreManager* m, void (*deleter)(ORVScoreManager*),
                                  KZList<ORVVariable*, 1>* list, ORVActionReceiver* receiver) {
  scoreManager = nullptr;
  variables = nullptr;
  scoreManagerReceiver = nullptr;
  scoreManagerOwned.Adopt(m, deleter);
  scoreManager = m;
  variables = m ? list : nullptr;
  scoreManagerReceiver = m ? receiver : nullptr;
}

void ORVPlayer::AppendView(ORVViewLink* view) {
  if (view) runViews.push_back(view);
}

void ORVPlayer::RemoveView(ORVViewLink* view) {
  // Only takes the view off the list; deleting it is then up to the caller. A view that is not
  // listed changes nothing.
  runViews.erase(std::remove(runViews.begin(), runViews.end(), view), runViews.end());
}

void ORVPlayer::DeleteViews() {
  while (!runViews.empty()) {
    ORVViewLink* view = runViews.front();
    // Off the list before the delete, so a view that calls RemoveView while it dies finds nothing
    // to remove, and the list holds no dead pointer.
    runViews.erase(runViews.begin());
    delete view;
  }
}

// Run views come first, then the reserved codes, then the directory. Code 0,0,2 ends at the sound
// manager's receiver even when that is null, while 0,0,3 is not reserved and goes on to the
// directory, as does a type 3 code that no run view has.
ORVActionReceiver* ORVPlayer::FindObject(const ORVObjectCode& object, const ORVObjectCode& view,
                                         const ORVObjectCode& page) {
  if (object.type == 3) {
    for (ORVViewLink* v : runViews) {
      ORVActionReceiver* r = v->GetReceiver();
      if (r && r->code.Equals(object)) return r;
    }
  }
  if (object.category == 0 && object.type == 0) {
    switch (object.number) {
      case 1:
        return this;
      case 2:
        return soundManagerReceiver;
      case 4:
        return scoreManagerReceiver;
      case 12:
        return printerReceiver;
      default:
        break;
    }
  }
  if (object.category == 0 && object.type == 1) {
    ORVPublicationLink* publication = GetPublication();
    return publication ? publication->GetReceiver() : nullptr;
  }
  return receiverDirectory.Find(object, view, page);
}

BOOL ORVPlayer::Deliver(ORVObjectAction* action) {
  if (!action) return FALSE;
  ORVActionContext context(*action);
  ORVActionReceiver* receiver = FindObject(action->target, action->viewCode, action->pageCode);
  if (!receiver) return FALSE;
  return receiver->ReceiveAction(action, context);
}

BOOL ORVPlayer::BroadcastAction(ORVObjectAction* action) {
  // The outermost broadcast sees depth 0 and the sixteenth nested one sees 15; a seventeenth sees
  // 16 and returns FALSE without delivering anything.
  if (!action || broadcastDepth >= kMaxBroadcastDepth) return FALSE;
  // One clone serves all deliveries. It is readdressed for each object, so the caller's action
  // keeps its own target, view and page.
  std::unique_ptr<ORVObjectAction> clone(action->Clone());
  BOOL any = FALSE;
  ++broadcastDepth;
  try {
    // A copy: a delivery may open or close views.
    std::vector<ORVViewLink*> views = runViews;
    for (ORVViewLink* view : views) {
      // An earlier delivery may have removed this view, so its pointer is used only while it is
      // still listed. Views opened during the broadcast are not visited.
      if (std::find(runViews.begin(), runViews.end(), view) == runViews.end()) continue;
      ORVPageInstanceLink* instance = view->GetPageInstance();
      if (!instance) continue;
      clone->viewCode = instance->GetViewCode();
      clone->pageCode = instance->GetPageCode();
      instance->ForEachObject([&](const ORVObjectCode& objectCode) {
        clone->target = objectCode;
        if (Deliver(clone.get())) any = TRUE;
        return true;
      });
    }
  } catch (...) {
    // Without this, each broadcast that throws would use up one level for good, until all later
    // ones were refused.
    --broadcastDepth;
    throw;
  }
  --broadcastDepth;
  return any;
}

void ORVPlayer::PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) {
  // The caller gives up action and condition in either case, so without a queue they are deleted
  // here.
  if (!eventQueue) {
    delete action;
    delete condition;
    return;
  }
  // Counted from the clock rather than from lastTickTime, which may lag behind and would shorten
  // the delay.
  eventQueue->Insert(EventDueTime(timeGetTime(), delay), action, condition);
}

BOOL ORVPlayer::Tick(uint32_t now) {
  lastTickTime = now;
  if (!eventQueue) return TRUE;
  bool any = false;
  bool havePrevious = false;
  uint32_t previous = 0;
  ORVObjectAction* a = nullptr;
  ORVEventCondition* c = nullptr;
  uint32_t due = 0;
  // Each entry is popped before it runs, so nested ticks (a modal dialog's
  // timer) never run an entry twice.
  while (eventQueue && eventQueue->PopDue(lastTickTime, &a, &c, &due)) {
    std::unique_ptr<ORVObjectAction> action(a);
    std::unique_ptr<ORVEventCondition> condition(c);
    any = true;
    // Entries due at the same time share one refresh: dues of 100, 100 and 150 refresh once before
    // the third action and once after the loop.
    if (havePrevious && due != previous) RefreshViews();
    // The condition is tested when the entry falls due, not when it was posted. If it fails, the
    // action is dropped, not queued again.
    if (!condition || condition->Evaluate()) ExecuteAction(action.get());
    previous = due;
    havePrevious = true;
  }
  if (any) RefreshViews();
  return TRUE;
}

void ORVPlayer::RefreshViews() {
  std::vector<ORVViewLink*> views = runViews;
  for (ORVViewLink* view : views) view->Refresh();
}

ORVPalette* ORVPlayer::GetPalette() {
  ORVPublicationLink* publication = GetPublication();
  return publication ? publication->GetPalette() : nullptr;
}

// Stops at the first view that is not idle, so the views after it are not tested or set. With no
// views the answer is true.
bool ORVPlayer::AreViewsIdle() {
  for (ORVViewLink* view : runViews)
    if (!view->TestAndSetIdle()) return false;
  return true;
}

void ORVPlayer::SetBusy(int32_t busy) {
  // Stored before the cursors are applied, so a view that asks IsBusy gets the new value.
  busyWord = busy;
  for (ORVViewLink* view : runViews) view->ApplyCursor();
}

// Throws a pointer, as ThrowWaveError does, so a handler must catch the pointer type; catching by
// reference would miss it.
void ORVPlayer::ThrowMidiError(int32_t code) { throw new ORVMidiErrorException(code); }

void ORVPlayer::ThrowWaveError(int32_t code) { throw new ORVWaveErrorException(code); }

BOOL ORVPlayer::SelfCheck() {
  if (eventQueue) eventQueue->SelfCheck();
  if (ORVPublicationLink* publication = GetPublication()) publication->SelfCheck();
  return code.category == 0;
}

ORVCodedObject* ORVPlayer::FindPublicationObject(const ORVObjectCode& objectCode) {
  ORVPublicationLink* publication = GetPublication();
  return publication ? publication->FindObject(objectCode) : nullptr;
}

// TRUE means the verb was recognized, not that it succeeded: the results of GoToPage, RequestExit
// and Exit are not passed on.
BOOL ORVPlayer::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  switch (action->actionCode) {
    case orv::action::kBeep:
      MessageBeep(0xFFFFFFFF);
      return TRUE;
    case orv::action::kGoToPage:
      GoToPage(action);
      return TRUE;
    case orv::action::kRequestExit:
      RequestExit(action);
      return TRUE;
    case orv::action::kExit:
      Exit(action);
      return TRUE;
    case orv::action::kOpenSearcher:
      LaunchSearcher();
      return TRUE;
    default:
      return ORVActionReceiver::ReceiveAction(action, context);
  }
}

BOOL ORVPlayer::GoToPage(ORVObjectAction* action) { return ChangePage(action); }

ORVPlayerGotoPageAction ORVPlayer::AsGotoAction(const ORVObjectAction& action) {
  if (auto* go = dynamic_cast<const ORVPlayerGotoPageAction*>(&action)) return *go;
  ORVPlayerGotoPageAction go;
  // Copies just the base part, which also overwrites the code, so the code is set again below: a
  // plain action numbered 7 becomes 3,3,7.
  static_cast<ORVObjectAction&>(go) = action;
  go.code = ORVObjectCode(3, 3, action.code.number);
  go.targetViewCode = orv::code::kAnyView;
  go.targetPageCode = orv::code::kNone;
  return go;
}

BOOL ORVPlayer::RequestExit(ORVObjectAction* action) {
  ORVPublicationLink* publication = GetPublication();
  if (publication && (publication->GetSettings().flags & orv::pubflag::kExitPage)) {
    const ORVPublicationSettings& settings = publication->GetSettings();
    bool shown = false;
    for (ORVViewLink* view : runViews) {
      ORVPageInstanceLink* instance = view->GetPageInstance();
      if (instance && instance->GetPageCode().Equals(settings.exitPage)) shown = true;
    }
    // The first request shows the exit page; a request made while some view already shows it goes
    // on to the exit itself.
    if (!shown) {
      ORVPlayerGotoPageAction go = AsGotoAction(*action);
      go.targetPageCode = settings.exitPage;
      GoToPage(&go);
      if (settings.exitDelay != -1) {
        auto* exit = new ORVPlayerGotoPageAction(orv::action::kExit, orv::code::kNone, orv::code::kNone);
        // Negative or huge delays from the file must not wrap into "now".
        PostAction(orv::ClampDelayMs(int64_t(settings.exitDelay) * 1000), exit, nullptr);
      }
      return TRUE;
    }
  }
  // Changes the caller's action in place, so Exit receives an exit action instead of a request.
  action->actionCode = orv::action::kExit;
  Exit(action);
  return TRUE;
}

void ORVPlayer::ShowWrongPassword() {}

BOOL ORVPlayer::ExitWithPassword(const ORVObjectAction&) {
  // Queued actions can still run while the dialog is open, so a second exit could arrive here; it
  // is refused instead of opening another dialog.
  if (exitDialogOpen) return FALSE;
  ORVPublicationLink* publication = GetPublication();
  if (publication && (publication->GetSettings().flags & orv::pubflag::kExitPassword)) {
    exitDialogOpen = true;
    ORVString entered;
    try {
      entered = AskExitPassword();
    } catch (...) {
      // Left set, the mark would make every later call return FALSE.
      exitDialogOpen = false;
      throw;
    }
    exitDialogOpen = false;
    const KZString& password = publication->GetSettings().exitPassword;
    // Compared without an early exit, so timing does not tell how much matched.
    bool same = entered.Length() == password.Length();
    unsigned diff = 0;
    const char* a = entered.CStrOrEmpty();
    const char* b = password.CStrOrEmpty();
    int32_t n = std::min(entered.Length(), password.Length());
    // OR keeps any difference found: 'b' against 'c' gives 1, and later equal characters cannot
    // clear it. Only the shorter length is read; unequal lengths have already failed.
    for (int32_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    same = same && diff == 0;
    if (!same) {
      // Cancel also yields an empty string, so an empty answer is refused without a message.
      if (entered.Length() > 0) ShowWrongPassword();
      return FALSE;
    }
  }
  // Only posts the quit message; the program runs on until its message loop retrieves it.
  PostQuitMessage(0);
  return TRUE;
}
