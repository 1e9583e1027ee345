// The application services every part of the player reaches through one
// global pointer: the managers, the publication, the action services, the
// clock, the busy state and a few reporting hooks. One application exists
// per show; the pointer is null outside a show.
#pragma once

#include <cstdint>

#include "library/list.h"
#include "platform/types.h"

// What ORVApp::ReportSystemError is told failed.
namespace orv::syserr {
enum : int32_t {
  kRegisterClass = 1, kCreateWindow = 2, kPen = 3, kBrush = 4, kRegion = 5, kPaletteSelection = 6,
  kRestoreDC = 7, kSetTimer = 8, kBitmap = 9, kMemoryDC = 10, kBitBlt = 11, kStretchBlt = 12,
  kSelectObject = 14, kStretchDIBits = 15, kFont = 16,
};
}  // namespace orv::syserr

// What ORVApp::ThrowWaveError is told failed.
namespace orv::waveerr {
enum : int32_t { kWrite = 1, kPrepare = 2, kUnprepare = 3, kReset = 4 };
}  // namespace orv::waveerr

class ORVResourceManager;
class ORVSoundManager;
class ORVReceiverDirectory;
class ORVFXManager;
class ORVPublicationFile;
class ORVFileManager;
class ORVPageManager;
class ORVUpdateController;
class ORVVariable;
class ORVScoreManager;
class ORVActionReceiver;
class ORVObjectAction;
class ORVEventCondition;
class ORVPublicationLink;  // the publication as the player sees it (runtime/publication_link.h)
class ORVPalette;
class ORVObjectCode;

class ORVApp {
 public:
  virtual ~ORVApp() = default;

  virtual ORVResourceManager* GetResourceManager() = 0;
  virtual ORVSoundManager* GetSoundManager() = 0;
  virtual ORVReceiverDirectory* GetReceiverDirectory() = 0;
  virtual ORVFXManager* GetFXManager() = 0;
  virtual ORVPublicationFile* GetPublicationFile() = 0;
  virtual ORVFileManager* GetFileManager() = 0;
  virtual ORVPageManager* GetPageManager() = 0;
  virtual ORVUpdateController* GetUpdateController() = 0;
  virtual KZList<ORVVariable*, 1>* GetVariables() = 0;
  virtual ORVScoreManager* GetScoreManager() = 0;
  virtual HINSTANCE GetInstanceHandle() = 0;
  virtual uint32_t GetLastTickTime() = 0;
  // The receiver at that address, or null.
  virtual ORVActionReceiver* FindObject(const ORVObjectCode& object, const ORVObjectCode& view,
                                        const ORVObjectCode& page) = 0;
  // A needed file cannot be opened: 1 gives up, 2 asks the caller to retry.
  virtual int32_t PromptMissingFile(const char* path, int32_t flag1, int32_t flag2) = 0;
  virtual void ReportPageNotFound(const ORVObjectCode& page) = 0;
  virtual void ReservedHook() = 0;
  // Both throw a new exception by pointer.
  [[noreturn]] virtual void ThrowMidiError(int32_t code) = 0;
  [[noreturn]] virtual void ThrowWaveError(int32_t code) = 0;
  virtual void ReportSystemError(int32_t code) = 0;
  virtual void ReportFileError(int32_t code) = 0;
  virtual bool ConfirmInternetConnection() = 0;
  // The queue takes ownership of the action and the condition.
  virtual void PostAction(uint32_t delay, ORVObjectAction* action, ORVEventCondition* condition) = 0;
  // The caller keeps the action.
  virtual BOOL ExecuteAction(ORVObjectAction* action) = 0;
  virtual BOOL BroadcastAction(ORVObjectAction* action) = 0;
  virtual ORVPublicationLink* GetPublication() = 0;
  virtual ORVPalette* GetPalette() = 0;
  virtual bool AreViewsIdle() = 0;
  virtual void LaunchSearcher() = 0;
  virtual void SetBusy(int32_t busy) = 0;
  virtual int32_t IsBusy() = 0;
  virtual uint32_t GetPageClassId() = 0;

  // Set when the processor runs the packed 64-bit integer instructions.
  int32_t hasMmx = 0;
};

// The one application of the show, or null.
extern ORVApp* gORVApp;
