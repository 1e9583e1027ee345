// The binding to the search library: the dictionary handed over at
// start-up, the searcher opened on request, its hit turned into a page
// change.
#include "runtime/search_binding.h"

#include <cstring>
#include <string>

#include "platform/shell/library.h"
#include "runtime/links.h"
#include "runtime/object_action.h"
#include "runtime/player_app.h"

namespace {

// An export as the function type it has; null when the library lacks it.
template <typename Proc>
Proc Export(HMODULE library, const char* name) {
  // Through the generic function type, which any function pointer may pass.
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

void ORVPlayerApp::LoadSearchLibrary() {
  if (searchDictionary.empty()) return;
  // By full path from the player's own folder: a bare name would search
  // folders that anyone may have put a library of that name in.
  searchLibrary = LoadLibrary((PlayerFolder() + orv::search::kLibraryName).c_str());
  if (!searchLibrary) return;
  if (auto load = Export<orv::search::LoadDictionaryProc>(searchLibrary, "loadDictionary")) {
    load(searchDictionary.data(), static_cast<uint32_t>(searchDictionary.size()));
    std::vector<uint8_t>().swap(searchDictionary);
    dictionaryLoaded = true;
  }
  searcherMessageFilter = Export<orv::search::IsSearcherMessageProc>(searchLibrary, "isSearcherMessage");
}

void ORVPlayerApp::LaunchSearcher() {
  if (!dictionaryLoaded || !searchLibrary || searcherOpen) return;
  auto launch = Export<orv::search::LaunchSearcherProc>(searchLibrary, "launchSearcher");
  if (!launch) return;
  ORVViewLink* first = GetFirstView();
  // Open before the call: a library that answers at once, inside the call,
  // closes the searcher again through the callback.
  searcherOpen = true;
  launch(first ? first->GetWindow() : nullptr, OnSearchHit, this);
}

void ORVPlayerApp::OnSearchHit(const void* hit) {
  auto* app = dynamic_cast<ORVPlayerApp*>(gORVApp);
  if (!app) return;
  if (hit) {
    int32_t fields[2];
    std::memcpy(fields, hit, sizeof(fields));
    auto* action = new ORVPlayerGotoPageAction(orv::action::kGoToPage, ORVObjectCode(0, 4, fields[1]),
                                               orv::code::kAnyView);
    app->ExecuteAction(action);
    delete action;
  }
  app->searcherOpen = false;
}

bool ORVPlayerApp::FilterSearcherMessage(MSG* message) {
  if (!searcherOpen || !searcherMessageFilter) return false;
  BYTE handled = 0;
  searcherMessageFilter(&handled, message);
  return handled != 0;
}
