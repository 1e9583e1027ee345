#include "runtime/page_manager.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/publication_file.h"
#include "platform/mm/mm.h"
#include "runtime/app.h"
#include "runtime/page.h"
#include "runtime/publication.h"

bool ORVPlayerPageManager::IsLoaded(const ORVPage* page) const {
  for (const Entry& e : entries)
    if (e.page == page) return true;
  return false;
}

BOOL ORVPlayerPageManager::LoadPage(ORVPage* page) {
  if (!page) return FALSE;
  if (IsLoaded(page)) return TRUE;
  ORVPublication* publication = page->FindPublication();
  if (!publication || !gORVApp) return FALSE;
  ORVPublicationFileLock lock(gORVApp->GetPublicationFile());
  if (!lock.Acquire() || !lock.GetFile()) return FALSE;
  ORVFile* file = lock.GetFile();
  try {
    ORVFolderScope top(file);
    top.Open(ORVObjectCode(0, 0, 0), 4, 0, 1, 1);  // top-level folder 0
    publication->LoadPageObjects(*file, page);
    top.Close();
  } catch (ORVFileNonFatalException&) {
    // What was read before the failure must not stay without an entry: the
    // next load would read it again beside it.
    page->UnloadObjects();
    return FALSE;
  } catch (...) {
    page->UnloadObjects();
    throw;
  }
  entries.push_back({page, timeGetTime()});
  return TRUE;
}

void ORVPlayerPageManager::ForgetPage(ORVPage* page) {
  for (size_t i = 0; i < entries.size();) {
    if (entries[i].page == page)
      entries.erase(entries.begin() + long(i));
    else
      ++i;
  }
}

void ORVPlayerPageManager::Purge() {
  if (GetCount() <= kCachedPages) return;
  // Entries are in load order and load times never change, so the first
  // unused entry is the oldest, also across the clock's wrap.
  for (size_t i = 0; i < entries.size(); ++i) {
    ORVPage* page = entries[i].page;
    if (page->GetUseCount() != 0) continue;
    entries.erase(entries.begin() + long(i));
    page->UnloadObjects();
    return;
  }
}
