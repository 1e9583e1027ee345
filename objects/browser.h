// Browser objects: a child window over the object's rectangle in which the
// browser-container library hosts a web browser. The object drives it by
// automation names only (navigate, stop, back, forward, home), keeps a
// status line from a poll of the browser's busy state, and says "The
// Internet Browser is not available" in its window when no container can
// be made. Only the interactive view gets a window; elsewhere the object
// draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/run_view.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "orvfile/string.h"
#include "platform/shell/dispatch.h"
#include "runtime/object_action.h"

class ORVBrowser : public ORVGraphicalObject {
 public:
  enum Status : int32_t { kIdle = 0, kConnecting = 1 };
  // Address kinds: 0 used unchanged; 1 resolved with its folder from the
  // CD-ROM root; any other from the publication folder by its name alone.
  enum AddressKind : int32_t { kAddressAsIs = 0, kAddressOnCdrom = 1 };

  static constexpr CLSID kContainerClass = {0xFC598BEF, 0xF90F, 0x11D0,
                                            {0xBE, 0x5A, 0x00, 0x40, 0x33, 0x38, 0xE4, 0xFF}};
  static constexpr int32_t kBusyNotLookedUp = -2000;
  static constexpr uint32_t kPollDelay = 300;
  static constexpr const char* kNotAvailable = "The Internet Browser is not available";
  static constexpr const char* kIdleText = "  Idle";
  static constexpr const char* kConnectingText = "  Connecting.....";

  class ORVBrowserProperties : public ORVGraphicalObject::ORVGraphicalObjectProperties {
   public:
    ORVBrowserProperties() = default;
    // The graphical record, then the browser's fields; only the start
    // address is required.
    void Read(ORVFile& file) override;
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    // other must be a browser record.
    void CopyFrom(const ORVObjectProperties& other) override;

    uint8_t navigateOnShow = 1;
    ORVString startAddress;
    uint8_t askFirst = 0;
    uint8_t border = 1;
    uint8_t statusLine = 1;
    int32_t addressKind = kAddressAsIs;
  };

  class BrowserChildWindowCallback : public ORVRunView::ChildWindowCallback {
   public:
    explicit BrowserChildWindowCallback(ORVBrowser* owner) : owner(owner) {}
    // The window keeps what was drawn into it: a paint request is only
    // validated.
    int32_t HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    ORVBrowser* owner;
  };

  ORVBrowser(uint32_t classId, int32_t number);
  ~ORVBrowser() override;

  // Browser commands (980) aimed at this object; the rest goes to the
  // graphical object.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Attach(ORVPageInstance* instance, int32_t visible) override;
  void Detach(int32_t flag) override;
  void Start() override;
  void Show(int32_t depth) override;
  void Hide(int32_t depth) override;
  void DrawContents(const ORVRect& clip, ORVDrawContext* context) override;
  void SetRect(const ORVRect& rect) override;
  // The page draws nothing for it: its window covers it.
  BOOL IsEmpty(BOOL) override { return TRUE; }

  virtual BOOL ReservedCheck() { return TRUE; }
  virtual ORVBrowserProperties* GetBrowserProperties() = 0;

  // The commands.
  void Navigate(ORVBrowserAction* action);
  void NavigateToVariable(ORVBrowserAction* action);
  void Stop();
  void GoBack();
  void GoForward();
  void GoHome();
  void PollBusy();

  BOOL Connect();
  void ShowNotAvailable();
  // Draws the status line when it changed; answers its height (0 without
  // a window or a status line).
  int32_t DrawStatus();
  void SchedulePoll();
  // Text of the code page as the browser's wide characters.
  static std::u16string ToWide(const char* text);
  // The address a navigate command goes to: unchanged for a web address or
  // kind 0, else a file resolved by the file manager.
  static std::string ResolveAddress(const char* address, int32_t addressKind);

  HWND GetChildWindow() const { return childWindow; }
  HWND GetBrowserWindow() const { return browserWindow; }
  BOOL IsConnected() const { return connected; }
  int32_t GetStatus() const { return status; }

 protected:
  ORVBrowser(const ORVBrowser& source);

 private:
  // The member's id on that object; FALSE when the name is unknown.
  static BOOL LookUp(IDispatch* object, const char* name, DISPID* id);
  // Calls a member; the result, when asked for, is the caller's to clear.
  static HRESULT Call(IDispatch* object, DISPID id, WORD flags, VARIANTARG* arguments, UINT count, VARIANT* result);
  // Looks the name up and calls it; FALSE when the name is unknown. The
  // call's own outcome is not looked at.
  static BOOL CallByName(IDispatch* object, const char* name, WORD flags, VARIANTARG* arguments, UINT count,
                         VARIANT* result);
  // Creates the container and has it host the browser in the child window.
  BOOL AttachContainer();
  // A browser command (980) with that sub-operation, aimed at this object.
  void PostCommand(int32_t subOperation, uint32_t delay, int32_t addressKind);
  // Status, redraw, and one more poll chain: what every command starts with.
  void MarkConnecting();
  // Stop, back and forward: nothing unless connected; home connects first.
  void SimpleCommand(const char* name, bool connectFirst);
  // Connected, polling, and the id of "Navigate"; FALSE (with the box
  // when the browser lacks the name) when the navigation cannot go on.
  BOOL PrepareNavigate(DISPID* id);
  void InvokeNavigate(DISPID id, const std::string& address);
  // The browser window over the child window, above the status line.
  void SizeBrowserWindow();
  void ReleaseInterfaces();
  RECT ChildClientRect() const;

  HWND childWindow = nullptr;
  HWND browserWindow = nullptr;
  IDispatch* container = nullptr;
  IDispatch* webBrowser = nullptr;
  uint8_t connected = 0;
  ORVPageInstance* pageInstance = nullptr;  // not owned
  int32_t status = kIdle;
  int32_t busyId = kBusyNotLookedUp;
  int32_t statusDrawn = kIdle;
  BrowserChildWindowCallback childWindowCallback{this};
};

class ORVPlayerBrowser : public ORVBrowser {
 public:
  class ORVPlayerBrowserProperties : public ORVBrowser::ORVBrowserProperties {
   public:
    ORVObjectProperties* Clone() const override { return CloneProperties(*this); }
    void CopyFrom(const ORVObjectProperties& other) override { ORVBrowserProperties::CopyFrom(other); }
  };

  ORVPlayerBrowser(uint32_t classId, int32_t number) : ORVBrowser(classId, number) {}
  ~ORVPlayerBrowser() override = default;

  ORVObject* Clone() const override;
  ORVBrowserProperties* GetBrowserProperties() override { return &properties; }
  ORVObjectProperties* GetProperties() override { return &properties; }
  // The rectangle becomes the object's own; no window moves.
  void SetLayoutRect(const ORVRect& r) { rect = r; }

 private:
  ORVPlayerBrowser(const ORVPlayerBrowser& source);

  ORVPlayerBrowserProperties properties;
};
