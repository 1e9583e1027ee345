/*
 * Shows a web browser on a page by way of a COM container that sits in a child window, with an
 * optional status line below it. In an interactive view Attach makes the window and connects the
 * container, Start paints it and posts the first navigation, and Detach takes both down. Commands
 * arrive as actions in ReceiveAction; the object's own navigation and busy polls are posted as the
 * same kind of action by PostCommand. The container and browser are driven by member names looked
 * up through IDispatch. While the connection lasts, PollBusy keeps the status current and
 * schedules its own successor.
 */
#include "objects/browser.h"

#include <cstring>

#include "graphics/draw_context.h"
#include "orvfile/file_manager.h"
#include "orvfile/record_reader.h"
#include "orvfile/resource_identifier.h"
#include "platform/crt/string_fn.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/page_instance.h"
#include "runtime/variable.h"

namespace {

constexpr const char* kLookUpFailed = "GetIDsOfNames fail";
constexpr const char* kBrowserError = "Browser Error";

bool StartsWithNoCase(const char* text, const char* prefix) {
  // Only as many characters as the prefix has are compared, so a text shorter than the prefix does
  // not match.
  return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// The container speaks 32-bit window handles.
LONG WindowValue(HWND window) { return static_cast<LONG>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace

// ---- the property record

void ORVBrowser::ORVBrowserProperties::Read(ORVFile& file) {
  ORVGraphicalObjectProperties::Read(file);
  ORVRecordReader reader(file);
  // The reads must follow the order of the record. The single bytes have fallback values, while
  // the address is followed by Require instead.
  navigateOnShow = reader.U8Or(1);
  reader.String(startAddress);
  reader.Require();
  askFirst = reader.U8Or(0);
  border = reader.U8Or(1);
  statusLine = reader.U8Or(1);
  addressKind = reader.U8Or(0);
}

void ORVBrowser::ORVBrowserProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVBrowserProperties*>(&other);
  // A record of another kind, or the same record, changes nothing, base fields included.
  if (!source || source == this) return;
  navigateOnShow = source->navigateOnShow;
  startAddress = source->startAddress;
  askFirst = source->askFirst;
  border = source->border;
  statusLine = source->statusLine;
  addressKind = source->addressKind;
  ORVGraphicalObjectProperties::CopyFrom(other);
}

int32_t ORVBrowser::BrowserChildWindowCallback::HandleChildMessage(UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT || !owner) return 0;
  // Windows keeps sending WM_PAINT until the update region is empty, so it is validated here
  // although nothing is painted. The painting is done by Start, DrawContents and DrawStatus
  // straight into the window.
  ValidateRect(owner->childWindow, nullptr);
  return 1;
}

// ---- the object

ORVBrowser::ORVBrowser(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}

// A copy has no window and is not connected.
ORVBrowser::ORVBrowser(const ORVBrowser& source) : ORVGraphicalObject(source) {}

ORVBrowser::~ORVBrowser() {
  // This covers an object destroyed with its window still up, for instance one that was not
  // detached in an interactive view. Without a run view the handle is only forgotten.
  if (childWindow) {
    if (ORVRunView* runView = GetRunView()) runView->DestroyChildWindow(childWindow);
    childWindow = nullptr;
  }
  ReleaseInterfaces();
}

void ORVBrowser::ReleaseInterfaces() {
  if (webBrowser) webBrowser->Release();
  if (container) container->Release();
  webBrowser = nullptr;
  container = nullptr;
  browserWindow = nullptr;
  connected = 0;
  // The id belongs to the browser just released; the next one has to be asked again. Since all
  // fields are reset, a second call does no harm, and a half-made connection can be dropped the
  // same way.
  busyId = kBusyNotLookedUp;
}

BOOL ORVBrowser::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  // The target and the action code have to match before the cast is tried. A browser action with
  // an unknown sub-operation still counts as handled; everything else goes to the base class.
  if (action && action->target == code && action->actionCode == orv::action::kBrowserCommand) {
    if (auto* command = dynamic_cast<ORVBrowserAction*>(action)) {
      switch (command->subOperation) {
        case ORVBrowserAction::kNavigate: Navigate(command); break;
        case ORVBrowserAction::kNavigateToVariable: NavigateToVariable(command); break;
        case ORVBrowserAction::kStop: Stop(); break;
        case ORVBrowserAction::kBack: GoBack(); break;
        case ORVBrowserAction::kForward: GoForward(); break;
        case ORVBrowserAction::kHome: GoHome(); break;
        case ORVBrowserAction::kPollBusy: PollBusy(); break;
        default: break;
      }
      return TRUE;
    }
  }
  return ORVGraphicalObject::ReceiveAction(action, context);
}

