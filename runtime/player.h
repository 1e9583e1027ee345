// The player: the core of the application services, the receiver of the
// player's own verbs (0,0,1) and of the clock's ticks. The screen saver's
// application (player_app.h) completes it.
#pragma once

#include <cstdint>
#include <vector>

#include "library/list.h"
#include "orvfile/string.h"
#include "runtime/action_receiver.h"
#include "runtime/app.h"
#include "runtime/event_queue.h"
#include "runtime/receiver_directory.h"
#include "runtime/update_controller.h"

class ORVPrinter;
struct ORVBookmarkRequest;
class ORVPlayerGotoPageAction;
class ORVViewLink;
class ORVView;
class ORVPage;

// What the page change needs of a run view besides ORVViewLink.
class ORVPageChangeView {
 public:
  virtual ~ORVPageChangeView() = default;
  virtual ORVView* GetPageView() = 0;
  virtual BOOL HasPage() = 0;
  // All zero when no page is shown.
  virtual void GetShownPageCode(ORVObjectCode& out) = 0;
  virtual BOOL HistoryBack(ORVObjectCode& out) = 0;
  virtual BOOL HistoryForward(ORVObjectCode& out) = 0;
  virtual void HistoryPush(const ORVObjectCode& page) = 0;
  virtual BOOL IsTransitionDone() = 0;
};

// A view with a window of its own, as the page change asks the view layer
// for one.
struct ORVViewRequest {
  ORVObjectCode code;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  uint32_t style = 0;
};

// An owned object of a kind built above the player core: the part that
// creates it hands over its deleter too.
template <typename T>
struct ORVOwned {
  T* object = nullptr;
  void (*deleter)(T*) = nullptr;
  void Reset() {
    T* gone = object;
    object = nullptr;
    if (gone && deleter) deleter(gone);
  }
  // The old object goes first; then this one is held.
  void Adopt(T* o, void (*d)(T*)) {
    Reset();
    object = o;
    deleter = d;
  }
};

class ORVPlayer : public ORVActionReceiver, public ORVTimerTickReceiver, public ORVApp {
 public:
  ORVPlayer();
  ~ORVPlayer() override;

  // ORVActionReceiver
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;

  // ORVTimerTickReceiver: runs every queued action that is due.
  BOOL Tick(uint32_t now) override;

