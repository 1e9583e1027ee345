// Applications for tests, fuzz targets and benchmarks (no test framework
// behind them): one without any service, and one that offers only a
// resource manager. Each installs itself as the application while it lives.
#pragma once

#include <cstdint>

#include "orvfile/resource_manager.h"
#include "runtime/app.h"

namespace orv::test {

// Lets code that goes through gORVApp run with almost nothing behind it. Constructing an object
// puts it in that global and destroying it takes it out again, so the object has to outlive the
// calls made through the pointer. Service getters answer null and actions are dropped or answered
// FALSE, while the MIDI and wave error calls still throw their code. The derived class changes one
// answer, handing out a resource manager that it owns itself.
class NullApp : public ORVApp {
 public:
  NullApp() { gORVApp = this; }
  ~NullApp() override {
    // A later object may have replaced this one in the global; then the pointer is left alone. An
    // earlier application is not put back, the global just becomes null.
    if (gORVApp == this) gORVApp = nullptr;
  }
  NullApp(const NullApp&) = delete;
  NullApp& operator=(const NullApp&) = delete;

  ORVResourceManager* GetResourceManager() override { return nullptr; }
  ORVSoundManager* GetSoundManager() override { return nullptr; }
  ORVReceiverDirectory* GetReceiverDirectory() override { return nullptr; }
  ORVFXManager* GetFXManager() override { return nullptr; }
  ORVPublicationFile* GetPublicationFile() override { return nullptr; }
  ORVFileManager* GetFileManager() override { return nullptr; }
  ORVPageManager* GetPageManager() override { return nullptr; }
  ORVUpdateController* GetUpdateController() override { return nullptr; }
  KZList<ORVVariable*, 1>* GetVariables() override { return nullptr; }
  ORVScoreManager* GetScoreManager() override { return nullptr; }
  HINSTANCE GetInstanceHandle() override { return nullptr; }
  uint32_t GetLastTickTime() override { return 0; }
  ORVActionReceiver* FindObject(const ORVObjectCode&, const ORVObjectCode&, const ORVObjectCode&) override {
    return nullptr;
  }
  int32_t PromptMissingFile(const char*, int32_t, int32_t) override { return 1; }
  void ReportPageNotFound(const ORVObjectCode&) override {}
  void ReservedHook() override {}
  [[noreturn]] void ThrowMidiError(int32_t code) override { throw code; }
  [[noreturn]] void ThrowWaveError(int32_t code) override { throw code; }
  void ReportSystemError(int32_t) override {}
  void ReportFileError(int32_t) override {}
  bool ConfirmInternetConnection() override { return false; }
  void PostAction(uint32_t, ORVObjectAction*, ORVEventCondition*) override {}
  BOOL ExecuteAction(ORVObjectAction*) override { return FALSE; }
  BOOL BroadcastAction(ORVObjectAction*) override { return FALSE; }
  ORVPublicationLink* GetPublication() override { return nullptr; }
  ORVPalette* GetPalette() override { return nullptr; }
  bool AreViewsIdle() override { return true; }
  void LaunchSearcher() override {}
  void SetBusy(int32_t) override {}
  int32_t IsBusy() override { return 0; }
  uint32_t GetPageClassId() override { return 0; }
};

class ResourceApp : public NullApp {
 public:
  ORVResourceManager* GetResourceManager() override { return &manager; }
  // Constructed after the base class has installed the application and destroyed before the base
  // destructor runs, so the manager's constructor already finds gORVApp set.
  ORVResourceManager manager;
};

}  // namespace orv::test
