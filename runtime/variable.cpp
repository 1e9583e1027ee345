/*
 * Provides text helpers that handle ASCII only, and the named values built on them. A value is
 * kept as text alone: SetInt writes decimal digits, and GetInt parses the text again on each call.
 * The setters store first and then broadcast through gORVApp, so a handler that reads the variable
 * finds the new value. The find functions match names with CompareNoCase and work on a list of
 * pointers that the caller passes in.
 */
#include "runtime/variable.h"

#include <string>

#include "runtime/app.h"
#include "runtime/object_action.h"

namespace orv::text {

int32_t Atoi(const char* s) {
  if (!s) return 0;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // Unsigned, so that overflow wraps: "4294967295" ends as 0xFFFFFFFF and comes back as -1.
  uint32_t n = 0;
  while (*s >= '0' && *s <= '9') n = n * 10u + uint32_t(*s++ - '0');
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

uint32_t ToUpper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

int32_t CompareNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++x, ++y) {
    int cx = *x >= 'A' && *x <= 'Z' ? *x + 32 : *x;
    int cy = *y >= 'A' && *y <= 'Z' ? *y + 32 : *y;
    // Both values lie in 0 to 255, so the difference can't overflow. A string that ends first
    // sorts first: "Ab" against "abc" gives 0 - 99 = -99.
    if (cx != cy) return cx - cy;
    if (!cx) return 0;
  }
}

}  // namespace orv::text

namespace {
// A handler of 803 that sets another variable nests a broadcast; a cycle
// between handlers must end.
constexpr int32_t kMaxNoticeDepth = 16;
int32_t noticeDepth = 0;
}  // namespace

ORVVariable::ORVVariable(const char* n) : name(n ? n : "") {}

int32_t ORVVariable::GetInt() const { return orv::text::Atoi(value.CStrOrEmpty()); }

void ORVVariable::SetText(const char* text) {
  value = text ? text : "";
  NotifyChanged();
}

void ORVVariable::SetInt(int32_t n) {
  value = std::to_string(n).c_str();
  NotifyChanged();
}

// A null text leaves the value as it is but still sends the notice.
void ORVVariable::AppendText(const char* text) {
  if (text) value += text;
  NotifyChanged();
}

void ORVVariable::NotifyChanged() {
  // By now the new value is stored; without an application, or 16 notices deep, only the
  // announcement is dropped.
  if (!gORVApp || noticeDepth >= kMaxNoticeDepth) return;
  ORVVariableChangedAction notice;
  notice.actionCode = orv::action::kVariableChanged;
  notice.target = notice.viewCode = notice.pageCode = ORVObjectCode(0, 0, 0);
  notice.variableName = name;
  ++noticeDepth;
  try {
    gORVApp->BroadcastAction(&notice);
  } catch (...) {
    // The depth must fall on this path too, or 16 throwing broadcasts would silence every later
    // notice.
    --noticeDepth;
    throw;
  }
  --noticeDepth;
}

ORVVariable* FindVariable(KZList<ORVVariable*, 1>* list, const char* name) {
  if (!list) return nullptr;
  KZListCursorGuard guard(list);
  if (!guard.Acquire()) return nullptr;
  ORVVariable* v = nullptr;
  for (bool more = list->FirstAt(v, guard.Index()); more; more = list->NextAt(v, guard.Index()))
    if (v && orv::text::CompareNoCase(v->GetName().CStrOrEmpty(), name) == 0) return v;
  return nullptr;
}

ORVVariable* FindOrCreateVariable(KZList<ORVVariable*, 1>* list, const char* name) {
  if (!list) return nullptr;
  if (ORVVariable* v = FindVariable(list, name)) return v;
  auto* v = new ORVVariable(name);
  list->Append(v);
  return v;
}
