/*
 * Keeps the tree and stacking order of windows, drives their creation, sizing and teardown by
 * sending messages to their procedures, and blends their stored bitmaps into the pixels the
 * backend shows. Windows are named by handle, because a procedure may destroy its own window
 * during a message; a Window pointer held across a send has to be looked up again. Painting is
 * deferred: changes leave update rectangles, stale frames or dirty desktop areas, PresentIfDirty
 * passes the areas to the backend, and Compose fills pixels from the stores. The window lists run
 * bottom to top, so compositing walks them forwards and hit testing backwards.
 */
#include "platform/user/window_manager.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/backend/backend.h"
#include "platform/backend/trace.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message_queue.h"

namespace orv::platform {

// Rectangles that miss each other would give a right edge left of the left one, so such a result
// becomes all zeros. {0,0,10,10} and {20,0,30,10} first give {20,0,10,10}, then {0,0,0,0}.
RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// An empty side is ignored rather than merged; otherwise a zero rectangle would stretch the result
// to the origin.
RECT RectUnion(const RECT& a, const RECT& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

LRESULT CopyWindowText(const std::string& text, WPARAM size, LPARAM buffer) {
  LPSTR out = reinterpret_cast<LPSTR>(buffer);
  int room = static_cast<int>(size);
  if (!out || room <= 0) return 0;
  // One byte is kept back for the NUL: "Window" into a buffer of 5 copies "Wind" and returns 4,
  // the count without the NUL.
  int n = std::min<int>(static_cast<int>(text.size()), room - 1);
  std::memcpy(out, text.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

WindowManager& WindowManager::Get() {
  // The lambda runs once, on the first call, so the drawing layer knows the desktop's format
  // before a caller gets the manager. The object is not deleted, so it outlives static destructors
  // that may still reach for it.
  static WindowManager* manager = [] {
    auto* m = new WindowManager;
    DesktopFormat f = Backend::Get().Format();
    // The drawing layer answers device questions in the desktop's format.
    orv::gdi::SetDisplayBits(f.bits);
    orv::gdi::SetDisplaySize(f.width, f.height);
    m->cursor = Backend::Get().StartingPointer();
    return m;
  }();
  return *manager;
}

// The procedure runs synchronously and may destroy h or other windows, so callers must not trust
// earlier Window pointers or references once this returns.
LRESULT SendTo(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowManager::Get().Find(h);
  if (!w || !w->proc) return 0;
  return w->proc(h, message, wParam, lParam);
}

ATOM WindowManager::RegisterClass(const WNDCLASS& wc) {
  if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc) return 0;
  if (FindClass(wc.lpszClassName)) return 0;  // already registered
  WindowClassEntry e;
  e.name = wc.lpszClassName;
  e.wc = wc;
  // The name lives on in e.name, which FindClass compares; the pointer in wc is null from here on.
  e.wc.lpszClassName = nullptr;  // the caller's string may not live on
  classes_.push_back(e);
  // The size is read after the push, so the first class registered gets 0xC001.
  return static_cast<ATOM>(0xC000 + classes_.size());
}

// Windows already made from the class carry on, since Create copied its wc and procedure into
// them.
BOOL WindowManager::UnregisterClass(LPCSTR name) {
  for (size_t i = 0; i < classes_.size(); ++i)
    if (name && strcasecmp(classes_[i].name.c_str(), name) == 0) {
      classes_.erase(classes_.begin() + static_cast<long>(i));
      return TRUE;
    }
  return FALSE;
}

// The pointer returned leads into classes_, so it holds only until a class is next added or
// removed. Small integer names are turned away before strcasecmp, which would read them as
// addresses.
const WindowClassEntry* WindowManager::FindClass(LPCSTR name) const {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (const WindowClassEntry& e : classes_)
    if (strcasecmp(e.name.c_str(), name) == 0) return &e;
  return nullptr;
}

// Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE in that order, then shows the
// window if asked. The window is already in the table and the lists when the first message goes
// out, so its procedure can use the handle at once.
HWND WindowManager::Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w,
                           int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WindowClassEntry* cls = FindClass(className);
  if (!cls) return nullptr;
  Window* parentWindow = parent ? Find(parent) : nullptr;
  if (parent && !parentWindow) return nullptr;
  if ((style & WS_CHILD) && !parentWindow) return nullptr;
  DesktopFormat desk = Backend::Get().Format();
  if (x == CW_USEDEFAULT) x = y = 0;
  // A default width sets the height too, whatever h was: a 1024 by 768 desktop gives 512 by 384.
  if (w == CW_USEDEFAULT) {
    w = desk.width / 2;
    h = desk.height / 2;
  }
  w = std::max(0, w);
  h = std::max(0, h);

  auto win = std::make_unique<Window>();
  win->className = cls->name;
  win->wc = cls->wc;
  win->title = title ? title : "";
  // Visibility is held back so that Show at the end sees a change; with the bit already set it
  // would return without sending WM_SHOWWINDOW.
  win->style = style & ~WS_VISIBLE;
  win->exStyle = exStyle;
  win->rect = RECT{x, y, x + w, y + h};
  // Until WM_NCCALCSIZE is answered the client area fills the window, so HasNonClient is false.
  win->client = RECT{0, 0, w, h};
  win->proc = cls->wc.lpfnWndProc;
  // The division rounds down and the extra word makes up for it: with 8-byte words, 12 bytes give
  // 1 + 1 = 2 words, and 0 bytes still give one.
  win->extraWords.assign(static_cast<size_t>(std::max(0, cls->wc.cbWndExtra)) / sizeof(LONG_PTR) + 1, 0);
  if (style & WS_CHILD) {
    win->parent = parent;
    // For a child the menu argument carries its numeric id, not a menu.
    win->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    win->owner = parent;
  }
  HWND handle = windows_.Add(std::move(win));
  Window* self = Find(handle);
  self->handle = handle;
  if (self->parent) {
    parentWindow->children.push_back(handle);
  } else {
    topLevels_.push_back(handle);
    // Raise takes the handle out of the list and puts it back in its proper place, below the
    // topmost windows if it isn't one itself.
    Raise(*self);
  }
  Trace("window create", TraceQuote(self->className) + " " + TraceQuote(self->title));

  CREATESTRUCT cs{param, instance, menu, parent, h, w, y, x, static_cast<LONG>(style), title, className, exStyle};
  // A zero answer refuses the window. Destroy then runs in full, so the procedure still gets
  // WM_DESTROY and WM_NCDESTROY.
  if (!SendTo(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    Destroy(handle);
    return nullptr;
  }
  // Done before WM_CREATE so that the handler there can already rely on its client size.
  if (Window* made = Find(handle)) RecalcClient(*made);
  if (SendTo(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    Destroy(handle);
    return nullptr;
  }
  if (!Find(handle)) return nullptr;
  RECT client = Find(handle)->client;
  SendTo(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  SendTo(handle, WM_MOVE, 0, MAKELPARAM(x + client.left, y + client.top));
  if (!Find(handle)) return nullptr;
  if (style & WS_VISIBLE) Show(*Find(handle), true);
  return handle;
}

// Takes down owned windows, then sends WM_DESTROY, destroys the children, sends WM_NCDESTROY and
// only then drops the handle. The handle stays valid throughout, so the procedure can still use it
// in both messages.
BOOL WindowManager::Destroy(HWND h) {
  Window* w = Find(h);
  if (!w || w->destroying) return w ? TRUE : FALSE;
  // Set before anything is sent: a second Destroy of the same window from inside a handler returns
  // TRUE at the check above instead of starting over.
  w->destroying = true;
  if (w->style & WS_VISIBLE) MarkDesktopDirty();
  w->style &= ~WS_VISIBLE;
  // Owned windows go first, as on the platform.
  for (HWND other : std::vector<HWND>(topLevels_)) {
    // The loop runs over a copy, because the nested call erases from topLevels_; a handle in the
    // copy may be gone by its turn.
    Window* o = Find(other);
    if (o && o->owner == h) Destroy(other);
  }
  SendTo(h, WM_DESTROY, 0, 0);
  if (Window* again = Find(h))
    for (HWND child : std::vector<HWND>(again->children)) Destroy(child);
  SendTo(h, WM_NCDESTROY, 0, 0);
  w = Find(h);
  if (!w) return TRUE;
  MessageQueue::Get().ForgetWindow(h);
  // Cleared after the last message, since a handler could have set focus, capture or caret to this
  // window while it was being torn down.
  if (focus == h) focus = nullptr;
  if (capture == h) capture = nullptr;
  if (caret.owner == h) caret = Caret{};
  if (active == h) active = nullptr;
  if (w->parent) {
    if (Window* p = Find(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), h), c.end());
    }
  } else {
    topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), h), topLevels_.end());
  }
  // Window holds plain bitmap handles and has no destructor that frees them, so they must go
  // before the entry is removed.
  if (w->backing) DeleteObject(w->backing);
  if (w->frame) DeleteObject(w->frame);
  windows_.Remove(h);
  return TRUE;
}

