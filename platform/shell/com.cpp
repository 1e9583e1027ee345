/*
 * Creates COM objects from the factories of libraries the program has loaded, while a process-wide
 * count of initialisations is above zero. CoCreateInstance checks that count, walks the loaded
 * libraries for a factory, lets it make the object and traces the outcome. The Ole and Co pairs
 * work on the same count, so either may balance the other.
 */
#include "platform/shell/com.h"

#include <cstdio>
#include <string>

#include "platform/backend/trace.h"
#include "platform/shell/library.h"

namespace {

int g_initialised = 0;

std::string GuidText(REFCLSID id) {
  // Two braces, 32 hex digits and 4 hyphens make 38 characters, so 40 hold them with the
  // terminator.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(id.Data1),
                unsigned(id.Data2), unsigned(id.Data3), id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

// The class factory of the first loaded library that serves the class.
IClassFactory* FindFactory(REFCLSID clsid) {
  for (HMODULE module : orv::platform::LoadedLibraries()) {
    auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, ORV_DLL_GET_CLASS_OBJECT)));
    if (!entry) continue;
    void* factory = nullptr;
    if (SUCCEEDED(entry(clsid, IID_IClassFactory, &factory)) && factory) return static_cast<IClassFactory*>(factory);
  }
  return nullptr;
}

}  // namespace

// A nested call answers S_FALSE, which still passes SUCCEEDED and needs its own uninitialise.
HRESULT OleInitialize(LPVOID) { return g_initialised++ ? S_FALSE : S_OK; }
void OleUninitialize() {
  if (g_initialised > 0) --g_initialised;
}
HRESULT CoInitialize(LPVOID reserved) { return OleInitialize(reserved); }
void CoUninitialize() { OleUninitialize(); }

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  HRESULT result = REGDB_E_CLASSNOTREG;
  if (g_initialised == 0) {
    result = CO_E_NOTINITIALIZED;
  } else if (context & CLSCTX_INPROC_SERVER) {
    if (IClassFactory* factory = FindFactory(clsid)) {
      result = factory->CreateInstance(outer, iid, object);
      // FindFactory hands its reference to the caller, so it is given back whether or not creation
      // succeeded.
      factory->Release();
      if (FAILED(result)) *object = nullptr;
    }
  }
  orv::platform::Trace("com", "create " + GuidText(clsid) + (SUCCEEDED(result) ? " made" : " failed"));
  return result;
}
