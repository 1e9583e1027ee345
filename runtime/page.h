// Pages: file objects whose properties are read with the publication and
// whose objects are read on first use into the page's master instance, and
// the copies of that instance for further views.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/rect.h"
#include "orvfile/coded_object.h"
#include "orvfile/string.h"
#include "platform/types.h"
#include "runtime/event.h"
#include "runtime/fx_manager.h"
#include "runtime/object.h"
#include "runtime/page_instance.h"

class ORVDrawingSurface;
class ORVFX;
class ORVPublication;
class ORVView;

namespace orv::classid {
constexpr uint32_t kPage = 0u | 4u << 16;
}  // namespace orv::classid

class ORVPageProperties : public ORVObjectProperties {
 public:
  ORVPageProperties() : ORVObjectProperties(0, 0) {}
  ORVPageProperties(const ORVPageProperties&) = delete;
  ORVPageProperties& operator=(const ORVPageProperties&) = delete;

  // The page's folder is open: its data and its four unnamed sub-folders.
  void Read(ORVFile& file) override;
  ORVObjectProperties* Clone() const override;
  void CopyFrom(const ORVObjectProperties& other) override;

  int32_t windowColour = -1;  // -1: the publication's
  ORVRect pageRect{0, 0, -1, -1};
  ORVString name;
  ORVFXManager::FXParams inTransition;
  ORVFXManager::FXParams outTransition;
  int32_t jumpDelay = -1;  // -1: no timed jump
  ORVObjectCode jumpTarget{-1, -1, -1};
  uint8_t soundStops = 0;  // bit 0 wave, bit 1 MIDI, bit 2 CD
  ORVEventList events;
  ORVEventMap eventMap;
};

class ORVPage : public ORVFileObject, public ORVPageInstance {
 public:
  using ORVPageProperties = ::ORVPageProperties;

  ORVPage(uint32_t classId, int32_t number);
  ~ORVPage() override;

  int32_t IsValid() override { return TRUE; }
  virtual BOOL ReservedFirst(int32_t) { return FALSE; }
  virtual BOOL ReservedSecond() { return FALSE; }
  virtual ORVPageProperties* GetPageProperties() = 0;
  // The page's uses (distinct from the container's): the first loads the
  // objects.
  virtual BOOL LockPage();
  virtual void UnlockPage();

  BOOL SelfCheck() override { return code.type == 4 ? TRUE : FALSE; }
  ORVPageProperties* GetInstanceProperties() override { return GetPageProperties(); }

  // Inside the chapter's folder: the page's objects into the master instance.
  void LoadObjects(ORVFile& file);
  void UnloadObjects();
  ORVPublication* FindPublication();
  BOOL ShowInView(ORVView* view, bool forceNew);
  BOOL ReleaseFromView(ORVView* view);
  ORVString GetName();
  uint32_t GetWindowColour();
  ORVFX* CreateInTransition(ORVDrawingSurface* surface, ORVView* view);
  ORVFX* CreateOutTransition(ORVDrawingSurface* surface, ORVView* view);
  void PreloadNextPage();
  // Registers this page's resources and, depth more times, the next page's.
  void RegisterResourceUse(int32_t depth);
  // With the given instance's own events (the master's when null).
  void FireAutoStartEvents(ORVPageInstance* instance = nullptr);

  const std::vector<ORVPageInstance*>& GetInstances() const { return instances; }
  int32_t GetUseCount() const { return useCount; }

 protected:
  void OpenOwnFolder(ORVFolderScope& scope);

  std::vector<ORVPageInstance*> instances;  // the master first; copies owned
  int32_t useCount = 0;
};

class ORVPlayerPage : public ORVPage {
 public:
  class ORVPlayerPageProperties : public ORVPageProperties {
   public:
    ORVObjectProperties* Clone() const override;
  };

  ORVPlayerPage(uint32_t classId, int32_t number);
  ~ORVPlayerPage() override;

  void Read(ORVFile& file) override;
  ORVPageProperties* GetPageProperties() override { return &properties; }
  BOOL LockPage() override;
  void UnlockPage() override;
  ORVContainerLayout* GetLayoutManager() override { return layout.get(); }
  BOOL IsWidthStretchable() override;
  BOOL IsHeightStretchable() override;
  void InsertBefore(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* before) override;
  void InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after) override;
  ORVRecursiveObjectContainer* Remove(ORVRecursiveObjectContainer* child, BOOL recursive) override;

 private:
  ORVPlayerPageProperties properties;
  std::unique_ptr<ORVContainerLayout> layout;
};

// A further instance of a page for another view: clones of the master's
// objects, its own layout and its own copy of the properties.
class ORVPageInstanceCopy : public ORVPageInstance {
 public:
  explicit ORVPageInstanceCopy(ORVPage* page);
  ~ORVPageInstanceCopy() override;

  ORVContainerLayout* GetLayoutManager() override { return layout.get(); }
  ORVPageProperties* GetInstanceProperties() override { return properties.get(); }
  ORVPageProperties* GetPageProperties() { return properties.get(); }

 private:
  std::unique_ptr<ORVContainerLayout> layout;
  std::unique_ptr<ORVPageProperties> properties;
};