void ORVBrowser::Attach(ORVPageInstance* instance, int32_t visibleArgument) {
  ORVGraphicalObject::Attach(instance, visibleArgument);
  // Set before the view is tested, because PostCommand takes the view and page codes from it.
  pageInstance = instance;
  ORVRunView* runView = GetRunView();
  if (!runView || !runView->IsInteractive()) return;
  ORVRect r = rect;
  runView->PageToWindowRect(r);
  HWND made = nullptr;
  // The handle comes back through a local, so a failed call leaves childWindow as it was. A window
  // or connection that already exists is kept.
  if (!childWindow && runView->CreateChildWindow(r, &made, &childWindowCallback)) childWindow = made;
  if (childWindow && !connected) Connect();
}

void ORVBrowser::Detach(int32_t flag) {
  ORVRunView* runView = GetRunView();
  if (runView && runView->IsInteractive()) {
    if (childWindow) runView->DestroyChildWindow(childWindow);
    childWindow = nullptr;
    // The browser goes with the container: no poll may reach it later.
    ReleaseInterfaces();
    // Setting both makes idle count as already drawn, so the change to connecting in the next
    // Start is seen as new and painted.
    statusDrawn = status = kIdle;
  }
  ORVGraphicalObject::Detach(flag);
}

RECT ORVBrowser::ChildClientRect() const {
  RECT r{0, 0, 0, 0};
  if (childWindow) GetClientRect(childWindow, &r);
  return r;
}

BOOL ORVBrowser::Connect() {
  if (!childWindow) return FALSE;
  if (AttachContainer()) {
    connected = 1;
    SizeBrowserWindow();
    return TRUE;
  }
  // AttachContainer can fail halfway, with the container or even the browser already held; both
  // are let go here.
  ReleaseInterfaces();
  ShowNotAvailable();
  return FALSE;
}

BOOL ORVBrowser::AttachContainer() {
  void* made = nullptr;
  if (FAILED(CoCreateInstance(kContainerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &made)) || !made)
    return FALSE;
  container = static_cast<IDispatch*>(made);
  VARIANTARG window;
  VariantInit(&window);
  window.vt = VT_I4;
  window.lVal = WindowValue(childWindow);
  // CallByName reports only whether the name was found, not whether the call worked. That is why
  // the answers below are judged by their variant type and the result by whether a browser came
  // back.
  if (!CallByName(container, "AttachToWebInterface", DISPATCH_METHOD, &window, 1, nullptr)) return FALSE;
  VARIANT answer;
  VariantInit(&answer);
  if (!CallByName(container, "GetWebDispatchPtr", DISPATCH_PROPERTYGET, nullptr, 0, &answer)) return FALSE;
  if (answer.vt == VT_DISPATCH) {
    // The answer's use of the browser becomes the object's.
    webBrowser = answer.pdispVal;
    // VariantInit empties the answer without releasing what it held. Without it the VariantClear
    // below would release the browser that webBrowser now points to.
    VariantInit(&answer);
  }
  VariantClear(&answer);
  if (!CallByName(container, "m_HWND", DISPATCH_PROPERTYGET, nullptr, 0, &answer)) return FALSE;
  // The handle travels as a signed 32-bit number; going through uint32_t keeps a set top bit from
  // being extended into the upper half on 64-bit systems.
  if (answer.vt == VT_I4) browserWindow = reinterpret_cast<HWND>(uintptr_t(uint32_t(answer.lVal)));
  VariantClear(&answer);
  return webBrowser ? TRUE : FALSE;
}

void ORVBrowser::SizeBrowserWindow() {
  if (!browserWindow) return;
  const int32_t s = DrawStatus();
  // The 2 extra pixels match the box DrawStatus paints. A text height of 16 in a rectangle 300
  // high leaves 282 for the browser; without a status line DrawStatus returns 0 and the browser
  // gets the full height.
  const int32_t height = rect.bottom - rect.top - (s ? s + 2 : 0);
  MoveWindow(browserWindow, 0, 0, rect.right - rect.left, height, TRUE);
}

