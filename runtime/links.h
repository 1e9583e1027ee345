// What the player needs of parts built above it (views, page instances, the
// publication): small interfaces those classes implement, so the player can
// drive them without knowing their types.
#pragma once

#include <cstdint>
#include <functional>

#include "library/string.h"
#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVActionReceiver;
class ORVCodedObject;
class ORVPalette;

// A shown page instance: where it is shown and the objects of its tree.
class ORVPageInstanceLink {
 public:
  virtual ~ORVPageInstanceLink() = default;
  virtual ORVObjectCode GetViewCode() = 0;
  virtual ORVObjectCode GetPageCode() = 0;
  // Every object of the instance's tree, recursively, in drawing order; the
  // walk stops when f answers false.
  virtual void ForEachObject(const std::function<bool(const ORVObjectCode&)>& f) = 0;
};

// A run view, as the player drives it.
class ORVViewLink {
 public:
  virtual ~ORVViewLink() = default;
  virtual ORVActionReceiver* GetReceiver() = 0;
  virtual ORVPageInstanceLink* GetPageInstance() = 0;
  virtual HWND GetWindow() = 0;
  virtual void Refresh() = 0;
  virtual void PreloadNextPage() = 0;
  // Answers the idle flag (no input since the last call) and sets it.
  virtual bool TestAndSetIdle() = 0;
  virtual void ApplyCursor() = 0;
  // Messages of the window the view adopted; *handled tells whether it took it.
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) = 0;
};

// The publication's properties the player acts on.
struct ORVPublicationSettings {
  uint32_t flags = 0x30;
  uint32_t idleSeconds = 600;
  ORVObjectCode idlePage{0, 0, 0};
  ORVObjectCode exitPage{0, 0, 0};
  int32_t exitDelay = 30;
  KZString exitPassword;
  uint8_t switchDisplayMode = 0;
  uint8_t displayMode = 0;
};

// Publication flags.
namespace orv::pubflag {
constexpr uint32_t kIdleTimeout = 0x1;
constexpr uint32_t kIdleExit = 0x2;
constexpr uint32_t kExitPage = 0x4;
constexpr uint32_t kEscExits = 0x10;
constexpr uint32_t kCloseBox = 0x20;
constexpr uint32_t kExitPassword = 0x40;
}  // namespace orv::pubflag

// The publication as the player sees it.
class ORVPublicationLink {
 public:
  virtual ~ORVPublicationLink() = default;
  virtual const ORVPublicationSettings& GetSettings() = 0;
  // (0,0,0) when the publication has no page.
  virtual ORVObjectCode GetFirstPageCode() = 0;
  virtual void SetFileName(const char* name) = 0;
  virtual ORVActionReceiver* GetReceiver() = 0;
  // The object of the publication's tree with that code, first match, or null.
  virtual ORVCodedObject* FindObject(const ORVObjectCode& code) = 0;
  virtual ORVPalette* GetPalette() = 0;
  virtual BOOL SelfCheck() { return TRUE; }
};