bool WindowManager::IsVisible(const Window& w) const {
  const Window* at = &w;
  while (at) {
    if (!(at->style & WS_VISIBLE)) return false;
    at = at->parent ? Find(at->parent) : nullptr;
  }
  return true;
}

// Climbs to the desktop by turns with ClientOrigin. A child at (10,20) whose parent sits at
// (100,100) with its client area at (4,24) starts at (114,144).
POINT WindowManager::WindowOrigin(const Window& w) const {
  POINT p{w.rect.left, w.rect.top};
  if (const Window* parent = w.parent ? Find(w.parent) : nullptr) {
    POINT o = ClientOrigin(*parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

POINT WindowManager::ClientOrigin(const Window& w) const {
  POINT p = WindowOrigin(w);
  return POINT{p.x + w.client.left, p.y + w.client.top};
}

// The procedure may destroy the window while answering, so w must not be used after the send;
// callers have to look the handle up again as well.
void WindowManager::RecalcClient(Window& w) {
  HWND h = w.handle;
  RECT r = w.rect;
  SendTo(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  Window* again = Find(h);
  if (!again) return;
  // A procedure's answer is kept within the window.
  int width = again->Width(), height = again->Height();
  // The answer comes back in the same coordinates as rect and is made relative to the window: rect
  // {100,100,300,250} answered with {104,124,296,246} gives {4,24,196,146}.
  RECT c{r.left - again->rect.left, r.top - again->rect.top, r.right - again->rect.left, r.bottom - again->rect.top};
  // Left and top are bounded first because they are the lower bounds for right and bottom, which
  // rules out a negative client size. Width and height must not be negative, as std::clamp needs
  // its bounds in order.
  c.left = std::clamp<LONG>(c.left, 0, width);
  c.top = std::clamp<LONG>(c.top, 0, height);
  c.right = std::clamp<LONG>(c.right, c.left, width);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
  bool changed = c.left != again->client.left || c.top != again->client.top || c.right != again->client.right ||
                 c.bottom != again->client.bottom;
  // Must be stored before EnsureFrame, whose HasNonClient test reads it.
  again->client = c;
  again->ncDirty = true;
  EnsureFrame(*again);
  if (changed) {
    EnsureBacking(*again);
    Invalidate(*again, nullptr, true);
  }
  MarkDesktopDirty();
}

// A window without a non-client area needs no frame, so dropping the old one counts as success;
// false means the bitmap could not be made.
bool WindowManager::EnsureFrame(Window& w) {
  if (!w.HasNonClient()) {
    if (w.frame) DeleteObject(w.frame);
    w.frame = nullptr;
    return true;
  }
  // At least one pixel each way, so a window of zero size still asks for a valid bitmap.
  int width = std::max(1, w.Width()), height = std::max(1, w.Height());
  if (w.frame) {
    orv::gdi::PixelView v;
    if (orv::gdi::GetBitmapPixels(w.frame, &v) && v.width == width && v.height == height) return true;
    DeleteObject(w.frame);
  }
  w.frame = orv::gdi::CreateDisplayBitmap(width, height);
  // The new bitmap holds nothing of the old frame, so WM_NCPAINT has to fill it again.
  w.ncDirty = true;
  return w.frame != nullptr;
}

HWND WindowManager::CaptionActiveWindow() const {
  const Window* f = focus ? Find(focus) : nullptr;
  while (f && f->parent) f = Find(f->parent);
  return f ? f->handle : active;
}

// Works in two passes, first collecting stale windows and then sending, because a handler may
// change the very lists the walk goes through. The flag stops a handler that leads back here from
// starting a second round.
void WindowManager::PaintNonClientAreas() {
  if (paintingNonClient_) return;
  paintingNonClient_ = true;
  HWND shownActive = CaptionActiveWindow();
  std::vector<HWND> stale;
  std::function<void(const std::vector<HWND>&)> walk = [&](const std::vector<HWND>& list) {
    for (HWND h : list) {
      Window* w = Find(h);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      int activeNow = h == shownActive ? 1 : 0;
      // ncShownActive starts at -1, which matches neither 0 nor 1, so a new window with a frame
      // counts as stale whether active or not.
      if (w->HasNonClient() && (w->ncDirty || w->ncShownActive != activeNow)) stale.push_back(h);
      walk(w->children);
    }
  };
  walk(topLevels_);
  for (HWND h : stale) {
    Window* w = Find(h);
    if (!w) continue;
    // Both marks are settled before the send, so a change the handler makes meanwhile stays noted
    // for the next round.
    w->ncDirty = false;
    w->ncShownActive = h == shownActive ? 1 : 0;
    SendTo(h, WM_NCPAINT, 1, 0);
    MarkDesktopDirty();
  }
  paintingNonClient_ = false;
}

bool WindowManager::EnsureBacking(Window& w) {
  int width = std::max(1, w.ClientWidth());
  int height = std::max(1, w.ClientHeight());
  if (w.backing) {
    orv::gdi::PixelView v;
    // A bitmap of the right size is kept with its contents; otherwise it is replaced and what was
    // drawn is lost, which is why callers that resize also invalidate.
    if (orv::gdi::GetBitmapPixels(w.backing, &v) && v.width == width && v.height == height) return true;
    DeleteObject(w.backing);
    w.backing = nullptr;
  }
  w.backing = orv::gdi::CreateDisplayBitmap(width, height);
  return w.backing != nullptr;
}

// rect is in the same space as w.rect: the parent's client area for a child, the desktop for a
// top-level window. Only a change of size asks for the client area again; a plain move keeps store
// and contents.
void WindowManager::SetRect(Window& w, const RECT& r, bool sendMessages) {
  bool resized = (r.right - r.left) != (w.rect.right - w.rect.left) ||
                 (r.bottom - r.top) != (w.rect.bottom - w.rect.top);
  bool moved = r.left != w.rect.left || r.top != w.rect.top;
  w.rect = r;
  HWND h = w.handle;
  if (resized) {
    RecalcClient(w);
    Window* again = Find(h);
    if (!again) return;
    // RecalcClient does this only if the client rectangle changed; here a new window size always
    // brings a full repaint.
    EnsureBacking(*again);
    Invalidate(*again, nullptr, true);
  }
  MarkDesktopDirty();
  if (!sendMessages) return;
  Window* now = Find(h);
  if (!now) return;
  // Copied out, because the WM_MOVE handler may destroy the window before WM_SIZE is packed.
  RECT client = now->client;
  if (moved) SendTo(h, WM_MOVE, 0, MAKELPARAM(r.left + client.left, r.top + client.top));
  if (resized) SendTo(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
}

void WindowManager::Show(Window& w, bool visible) {
  bool was = (w.style & WS_VISIBLE) != 0;
  if (was == visible) return;
  HWND h = w.handle;
  // Sent while the style still holds the old state, so a handler that checks visibility sees the
  // window as it was.
  SendTo(h, WM_SHOWWINDOW, visible, 0);
  Window* again = Find(h);
  if (!again) return;
  if (visible) {
    again->style |= WS_VISIBLE;
    again->ncDirty = true;
    // Hidden children are marked too; NextToPaint passes over them until they are shown.
    std::function<void(Window&)> all = [&](Window& x) {
      Invalidate(x, nullptr, true);
      for (HWND c : x.children)
        if (Window* cw = Find(c)) all(*cw);
    };
    all(*again);
    if (!again->parent && !active) active = h;
  } else {
    again->style &= ~WS_VISIBLE;
    // Focus must not stay on something hidden, so it is dropped if it lies on this window or
    // beneath it.
    if (focus && (focus == h || IsChild(h, focus))) focus = nullptr;
  }
  MarkDesktopDirty();
}

// Moves a window to the top of its siblings, or of its group on the desktop. With [A, B, T] and
// only T topmost, raising A gives [B, A, T].
void WindowManager::Raise(Window& w) {
  if (w.parent) {
    Window* p = Find(w.parent);
    if (!p) return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    c.push_back(w.handle);
  } else {
    topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), w.handle), topLevels_.end());
    // Topmost windows stay above the others.
    auto at = topLevels_.end();
    if (!(w.exStyle & WS_EX_TOPMOST)) {
      at = std::find_if(topLevels_.begin(), topLevels_.end(), [&](HWND o) {
        Window* ow = Find(o);
        return ow && (ow->exStyle & WS_EX_TOPMOST);
      });
    }
    topLevels_.insert(at, w.handle);
    // Owned windows stay above their owner.
    for (HWND other : std::vector<HWND>(topLevels_)) {
      // A copy is walked, as the nested Raise reorders topLevels_. Windows owned by the raised one
      // follow it up, and theirs after them.
      Window* o = Find(other);
      if (o && o->owner == w.handle && o->handle != w.handle) Raise(*o);
    }
  }
  MarkDesktopDirty();
}

HWND WindowManager::WindowAt(POINT p) const {
  std::function<HWND(const std::vector<HWND>&, POINT)> search = [&](const std::vector<HWND>& list, POINT at) -> HWND {
    // Backwards, from the top down, and the first window hit ends the search: lower siblings are
    // not tried even if no child of it contains the point.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      Window* w = Find(*it);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      if (at.x < w->rect.left || at.x >= w->rect.right || at.y < w->rect.top || at.y >= w->rect.bottom) continue;
      // Children lie in the client area only.
      POINT inner{at.x - w->rect.left - w->client.left, at.y - w->rect.top - w->client.top};
      // The point has been moved into client coordinates, as the children's rectangles are. With
      // rect at (100,100) and client at (4,24), (120,150) becomes (16,26).
      bool inClient = inner.x >= 0 && inner.y >= 0 && inner.x < w->ClientWidth() && inner.y < w->ClientHeight();
      HWND child = inClient ? search(w->children, inner) : nullptr;
      return child ? child : w->handle;
    }
    return nullptr;
  };
  return search(topLevels_, p);
}

void WindowManager::Invalidate(Window& w, const RECT* rect, bool erase) {
  RECT client{0, 0, w.ClientWidth(), w.ClientHeight()};
  RECT r = rect ? RectIntersect(*rect, client) : client;
  if (RectEmpty(r)) return;
  // Only one bounding rectangle is kept, so distant areas also take in what lies between:
  // {0,0,10,10} and {50,50,60,60} become {0,0,60,60}.
  w.update = w.hasUpdate ? RectUnion(w.update, r) : r;
  w.hasUpdate = true;
  // Once an erase is asked for, later calls without one do not cancel it.
  w.eraseUpdate = w.eraseUpdate || erase;
  MessageQueue::Get().Wake();
}

Window* WindowManager::NextToPaint() {
  std::function<Window*(const std::vector<HWND>&)> search = [&](const std::vector<HWND>& list) -> Window* {
    for (HWND h : list) {
      Window* w = Find(h);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      // A parent comes before its children, and a hidden window keeps its whole subtree from being
      // painted.
      if (w->hasUpdate) return w;
      if (Window* c = search(w->children)) return c;
    }
    return nullptr;
  };
  return search(topLevels_);
}

namespace {

// Rows into 0x00RRGGBB pixels; the loops hold no checks.
void Row24(const uint8_t* from, uint32_t* to, int count) {
  int x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Four pixels from three words: B,G,R bytes are already in the order of
  // the word's low three bytes.
  for (; x + 4 <= count; x += 4, from += 12) {
    // Twelve bytes 01 to 0C load as 04030201, 08070605 and 0C0B0A09, and come out as 030201,
    // 060504, 090807 and 0C0B0A. memcpy is used because the source need not be aligned to four
    // bytes.
    uint32_t a, b, c;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + 4, 4);
    std::memcpy(&c, from + 8, 4);
    to[x] = a & 0xFFFFFF;
    to[x + 1] = (a >> 24) | ((b & 0xFFFF) << 8);
    to[x + 2] = (b >> 16) | ((c & 0xFF) << 16);
    to[x + 3] = c >> 8;
  }
#endif
  // Takes the up to three pixels left over, or the whole row where the block above is not compiled
  // in.
  for (; x < count; ++x, from += 3) to[x] = from[0] | (uint32_t(from[1]) << 8) | (uint32_t(from[2]) << 16);
}

void Row8(const uint8_t* from, uint32_t* to, int count, const uint32_t* colours) {
  for (int x = 0; x < count; ++x) to[x] = colours[from[x]] & 0xFFFFFF;
}

void FillBlack(const RECT& r, uint32_t* pixels, int pitch) {
  int width = r.right - r.left;
  // pitch counts pixels, not bytes, while memset wants bytes, hence the factor 4 on the width
  // alone.
  for (int y = 0; y < r.bottom - r.top; ++y) std::memset(pixels + static_cast<ptrdiff_t>(y) * pitch, 0, width * 4u);
}

// WM_NCHITTEST and its answers.
constexpr UINT kNcHitTest = 0x0084;
HitArea AreaOfHit(LRESULT hit) {
  switch (hit) {
    case 2: return HitArea::Caption;
    case 10: return HitArea::Left;
    case 11: return HitArea::Right;
    case 12: return HitArea::Top;
    case 13: return HitArea::TopLeft;
    case 14: return HitArea::TopRight;
    case 15: return HitArea::Bottom;
    case 16: return HitArea::BottomLeft;
    case 17: return HitArea::BottomRight;
    // Zero lands here too, so a window that is gone or gives no answer counts as client area.
    default: return HitArea::Client;
  }
}

}  // namespace

