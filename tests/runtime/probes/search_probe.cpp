// A search library for the tests: logs each call into ORV_SEARCH_PROBE_LOG.
// Once its searcher is open, the key H chooses the hit of page
// ORV_SEARCH_PROBE_PAGE and the key N closes it without one; both keys are
// consumed. With ORV_SEARCH_PROBE_AT_ONCE set the searcher closes inside
// launchSearcher. Built without SEARCH_PROBE_FILTER it has no message filter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/user/user.h"

namespace {

typedef void (*HitCallback)(const void* hit);
HitCallback pending = nullptr;

void Log(const char* text, long value = -1) {
  const char* path = std::getenv("ORV_SEARCH_PROBE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    if (value >= 0) std::fprintf(f, "%s %ld\n", text, value);
    else std::fprintf(f, "%s\n", text);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void loadDictionary(const void* bytes, uint32_t count) {
  Log("dictionary", long(count));
  if (count > 0) Log("last byte", long(static_cast<const unsigned char*>(bytes)[count - 1]));
}

__attribute__((visibility("default"))) void launchSearcher(HWND parent, HitCallback callback, void*) {
  Log(parent ? "launch with window" : "launch without window");
  pending = callback;
  if (std::getenv("ORV_SEARCH_PROBE_AT_ONCE")) {
    pending = nullptr;
    callback(nullptr);
  }
}

#ifdef SEARCH_PROBE_FILTER
__attribute__((visibility("default"))) void isSearcherMessage(BYTE* handled, MSG* message) {
  if (!pending || message->message != WM_KEYDOWN) return;
  HitCallback callback = pending;
  if (message->wParam == 'H') {
    const char* page = std::getenv("ORV_SEARCH_PROBE_PAGE");
    int32_t hit[2] = {0, page ? std::atoi(page) : 0};
    Log("hit", hit[1]);
    *handled = 1;
    pending = nullptr;
    callback(hit);
  } else if (message->wParam == 'N') {
    Log("closed");
    *handled = 1;
    pending = nullptr;
    callback(nullptr);
  }
}
#endif
}
