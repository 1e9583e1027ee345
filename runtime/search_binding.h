// The exports of the search library ("ORVSearch.dll" beside the player) as
// the player calls them. The library's own working is its business; these
// signatures are what both sides agree on. WINAPI marks the platform's
// standard convention, where it has one apart from the C convention.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/user/user.h"

namespace orv::search {

constexpr const char* kLibraryName = "ORVSearch.dll";

// Called with the chosen hit, or null when the searcher closes without one.
// The player reads only the hit's second 32-bit field: the page number.
typedef void (*HitCallback)(const void* hit);

typedef void(WINAPI* LoadDictionaryProc)(const void* bytes, uint32_t count);
// Sets *handled nonzero when the library consumed the message.
typedef void (*IsSearcherMessageProc)(BYTE* handled, MSG* message);
typedef void (*LaunchSearcherProc)(HWND parent, HitCallback callback, void* context);

}  // namespace orv::search