// wx and wy are the window's top-left on the desktop, handed down so that children need no climb
// to the root. The frame goes first, then the client store, then the children from bottom to top,
// so later ones cover earlier ones.
void WindowManager::ComposeWindow(const Window& w, int wx, int wy, const RECT& clip, const Target& t) {
  RECT whole = RectIntersect(RECT{wx, wy, wx + w.Width(), wy + w.Height()}, clip);
  if (RectEmpty(whole)) return;
  int ox = wx + w.client.left, oy = wy + w.client.top;
  RECT vis = RectIntersect(RECT{ox, oy, ox + w.ClientWidth(), oy + w.ClientHeight()}, clip);
  // A window at (100,100), 200 by 150, with client {4,24,196,146} gets bands at y 100 to 124 and
  // 246 to 250 across its width, and x 100 to 104 and 296 to 300 between them.
  if (w.frame) {
    // Only the bands around the client area: the client covers the rest.
    RECT bands[4] = {{wx, wy, wx + w.Width(), oy},
                     {wx, oy + w.ClientHeight(), wx + w.Width(), wy + w.Height()},
                     {wx, oy, ox, oy + w.ClientHeight()},
                     {ox + w.ClientWidth(), oy, wx + w.Width(), oy + w.ClientHeight()}};
    for (const RECT& b : bands) ComposeBitmap(w.frame, wx, wy, RectIntersect(b, clip), t);
  }
  if (RectEmpty(vis)) return;
  ComposeBitmap(w.backing, ox, oy, vis, t);
  for (HWND c : w.children) {
    Window* cw = Find(c);
    // vis replaces clip for the children, so no descendant can draw outside any ancestor's client
    // area.
    if (cw && (cw->style & WS_VISIBLE)) ComposeWindow(*cw, ox + cw->rect.left, oy + cw->rect.top, vis, t);
  }
}