  // ORVApp
  ORVResourceManager* GetResourceManager() override { return resourceManager.object; }
  ORVSoundManager* GetSoundManager() override { return soundManager.object; }
  ORVReceiverDirectory* GetReceiverDirectory() override { return &receiverDirectory; }
  ORVFXManager* GetFXManager() override { return fxManager.object; }
  ORVPublicationFile* GetPublicationFile() override { return nullptr; }
  ORVFileManager* GetFileManager() override { return nullptr; }
  ORVPageManager* GetPageManager() override { return pageManager.object; }
  ORVUpdateController* GetUpdateController() override { return &updateController; }
  KZList<ORVVariable*, 1>* GetVariables() override { return variables; }
  ORVScoreManager* GetScoreManager() override { return scoreManager; }
  HINSTANCE GetInstanceHandle() override { return nullptr; }
  uint32_t GetLastTickTime() override { return lastTickTime; }
  ORVActionReceiver* FindObject(const ORVObjectCode& object, const ORVObjectCode& view,
                                const ORVObjectCode& page) override;
  int32_t PromptMissingFile(const char*, int32_t, int32_t) override { return 1; }
  void ReportPageNotFound(const ORVObjectCode&) override {}
  void ReservedHook() override {}
  [[noreturn]] void ThrowMidiError(int32_t code) override;
  [[noreturn]] void ThrowWaveError(int32_t code) override;
  void ReportSystemError(int32_t) override {}
  void ReportFileError(int32_t) override {}
  bool ConfirmInternetConnection() override { return false; }
  void PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) override;
  BOOL ExecuteAction(ORVObjectAction* action) override { return Deliver(action); }
  BOOL BroadcastAction(ORVObjectAction* action) override;
  ORVPublicationLink* GetPublication() override { return nullptr; }
  ORVPalette* GetPalette() override;
  bool AreViewsIdle() override;
  void LaunchSearcher() override {}
  void SetBusy(int32_t busy) override;
  int32_t IsBusy() override { return busyWord; }
  uint32_t GetPageClassId() override { return 0x40000; }

  // The player's own operations.
  virtual BOOL SelfCheck();
  // Any object of the publication's tree (a page, too), the first found.
  virtual ORVCodedObject* FindPublicationObject(const ORVObjectCode& code);
  virtual BOOL ReservedQuery(int32_t, int32_t, int32_t) = 0;
  virtual void ClosePrintProgress() = 0;
  virtual HWND ShowPrintProgress(int32_t unused) = 0;
  virtual int32_t ShouldContinuePrinting() = 0;
  virtual void BeginPrintJob() = 0;
  virtual void EndPrintJob() = 0;
  virtual BOOL ShowBookmarkDialog(ORVBookmarkRequest* request) = 0;
  // The entered password, or the empty string on Cancel.
  virtual ORVString AskExitPassword() = 0;
  virtual ORVPrinter* GetPrinter() = 0;
  virtual BOOL GoToPage(ORVObjectAction* action);
  virtual BOOL RequestExit(ORVObjectAction* action);
  virtual BOOL Exit(ORVObjectAction* action) = 0;
  virtual ORVViewLink* CreateView(const ORVObjectCode& page) = 0;
  // The view layer's maker of windowed views (set by its registration).
  typedef ORVViewLink* (*ViewMaker)(const ORVViewRequest& request);
  static void SetViewMaker(ViewMaker maker);
  // A new view for the page's chapter through the maker, titled and
  // appended to the list; null when none can be made.
  ORVViewLink* MakeViewFor(ORVPage* page);
  // The page change behind GoToPage, and the views' end with the show.
  BOOL ChangePage(ORVObjectAction* action);
  void CloseAllViews();

  BOOL Deliver(ORVObjectAction* action);
  void RefreshViews();

  // The run views, in creation order; the player owns them.
  void AppendView(ORVViewLink* view);
  void RemoveView(ORVViewLink* view);
  ORVViewLink* GetFirstView() const { return runViews.empty() ? nullptr : runViews.front(); }
  const std::vector<ORVViewLink*>& GetViews() const { return runViews; }
  void DeleteViews();

  // Set by the publication reader.
  void SetOleFlag(bool set) { oleFlag = set; }
  void SetSearchDictionary(std::vector<uint8_t> bytes) { searchDictionary = std::move(bytes); }

  ORVEventQ* GetEventQueue() { return eventQueue; }
  ORVIdleTimer& GetIdleTimer() { return idleTimer; }
  bool IsExitDialogOpen() const { return exitDialogOpen; }

  // The managers built above the player core are handed over by the part
  // that makes them, with the means to delete them; the player owns them
  // from then on. A receiver given here answers the manager's reserved code.
  void AdoptResourceManager(ORVResourceManager* m, void (*deleter)(ORVResourceManager*));
  // A new resource manager of the show's own, replacing any.
  void MakeResourceManager();
  void AdoptSoundManager(ORVSoundManager* m, void (*deleter)(ORVSoundManager*), ORVActionReceiver* receiver);
  void AdoptFXManager(ORVFXManager* m, void (*deleter)(ORVFXManager*));
  void AdoptPageManager(ORVPageManager* m, void (*deleter)(ORVPageManager*));
  void AdoptScoreManager(ORVScoreManager* m, void (*deleter)(ORVScoreManager*), KZList<ORVVariable*, 1>* variables,
                         ORVActionReceiver* receiver);

  // Receivers with reserved codes, set by whoever creates them.
  ORVActionReceiver* soundManagerReceiver = nullptr;
  ORVActionReceiver* scoreManagerReceiver = nullptr;
  ORVActionReceiver* printerReceiver = nullptr;

 protected:
  // Exit and RequestExit share this: the exit request as a go-to action
  // (plain actions act as if aimed at the main view and no page).
  static ORVPlayerGotoPageAction AsGotoAction(const ORVObjectAction& action);
  // The dialog-open mark around the exit password question.
  BOOL ExitWithPassword(const ORVObjectAction& action);
  virtual void ShowWrongPassword();

  bool searcherOpen = false;
  ORVOwned<ORVResourceManager> resourceManager;
  ORVOwned<ORVSoundManager> soundManager;
  ORVUpdateController updateController;
  ORVOwned<ORVScoreManager> scoreManagerOwned;
  ORVScoreManager* scoreManager = nullptr;
  KZList<ORVVariable*, 1>* variables = nullptr;
  ORVOwned<ORVFXManager> fxManager;
  ORVOwned<ORVPageManager> pageManager;
  ORVIdleTimer idleTimer;
  ORVEventQ* eventQueue = nullptr;
  ORVTimerWindow* timerWindow = nullptr;
  uint32_t lastTickTime = 0;
  std::vector<ORVViewLink*> runViews;
  ORVReceiverDirectory receiverDirectory;
  bool exitDialogOpen = false;
  bool oleFlag = false;
  std::vector<uint8_t> searchDictionary;
  int32_t busyWord = 0;
  int32_t broadcastDepth = 0;
};
