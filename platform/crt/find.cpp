/*
 * Searches a folder by taking a snapshot. _findfirst reads the whole folder, filters and sorts the
 * names, records the details of each and stores the result in a locked handle table. _findnext
 * walks that stored list without touching the disk, so later changes to the folder do not show.
 * The list stays in memory until _findclose removes it.
 */
#include "platform/crt/find.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/crt/string_fn.h"
#include "platform/handle_table.h"
#include "platform/shell/paths.h"

namespace {

struct Search {
  std::vector<_finddata_t> entries;
  size_t next = 0;
};

struct SearchTable {
  std::mutex lock;
  orv::platform::HandleTable<Search, void*> table;
};

// Allocated once and not deleted, so the table outlives the static destructors at exit.
SearchTable& Searches() {
  static SearchTable* searches = new SearchTable;
  return *searches;
}

int Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// On a mismatch the last star swallows one more character and matching resumes behind it. For
// "a*b" against "acb", b fails on c, resume moves on to b, and the match succeeds.
bool Match(const char* p, const char* n) {
  // Iterative match with one backtrack point for the last star.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && Fold(static_cast<unsigned char>(*p)) == Fold(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // "name.*" also matches a name without an extension, as on the platform.
  if (p[0] == '.' && p[1] == '*' && !p[2]) return true;
  // Pattern text left over once the name has run out is a mismatch, so a trailing ? needs a
  // character of its own.
  return !*p;
}

// When stat fails, as for a dangling link, the entry is still listed, with zero size and times.
void Fill(_finddata_t& d, const std::string& folder, const char* name) {
  std::memset(&d, 0, sizeof d);
  std::strncpy(d.name, name, sizeof d.name - 1);
  struct stat st;
  std::string full = folder.empty() ? std::string(name) : folder + "/" + name;
  if (stat(full.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) d.attrib |= _A_SUBDIR;
    if (!(st.st_mode & S_IWUSR)) d.attrib |= _A_RDONLY;
    if (!S_ISDIR(st.st_mode)) d.attrib |= _A_ARCH;
    d.time_create = st.st_ctim.tv_sec;
    d.time_access = st.st_atim.tv_sec;
    d.time_write = st.st_mtim.tv_sec;
    // Compared in 64 bits, so a 5 GB file reports 0xFFFFFFFF instead of a wrapped size.
    uint64_t size = static_cast<uint64_t>(st.st_size);
    d.size = size > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<_fsize_t>(size);
  }
  if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) d.attrib |= _A_HIDDEN;
}

}  // namespace

namespace orv::crt {
bool MatchWildcard(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  return Match(pattern, name);
}
}  // namespace orv::crt

intptr_t _findfirst(const char* pattern, struct _finddata_t* data) {
  if (!pattern || !data) {
    errno = EINVAL;
    return -1;
  }
  // Split off the name part after the last separator (or the drive).
  const char* namePart = pattern;
  // "C:/data/a*.txt" splits into "C:/data/" and "a*.txt", and "C:a*.txt" into "C:" and "a*.txt".
  for (const char* q = pattern; *q; ++q)
    if (*q == '\\' || *q == '/' || (q == pattern + 1 && *q == ':')) namePart = q + 1;
  std::string folderPart(pattern, static_cast<size_t>(namePart - pattern));
  std::string folder;
  if (!folderPart.empty() && !orv::platform::MapPath(folderPart.c_str(), &folder)) {
    errno = ENOENT;
    return -1;
  }
  // Fill adds its own slash when joining; the size test keeps the root folder "/" from becoming
  // empty.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    errno = ENOENT;
    return -1;
  }
  auto search = std::make_unique<Search>();
  std::vector<std::string> names;
  while (struct dirent* e = readdir(dir))
    if (Match(namePart, e->d_name)) names.push_back(e->d_name);
  closedir(dir);
  if (names.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Names that differ only in case compare equal in _stricmp, so byte order decides between them
  // and the result does not depend on the order of readdir.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = _stricmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
  for (const std::string& n : names) {
    _finddata_t d;
    Fill(d, folder, n.c_str());
    search->entries.push_back(d);
  }
  *data = search->entries[0];
  // Entry 0 has just been handed out through data.
  search->next = 1;
  SearchTable& searches = Searches();
  std::lock_guard<std::mutex> guard(searches.lock);
  return reinterpret_cast<intptr_t>(searches.table.Add(std::move(search)));
}

int _findnext(intptr_t handle, struct _finddata_t* data) {
  SearchTable& searches = Searches();
  // Held until the entry is copied, so a _findclose on another thread cannot free the search
  // meanwhile.
  std::lock_guard<std::mutex> guard(searches.lock);
  Search* s = searches.table.Get(reinterpret_cast<void*>(handle));
  if (!s || !data) {
    errno = EINVAL;
    return -1;
  }
  // The position stays at the end, so repeated calls keep failing with ENOENT while the handle
  // remains open.
  if (s->next >= s->entries.size()) {
    errno = ENOENT;
    return -1;
  }
  *data = s->entries[s->next++];
  return 0;
}

int _findclose(intptr_t handle) {
  SearchTable& searches = Searches();
  std::lock_guard<std::mutex> guard(searches.lock);
  if (!searches.table.Remove(reinterpret_cast<void*>(handle))) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}