void WindowManager::ComposeBitmap(HBITMAP bitmap, int ox, int oy, const RECT& vis, const Target& t) {
  if (RectEmpty(vis)) return;
  orv::gdi::PixelView v;
  if (bitmap && orv::gdi::GetBitmapPixels(bitmap, &v)) {
    // The part the store covers; a store smaller than its window leaves the
    // rest as it was.
    RECT stored = RectIntersect(vis, RECT{ox, oy, ox + v.width, oy + v.height});
    // Declared outside the branch because colours may point into it for the whole row loop.
    uint32_t system[256];
    const uint32_t* colours = v.colours;
    // An 8-bit bitmap without a colour table of its own is read through the system palette.
    if (v.bitsPerPixel == 8 && !colours) {
      orv::gdi::GetSystemPaletteColours(system);
      colours = system;
    }
    int count = stored.right - stored.left;
    // Other depths are skipped, leaving the target as it was; StoreCovers turns down the same
    // ones, so black is laid under them.
    bool known = v.bitsPerPixel == 24 || v.bitsPerPixel == 8;
    if (!RectEmpty(stored) && known) {
      for (int y = stored.top; y < stored.bottom; ++y) {
        const uint8_t* from = v.bits + static_cast<ptrdiff_t>(y - oy) * v.stride;
        // Rows and columns count from the target's corner: with t.left at 100, desktop x 104 is
        // column 4. The source stride is in bytes, the target pitch in pixels.
        uint32_t* to = t.pixels + static_cast<ptrdiff_t>(y - t.top) * t.pitch + (stored.left - t.left);
        if (v.bitsPerPixel == 24)
          Row24(from + 3 * (stored.left - ox), to, count);
        else
          Row8(from + (stored.left - ox), to, count, colours);
      }
    }
  }
}

