// The publication's named texts and the C library text rules that
// conditions and variables rely on, written out so that they give the same
// results on every host (no locale, no undefined behaviour on overflow).
#pragma once

#include <cstdint>

#include "library/list.h"
#include "library/string.h"
#include "platform/types.h"

namespace orv::text {
// Leading spaces, an optional sign, then decimal digits; accumulates with
// 32-bit wrap-around like the original compiler's library.
int32_t Atoi(const char* s);
// Lower-case ASCII letters become upper case; every other value unchanged.
uint32_t ToUpper(uint32_t c);
// ASCII case-insensitive comparison: <0, 0 or >0.
int32_t CompareNoCase(const char* a, const char* b);
}  // namespace orv::text

class ORVVariable {
 public:
  explicit ORVVariable(const char* name);

  const KZString& GetName() const { return name; }
  const char* GetText() const { return value.CStrOrEmpty(); }
  int32_t GetInt() const;
  void SetText(const char* text);
  void SetInt(int32_t n);
  void AppendText(const char* text);

 private:
  // Announces the change to every object of every shown page (803).
  void NotifyChanged();

  KZString name;
  KZString value;
};

// The first variable named so, without regard to case; null when none.
ORVVariable* FindVariable(KZList<ORVVariable*, 1>* list, const char* name);
// FindVariable, or a new empty one appended (no change notice).
ORVVariable* FindOrCreateVariable(KZList<ORVVariable*, 1>* list, const char* name);
