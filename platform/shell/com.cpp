#include "platform/shell/com.h"

namespace {
int g_initialised = 0;
}

HRESULT OleInitialize(LPVOID) { return g_initialised++ ? S_FALSE : S_OK; }
void OleUninitialize() {
  if (g_initialised > 0) --g_initialised;
}
HRESULT CoInitialize(LPVOID reserved) { return OleInitialize(reserved); }
void CoUninitialize() { OleUninitialize(); }

HRESULT CoCreateInstance(REFCLSID, void*, DWORD, REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}