// Inverts pixels, so it has to run once per composition, after the windows are drawn; a second
// pass would wipe the caret out again. A topLevel of 0 stands for the whole desktop; otherwise the
// caret is drawn only if its owner sits under that window.
void WindowManager::DrawCaret(uintptr_t topLevel, const RECT& area, const Target& t) {
  Window* w = Find(caret.owner);
  if (!w || caret.hidden > 0 || !IsVisible(*w)) return;
  if (topLevel) {
    const Window* top = w;
    while (top->parent) top = Find(top->parent);
    if (reinterpret_cast<uintptr_t>(top->handle) != topLevel) return;
  }
  POINT o = ClientOrigin(*w);
  RECT client{o.x, o.y, o.x + w->ClientWidth(), o.y + w->ClientHeight()};
  RECT r{o.x + caret.x, o.y + caret.y, o.x + caret.x + caret.width, o.y + caret.y + caret.height};
  r = RectIntersect(RectIntersect(r, client), area);
  for (int y = r.top; y < r.bottom; ++y) {
    // Shifted back by t.left so that row can be indexed with desktop x.
    uint32_t* row = t.pixels + static_cast<ptrdiff_t>(y - t.top) * t.pitch - t.left;
    // 0x123456 turns into 0xEDCBA9; the top byte stays as it is.
    for (int x = r.left; x < r.right; ++x) row[x] ^= 0xFFFFFF;
  }
}