void ORVBrowser::ShowNotAvailable() {
  if (!childWindow) return;
  ORVWindowDC dc(childWindow);
  if (!dc.Get()) return;
  RECT r = ChildClientRect();
  DrawText(dc.Get(), kNotAvailable, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void ORVBrowser::Start() {
  ORVGraphicalObject::Start();
  ORVRunView* runView = GetRunView();
  if (!runView || !runView->IsInteractive()) return;
  ORVBrowserProperties* p = GetBrowserProperties();
  if (childWindow) {
    if (IsVisible()) ShowWindow(childWindow, SW_SHOW);
    ORVRect r = rect;
    runView->PageToWindowRect(r);
    MoveWindow(childWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ORVWindowDC dc(childWindow);
    if (dc.Get()) {
      SetBkColor(dc.Get(), GetSysColor(COLOR_MENU));
      RECT c = ChildClientRect();
      // Without a border the outline falls just outside the window.
      if (p && !p->border) c = RECT{c.left - 1, c.top - 1, c.right + 1, c.bottom + 1};
      Rectangle(dc.Get(), c.left, c.top, c.right, c.bottom);
    }
    // Drawing over the window took the text away; it is said again.
    if (!connected) ShowNotAvailable();
  }
  // The outline above has wiped the status line. Passing through connecting makes sure DrawStatus
  // finds a change, so the idle line below is painted even if idle was the last one drawn.
  status = kConnecting;
  DrawStatus();
  if (!p || !p->navigateOnShow || p->startAddress.Length() == 0) {
    status = kIdle;
    DrawStatus();
    return;
  }
  // The action is posted without a text, which makes Navigate fall back on the record's start
  // address.
  PostCommand(ORVBrowserAction::kNavigate, 0, p->addressKind);
  status = kConnecting;
  DrawStatus();
  SchedulePoll();
}

void ORVBrowser::Show(int32_t depth) {
  if (childWindow) ShowWindow(childWindow, SW_SHOWNORMAL);
  ORVGraphicalObject::Show(depth);
}

void ORVBrowser::Hide(int32_t depth) {
  // Only a window that exists uncovers anything.
  if (!childWindow) {
    ORVGraphicalObject::Hide(depth);
    return;
  }
  RECT screen{};
  GetWindowRect(childWindow, &screen);
  // The :: picks the Windows function over the object's own GetParent.
  HWND parent = ::GetParent(childWindow);
  ShowWindow(childWindow, SW_HIDE);
  ORVGraphicalObject::Hide(depth);
  if (!parent) return;
  // GetWindowRect gives screen coordinates, but InvalidateRect wants the parent's client
  // coordinates, so both corners are converted before the parent is told to erase and repaint the
  // area.
  POINT corners[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  RECT uncovered{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  InvalidateRect(parent, &uncovered, TRUE);
}

void ORVBrowser::SetRect(const ORVRect& newRect) {
  ORVGraphicalObject::SetRect(newRect);
  ORVRunView* runView = GetRunView();
  if (!runView || !childWindow) return;
  ORVRect r = rect;
  runView->PageToWindowRect(r);
  MoveWindow(childWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  // 2 is no status: the line is drawn again.
  statusDrawn = 2;
  SizeBrowserWindow();
  // SizeBrowserWindow has already drawn the line if there is a browser window, and this call then
  // finds nothing to do. It matters when the connection failed and there is none.
  DrawStatus();
}

void ORVBrowser::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  ORVGraphicalObject::DrawContents(clip, context);
  if (!InInteractiveView() || !childWindow) return;
  ORVWindowDC dc(childWindow);
  if (!dc.Get()) return;
  ORVBrowserProperties* p = GetBrowserProperties();
  HGDIOBJ oldBrush = SelectObject(dc.Get(), GetStockObject(LTGRAY_BRUSH));
  // A border that is switched off is drawn in white instead of being left out. oldPen stays null
  // when no pen was changed, and then nothing is put back.
  HGDIOBJ oldPen = (p && !p->border) ? SelectObject(dc.Get(), GetStockObject(WHITE_PEN)) : nullptr;
  RECT c = ChildClientRect();
  Rectangle(dc.Get(), c.left, c.top, c.right, c.bottom);
  if (oldPen) SelectObject(dc.Get(), oldPen);
  SelectObject(dc.Get(), oldBrush);
}

int32_t ORVBrowser::DrawStatus() {
  ORVBrowserProperties* p = GetBrowserProperties();
  if (!childWindow || !p || !p->statusLine) return 0;
  ORVWindowDC dc(childWindow);
  if (!dc.Get()) return 0;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc.Get(), &metrics);
  const int32_t height = metrics.tmHeight;
  // The height is returned even when nothing is painted, because SizeBrowserWindow needs it for
  // the layout.
  if (statusDrawn == status) return height;
  const char* text = status == kIdle ? kIdleText : kConnectingText;
  const COLORREF menu = GetSysColor(COLOR_MENU);
  HBRUSH brush = CreateSolidBrush(menu);
  HGDIOBJ oldBrush = brush ? SelectObject(dc.Get(), brush) : nullptr;
  SetBkColor(dc.Get(), menu);
  RECT c = ChildClientRect();
  // With a text height of 16 and a client bottom of 200 the box runs from 182 to 200, and the text
  // ends at 199, just inside the outline.
  Rectangle(dc.Get(), c.left, c.bottom - height - 2, c.right, c.bottom);
  RECT textRect{c.left + 1, c.top, c.right, c.bottom - 1};
  DrawText(dc.Get(), text, -1, &textRect, DT_SINGLELINE | DT_BOTTOM);
  // The brush has to leave the device context before it is deleted, since GDI does not delete an
  // object that is still selected.
  if (oldBrush) SelectObject(dc.Get(), oldBrush);
  if (brush) DeleteObject(brush);
  statusDrawn = status;
  return height;
}

void ORVBrowser::PostCommand(int32_t subOperation, uint32_t delay, int32_t addressKind) {
  if (!gORVApp) return;
  auto* command = new ORVBrowserAction(orv::classid::kBrowserAction, 0);
  // Target and action code are the pair ReceiveAction tests, which is what brings the command back
  // to this object.
  command->target = code;
  command->actionCode = orv::action::kBrowserCommand;
  command->viewCode = pageInstance ? pageInstance->GetViewCode() : viewCode;
  command->pageCode = pageInstance ? pageInstance->GetPageCode() : pageCode;
  command->subOperation = subOperation;
  command->addressKind = addressKind;
  gORVApp->PostAction(delay, command, nullptr);
}

void ORVBrowser::SchedulePoll() { PostCommand(ORVBrowserAction::kPollBusy, kPollDelay, 0); }

void ORVBrowser::MarkConnecting() {
  status = kConnecting;
  DrawStatus();
  // The poll is what later turns the line back to idle, also when the command that follows comes
  // to nothing.
  SchedulePoll();
}

std::u16string ORVBrowser::ToWide(const char* text) {
  if (!text) return std::u16string();
  const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string wide(size_t(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed);
  // A length of -1 makes the count include the terminating zero, which is cut off again: "Stop"
  // needs 5 units and ends up with 4.
  wide.resize(size_t(needed - 1));
  return wide;
}

BOOL ORVBrowser::LookUp(IDispatch* object, const char* name, DISPID* id) {
  if (!object) return FALSE;
  std::u16string wide = ToWide(name);
  LPOLESTR names[1] = {wide.data()};
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, id)) ? TRUE : FALSE;
}

HRESULT ORVBrowser::Call(IDispatch* object, DISPID id, WORD flags, VARIANTARG* arguments, UINT count,
                         VARIANT* result) {
  // The two zero entries say that no argument is passed by name.
  DISPPARAMS params{arguments, nullptr, count, 0};
  return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result, nullptr, nullptr);
}

BOOL ORVBrowser::CallByName(IDispatch* object, const char* name, WORD flags, VARIANTARG* arguments, UINT count,
                            VARIANT* result) {
  DISPID id = 0;
  if (!LookUp(object, name, &id)) return FALSE;
  VARIANT ignored;
  VariantInit(&ignored);
  // The call's own result is dropped; TRUE means only that the name exists. An answer asked for by
  // the caller is the caller's to clear.
  Call(object, id, flags, arguments, count, result ? result : &ignored);
  VariantClear(&ignored);
  return TRUE;
}

void ORVBrowser::InvokeNavigate(DISPID id, const std::string& address) {
  std::u16string wide = ToWide(address.c_str());
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocString(wide.c_str());
  VARIANT ignored;
  VariantInit(&ignored);
  if (argument.bstrVal) Call(webBrowser, id, DISPATCH_METHOD, &argument, 1, &ignored);
  VariantClear(&ignored);
  // Clearing the argument frees the string allocated above, so it must wait until the call has
  // returned.
  VariantClear(&argument);
}

std::string ORVBrowser::ResolveAddress(const char* address, int32_t addressKind) {
  if (!address) return std::string();
  // A web address is never a file; https too, which the plain prefix test
  // would miss.
  if (StartsWithNoCase(address, "http:") || StartsWithNoCase(address, "https:") ||
      StartsWithNoCase(address, "ftp:") || addressKind == kAddressAsIs)
    return address;
  // The drive is split off and not used again. For the CD-ROM, "D:\site\docs\index.htm" becomes
  // "\site\docs\index.htm"; for the publication folder only "index.htm" is left.
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(address, drive, dir, name, ext);
  ORVExternalResourceIdentifier id;
  if (addressKind == kAddressOnCdrom) {
    id.fileName = (std::string(dir) + name + ext).c_str();
    id.locationKind = ORVExternalResourceIdentifier::kCdromRoot;
  } else {
    id.fileName = (std::string(name) + ext).c_str();
    id.locationKind = ORVExternalResourceIdentifier::kPublicationFolder;
  }
  KZString path;
  ORVFileManager* files = gORVApp ? gORVApp->GetFileManager() : nullptr;
  if (files) files->ResolvePath(id, path);
  return path.CStrOrEmpty();
}

BOOL ORVBrowser::PrepareNavigate(DISPID* id) {
  // A connection that failed earlier is tried again at each navigation.
  if (!connected && !Connect()) return FALSE;
  MarkConnecting();
  if (LookUp(webBrowser, "Navigate", id)) return TRUE;
  MessageBox(nullptr, kLookUpFailed, kBrowserError, MB_OK);
  return FALSE;
}

void ORVBrowser::Navigate(ORVBrowserAction* action) {
  ORVBrowserProperties* p = GetBrowserProperties();
  if (!p || !action) return;
  // The question comes before PrepareNavigate, so a refusal neither connects nor touches the
  // status. Without the application object nobody can be asked, which counts as a refusal.
  if (p->askFirst && (!gORVApp || !gORVApp->ConfirmInternetConnection())) return;
  DISPID id = 0;
  if (!PrepareNavigate(&id)) return;
  const char* address = action->text.Length() > 0 ? action->text.CStr() : p->startAddress.CStrOrEmpty();
  if (!*address) return;
  std::string resolved = ResolveAddress(address, action->addressKind);
  // An address that names no file the file manager knows goes nowhere.
  if (resolved.empty()) return;
  InvokeNavigate(id, resolved);
}

void ORVBrowser::NavigateToVariable(ORVBrowserAction* action) {
  DISPID id = 0;
  if (!action || !PrepareNavigate(&id)) return;
  KZList<ORVVariable*, 1>* variables = gORVApp ? gORVApp->GetVariables() : nullptr;
  ORVVariable* variable = variables ? FindVariable(variables, action->text.CStrOrEmpty()) : nullptr;
  if (!variable) return;
  // The variable's text goes to the browser as it stands, without ResolveAddress.
  InvokeNavigate(id, variable->GetText());
}

void ORVBrowser::SimpleCommand(const char* name, bool connectFirst) {
  // Once connected is set, webBrowser is not null: AttachContainer succeeds only with a browser in
  // hand.
  if (!connected && (!connectFirst || !Connect())) return;
  MarkConnecting();
  CallByName(webBrowser, name, DISPATCH_METHOD, nullptr, 0, nullptr);
}

void ORVBrowser::Stop() { SimpleCommand("Stop", false); }
void ORVBrowser::GoBack() { SimpleCommand("GoBack", false); }
void ORVBrowser::GoForward() { SimpleCommand("GoForward", false); }
// Home makes sense for a browser that is not there yet, so it may connect first; the three above
// act only on an existing connection.
void ORVBrowser::GoHome() { SimpleCommand("GoHome", true); }

void ORVBrowser::PollBusy() {
  // Without a browser (the start's poll after a failed connection) the
  // chain ends here.
  if (!connected || !webBrowser) return;
  // The id is looked up once per connection and kept, as polls come again and again. If the
  // browser has no such property, the polling stops.
  if (busyId == kBusyNotLookedUp) {
    DISPID id = 0;
    if (!LookUp(webBrowser, "Busy", &id)) return;
    busyId = id;
  }
  VARIANT busy;
  VariantInit(&busy);
  Call(webBrowser, busyId, DISPATCH_PROPERTYGET, nullptr, 0, &busy);
  // A true VARIANT_BOOL is -1, so the test is against 0 and not for 1. An answer of another type,
  // or none, counts as not busy.
  const bool isBusy = (busy.vt == VT_BOOL && busy.boolVal != 0) || (busy.vt == VT_I4 && busy.lVal != 0);
  VariantClear(&busy);
  status = isBusy ? kConnecting : kIdle;
  DrawStatus();
  // The next poll is scheduled when idle too, so loading that starts inside the browser itself,
  // such as by a clicked link, also shows up in the status line.
  SchedulePoll();
}

// ---- the player's class

ORVPlayerBrowser::ORVPlayerBrowser(const ORVPlayerBrowser& source) : ORVBrowser(source) {
  // The base copy constructor knows nothing of this record, so it is copied here.
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerBrowser::Clone() const { return new ORVPlayerBrowser(*this); }
