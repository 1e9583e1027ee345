/*
 * Answers registry calls from a small map rebuilt at each lookup, with nothing saved. A handle
 * stands for a Key holding just a folded path; FullPath joins it with the sub key, and the result
 * is looked up in Store. RegOpenKey checks that the path exists while RegCreateKey does not, so
 * RegQueryValue must cope with handles to keys the store lacks. Handles from both calls stay in
 * the table until RegCloseKey.
 */
#include "platform/shell/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/handle_table.h"

namespace orv::platform {

std::string DesktopOpener() {
  const char* set = std::getenv("ORV_OPENER");
  // The setting is returned as it stands, without checking that such a program exists.
  if (set && *set) return set;
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    // Empty and relative PATH entries are skipped, so the result does not depend on the current
    // folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + "/xdg-open";
      struct stat st;
      // The file type is tested too, because a folder can also pass the X_OK check.
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return "";
}

namespace {

// A key by its full path below HKEY_CLASSES_ROOT, "\"-separated.
struct Key {
  std::string path;
};

// Allocated once and never destroyed, so handles still work while static objects are torn down at
// exit.
HandleTable<Key, HKEY>& Keys() {
  static auto* t = new HandleTable<Key, HKEY>;
  return *t;
}

// Gives each path one spelling: "\HTMLFILE/Shell\" becomes "htmlfile\shell". Only ASCII letters
// are folded, and the root becomes the empty string.
std::string Folded(const std::string& path) {
  std::string out;
  for (char c : path) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : (c == '/' ? '\\' : c);
  while (!out.empty() && out.back() == '\\') out.pop_back();
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  return out;
}

// The store's keys and their default values, by folded path. Built at each
// lookup so that a change of ORV_OPENER holds at once.
std::map<std::string, std::string> Store() {
  std::map<std::string, std::string> store;
  store[".htm"] = "htmlfile";
  store["htmlfile"] = "HTML Document";
  store["htmlfile\\shell"] = "";
  store["htmlfile\\shell\\open"] = "";
  std::string opener = DesktopOpener();
  // With no opener the command key is absent altogether, so opening it answers
  // ERROR_FILE_NOT_FOUND.
  if (!opener.empty()) store["htmlfile\\shell\\open\\command"] = "\"" + opener + "\" \"%1\"";
  return store;
}

// The full path of `subKey` below `parent`; false for a parent that is no key.
bool FullPath(HKEY parent, LPCSTR subKey, std::string* out) {
  std::string base;
  if (parent != HKEY_CLASSES_ROOT) {
    Key* key = Keys().Get(parent);
    if (!key) return false;
    base = key->path;
  }
  std::string sub = Folded(subKey ? subKey : "");
  *out = base.empty() ? sub : (sub.empty() ? base : base + "\\" + sub);
  return true;
}

LONG OpenHandle(const std::string& path, HKEY* result) {
  auto key = std::make_unique<Key>();
  key->path = path;
  *result = Keys().Add(std::move(key));
  return ERROR_SUCCESS;
}

}  // namespace

}  // namespace orv::platform

using namespace orv::platform;

LONG RegCreateKey(HKEY parent, LPCSTR subKey, HKEY* result) {
  if (!result) return ERROR_BADKEY;
  *result = nullptr;
  std::string path;
  if (!FullPath(parent, subKey, &path)) return ERROR_BADKEY;
  // A missing key is answered, not stored: lookups leave no trace behind.
  return OpenHandle(path, result);
}

LONG RegOpenKey(HKEY parent, LPCSTR subKey, HKEY* result) {
  if (!result) return ERROR_BADKEY;
  *result = nullptr;
  std::string path;
  if (!FullPath(parent, subKey, &path)) return ERROR_BADKEY;
  // The empty path is the root, which exists without an entry in the store.
  if (!path.empty() && !Store().count(path)) return ERROR_FILE_NOT_FOUND;
  return OpenHandle(path, result);
}

LONG RegCloseKey(HKEY key) {
  // The root is a constant and not in the table, so closing it has nothing to remove.
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  return Keys().Remove(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size) {
  std::string path;
  if (!FullPath(key, subKey, &path)) return ERROR_BADKEY;
  std::map<std::string, std::string> store = Store();
  auto found = store.find(path);
  // A query on the handle itself succeeds even if the store lacks its path, since RegCreateKey
  // hands out such handles.
  bool exists = found != store.end() || (path.empty() || (subKey == nullptr || *subKey == 0));
  if (!exists) return ERROR_FILE_NOT_FOUND;
  // A key without a value answers the empty string, as the platform does.
  std::string text = found != store.end() ? found->second : "";
  LONG needed = static_cast<LONG>(text.size() + 1);
  if (!value) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // The buffer stays untouched and *size tells what is needed, terminator included: "htmlfile"
  // takes 9 bytes.
  if (!size || *size < needed) {
    if (size) *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(value, text.c_str(), text.size() + 1);
  *size = needed;
  return ERROR_SUCCESS;
}