// Reads w.rect as desktop coordinates, so it suits top-level windows only. It saves the black fill
// when the stores will overwrite every pixel of area anyway.
bool WindowManager::StoreCovers(const Window& w, const RECT& area) const {
  auto extent = [](HBITMAP bitmap, int left, int top, int width, int height, RECT* out) {
    orv::gdi::PixelView v;
    if (!bitmap || !orv::gdi::GetBitmapPixels(bitmap, &v)) return false;
    if (v.bitsPerPixel != 24 && v.bitsPerPixel != 8) return false;
    *out = RECT{left, top, left + std::min(v.width, width), top + std::min(v.height, height)};
    return true;
  };
  RECT client;
  if (!extent(w.backing, w.rect.left + w.client.left, w.rect.top + w.client.top, w.ClientWidth(), w.ClientHeight(),
              &client))
    return false;
  if (RectInside(area, client)) return true;
  // A framed window covers all of itself when both stores are whole.
  RECT frame;
  // The frame store alone is not enough, since only its bands around the client area are copied;
  // the client store must fill the middle.
  return w.frame && client.right - client.left == w.ClientWidth() && client.bottom - client.top == w.ClientHeight() &&
         extent(w.frame, w.rect.left, w.rect.top, w.Width(), w.Height(), &frame) && RectInside(area, frame) &&
         frame.right - frame.left == w.Width() && frame.bottom - frame.top == w.Height();
}

