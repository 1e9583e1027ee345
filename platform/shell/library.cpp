/*
 * Loads shared objects with dlopen and gives callers a handle into a table, so the other calls
 * look a module up first and fail when the table does not know it. Each successful load adds its
 * own entry with a rising number, and LoadedLibraries sorts by that number to list entries in load
 * order.
 */
#include "platform/shell/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/backend/trace.h"
#include "platform/handle_table.h"
#include "platform/shell/paths.h"

namespace {

struct Library {
  void* handle = nullptr;
  uint64_t order = 0;
};

uint64_t g_loads = 0;

// Allocated once and not deleted, so static destructors that run at exit can still use the table.
orv::platform::HandleTable<Library, HMODULE>& Libraries() {
  static auto* t = new orv::platform::HandleTable<Library, HMODULE>;
  return *t;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR path) {
  if (!path || !*path) return nullptr;
  std::string host = orv::platform::MapPath(path);
  // Only a full path to a regular file: never a search of the system's
  // library folders for a bare name.
  struct stat st;
  if (host.empty() || host[0] != '/' || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    orv::platform::Trace("library", orv::platform::TraceQuote(path) + " missing");
    return nullptr;
  }
  // RTLD_NOW makes a library with unresolved functions fail here, not at a later call into it.
  // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded afterwards.
  void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    orv::platform::Trace("library", orv::platform::TraceQuote(path) + " unloadable");
    return nullptr;
  }
  orv::platform::Trace("library", orv::platform::TraceQuote(path) + " loaded");
  auto lib = std::make_unique<Library>();
  lib->handle = h;
  lib->order = ++g_loads;
  return Libraries().Add(std::move(lib));
}

BOOL FreeLibrary(HMODULE module) {
  Library* lib = Libraries().Get(module);
  if (!lib) return FALSE;
  // The table owns lib, so its handle is closed before Remove drops the entry.
  dlclose(lib->handle);
  Libraries().Remove(module);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Library* lib = Libraries().Get(module);
  if (!lib || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(lib->handle, name));
}

namespace orv::platform {

std::vector<HMODULE> LoadedLibraries() {
  std::vector<std::pair<uint64_t, HMODULE>> loaded;
  Libraries().ForEach([&](HMODULE module, const Library& lib) { loaded.emplace_back(lib.order, module); });
  std::sort(loaded.begin(), loaded.end());
  std::vector<HMODULE> out;
  for (const auto& entry : loaded) out.push_back(entry.second);
  return out;
}

}  // namespace orv::platform
