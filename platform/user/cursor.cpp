/*
 * Keeps cursor images in one handle table, next to the current cursor and a show count. A system
 * cursor gets its entry when its number is first asked for and shares it from then on, which is
 * why DestroyCursor refuses it. Changes of cursor and count are written to the trace.
 */
#include "platform/user/cursor.h"

#include "platform/backend/trace.h"
#include "platform/handle_table.h"
#include "platform/user/user.h"

namespace orv::platform {
namespace {

struct CursorState {
  HandleTable<CursorImage, HCURSOR> table;
  HCURSOR current = nullptr;
  int showCount = 0;
  std::vector<std::pair<int, HCURSOR>> system;
};

CursorState& State() {
  // Never deleted, so handles still resolve while other static objects are destroyed at exit.
  static CursorState* s = new CursorState;
  return *s;
}

}  // namespace

HCURSOR AddCursor(CursorImage image) { return State().table.Add(std::make_unique<CursorImage>(std::move(image))); }
const CursorImage* FindCursor(HCURSOR c) { return State().table.Get(c); }
int CursorShowCount() { return State().showCount; }

}  // namespace orv::platform

using orv::platform::CursorImage;

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // no cursor resources in this layer
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  // Numbers outside this range get null, not a new entry.
  if (id < 32512 || id > 32651) return nullptr;
  auto& s = orv::platform::State();
  for (auto& [known, handle] : s.system)
    if (known == id) return handle;
  CursorImage image;
  image.systemId = id;
  HCURSOR h = orv::platform::AddCursor(image);
  s.system.emplace_back(id, h);
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = orv::platform::State();
  HCURSOR old = s.current;
  // Setting the current cursor again leaves no trace line.
  if (cursor == old) return old;
  s.current = cursor;
  const CursorImage* image = orv::platform::FindCursor(cursor);
  std::string what = !cursor ? "none" : !image ? "invalid"
                     : image->systemId ? std::to_string(image->systemId)
                                       : orv::platform::TraceQuote(image->file);
  orv::platform::Trace("cursor set", what);
  return old;
}

HCURSOR GetCursor() { return orv::platform::State().current; }

int ShowCursor(BOOL show) {
  auto& s = orv::platform::State();
  // The count starts at 0, so a first hide answers -1.
  s.showCount += show ? 1 : -1;
  orv::platform::Trace("cursor count", std::to_string(s.showCount));
  return s.showCount;
}

BOOL DestroyCursor(HCURSOR cursor) {
  const CursorImage* image = orv::platform::FindCursor(cursor);
  if (!image || image->systemId) return FALSE;  // shared cursors stay
  return orv::platform::State().table.Remove(cursor);
}