// pixels must have room for all of wanted at the given pitch, with wanted's top-left as its first
// pixel, even where wanted reaches past the desktop. An id of 0 composes the desktop, another id
// one top-level window without those that overlap it.
void WindowManager::Compose(uintptr_t id, const RECT& wanted, uint32_t* pixels, int pitch) {
  // Comes first so that the frames copied below show their current captions.
  PaintNonClientAreas();
  Target t{pixels, pitch, wanted.left, wanted.top};
  DesktopFormat f = Backend::Get().Format();
  if (id == 0) {
    RECT area = RectIntersect(wanted, RECT{0, 0, f.width, f.height});
    if (RectEmpty(area)) return;
    // Black shows only where no window's store lies over the whole area.
    bool covered = std::any_of(topLevels_.begin(), topLevels_.end(), [&](HWND h) {
      Window* w = Find(h);
      return w && (w->style & WS_VISIBLE) && StoreCovers(*w, area);
    });
    if (!covered)
      FillBlack(area, pixels + static_cast<ptrdiff_t>(area.top - t.top) * pitch + (area.left - t.left), pitch);
    for (HWND h : topLevels_) {
      Window* w = Find(h);
      if (w && (w->style & WS_VISIBLE)) ComposeWindow(*w, w->rect.left, w->rect.top, area, t);
    }
    DrawCaret(0, area, t);
    return;
  }
  Window* w = Find(reinterpret_cast<HWND>(id));
  // A child is refused because its rect is relative to its parent, while wanted is in desktop
  // coordinates.
  if (!w || w->parent) return;
  RECT area = RectIntersect(wanted, w->rect);
  if (RectEmpty(area)) return;
  if (!StoreCovers(*w, area))
    FillBlack(area, pixels + static_cast<ptrdiff_t>(area.top - t.top) * pitch + (area.left - t.left), pitch);
  ComposeWindow(*w, w->rect.left, w->rect.top, area, t);
  DrawCaret(id, area, t);
}

// The list keeps the bottom-to-top order of topLevels_, so a backend can stack its windows from
// it.
std::vector<ShownWindow> WindowManager::Windows() const {
  std::vector<ShownWindow> shown;
  for (HWND h : topLevels_) {
    Window* w = Find(h);
    if (!w || !(w->style & WS_VISIBLE) || RectEmpty(w->rect)) continue;
    shown.push_back(ShownWindow{reinterpret_cast<uintptr_t>(h), reinterpret_cast<uintptr_t>(w->owner), w->rect,
                                w->title});
  }
  return shown;
}

HitArea WindowManager::HitTest(uintptr_t id, POINT p) {
  HWND h = reinterpret_cast<HWND>(id);
  if (!Find(h)) return HitArea::Client;
  // Each coordinate travels as 16 bits: -5 goes out as 0xFFFB, which the receiver must read as
  // signed.
  return AreaOfHit(SendTo(h, kNcHitTest, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

void WindowManager::Placed(uintptr_t id, const RECT& rect) {
  Window* w = Find(reinterpret_cast<HWND>(id));
  if (!w || w->parent || RectEmpty(rect)) return;
  // An unchanged rectangle ends here; SetRect would send nothing for it but would still mark the
  // whole desktop dirty.
  if (std::memcmp(&w->rect, &rect, sizeof rect) == 0) return;
  SetRect(*w, rect, true);
}

void WindowManager::MarkDirty(HWND h, const RECT* client) {
  Window* w = Find(h);
  if (!w) return;
  POINT o = ClientOrigin(*w);
  RECT r;
  if (client) {
    // An area outside the client becomes a zero rectangle, which stays empty after the shift to
    // the desktop and is dropped below.
    r = RectIntersect(*client, RECT{0, 0, w->ClientWidth(), w->ClientHeight()});
    r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  } else {
    // Nothing named: the whole window, frame and all.
    POINT at = WindowOrigin(*w);
    r = RECT{at.x, at.y, at.x + w->Width(), at.y + w->Height()};
  }
  if (RectEmpty(r)) return;
  // An area inside one already marked adds nothing; one that holds others
  // takes their place.
  for (const RECT& d : dirty_)
    if (RectInside(r, d)) return;
  dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), [&](const RECT& d) { return RectInside(d, r); }),
               dirty_.end());
  // Many small areas cost more to present one by one than their union.
  if (dirty_.size() >= 16) {
    // With 16 areas held, the next one folds them all into a single rectangle, so the list does
    // not grow past 16.
    RECT all = r;
    for (const RECT& d : dirty_) all = RectUnion(all, d);
    dirty_.assign(1, all);
    return;
  }
  dirty_.push_back(r);
}

void WindowManager::PresentIfDirty() {
  // Has to precede the dirty test, because painting a frame marks the desktop dirty.
  PaintNonClientAreas();
  if (!allDirty_ && dirty_.empty()) return;
  DesktopFormat f = Backend::Get().Format();
  std::vector<RECT> dirty;
  if (allDirty_) dirty.push_back(RECT{0, 0, f.width, f.height});
  else dirty.swap(dirty_);
  dirty_.clear();
  // Reset before Present, so that marks made while the backend composes last until the next call.
  // While window DCs are open the desktop stays dirty, and each call presents all of it.
  allDirty_ = openWindowDCs > 0;
  Backend::Get().Present(*this, dirty);
}

}  // namespace orv::platform
