/*
 * Finds the folders of the user and the emulated system from environment variables, with fallbacks
 * under the home folder, and hands them out through Win32-style calls. The environment is read
 * anew on each call, so a change takes effect at once. The Windows and system folders are created
 * when asked for; the data, config, desktop and temporary folders are just named. A desktop lookup
 * goes through an item list that the caller gets, turns into a path and must release with
 * SHFreeIDList.
 */
#include "platform/shell/known_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace orv::platform {

namespace {

std::string Env(const char* name) {
  const char* v = getenv(name);
  // An unset variable and an empty one look alike to the callers, so both lead to their fallback.
  return v ? v : "";
}

std::string Home() {
  std::string h = Env("HOME");
  return h.empty() ? "/tmp" : h;
}

UINT CopyOut(const std::string& value, LPSTR buffer, UINT size) {
  // The platform answers the needed size (with the NUL) when it does not fit.
  if (!buffer || value.size() + 1 > size) return static_cast<UINT>(value.size() + 1);
  // The result tells success from failure: "/tmp" with size 5 is copied and answers 4, while with
  // size 4 the buffer stays untouched and the answer is 5. A result below size means the path was
  // copied.
  memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<UINT>(value.size());
}

// A configured folder, created on first use.
std::string Folder(const char* variable, const std::string& fallback) {
  std::string f = Env(variable);
  if (f.empty()) f = fallback;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // The path is returned even if it could not be created, so the failure shows up when a caller
  // first uses the folder.
  MakeFolders(f);
  return f;
}

}  // namespace

std::string UserDataFolder() {
  std::string d = Env("XDG_DATA_HOME");
  return d.empty() ? Home() + "/.local/share" : d;
}

std::string UserConfigFolder() {
  std::string d = Env("XDG_CONFIG_HOME");
  return d.empty() ? Home() + "/.config" : d;
}

std::string WindowsFolder() { return Folder("ORV_WINDOWS_DIR", UserDataFolder() + "/orvanta/windows"); }

std::string SystemFolder() { return Folder("ORV_SYSTEM_DIR", UserDataFolder() + "/orvanta/windows/system"); }

std::string DesktopFolder() {
  // XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop.
  std::string desktop;
  std::ifstream in(UserConfigFolder() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    // The key must stand at the very start of the line, which also skips lines commented out with
    // "#".
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With a home of /home/user, "$HOME/Desktop" becomes /home/user/Desktop; the 5 is the length
    // of "$HOME".
    if (v.compare(0, 5, "$HOME") == 0) v = Home() + v.substr(5);
    // A value that is not an absolute path is passed over. The loop goes on, so of several good
    // lines the last one wins.
    if (!v.empty() && v[0] == '/') desktop = v;
  }
  if (desktop.empty()) desktop = Home() + "/Desktop";
  return desktop;
}

std::string TempFolder() {
  // The first one set, as the player's temporary and information files ask;
  // never a drive root, where nothing could be written.
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    std::string t = Env(name);
    if (!t.empty()) return t;
  }
  return "/tmp";
}

std::string MakePrivateTempFolder(const std::string& parent, const std::string& prefix) {
  std::string base = parent.empty() ? TempFolder() : parent;
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::string buffer = pattern;
  // mkdtemp writes the chosen name over the six X's, which must therefore come last, and creates
  // the folder for this user alone. An empty result means failure.
  if (!mkdtemp(buffer.data())) return "";
  return buffer;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    // Each round takes a longer prefix of the path: "/a/b" gives an empty one, which is skipped,
    // then "/a" and "/a/b", so a parent exists before its child is made.
    cur = path.substr(0, next);
    pos = next + 1;
    if (cur.empty()) continue;
    struct stat st;
    if (stat(cur.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call.
    if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace orv::platform

using namespace orv::platform;

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyOut(WindowsFolder(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return CopyOut(SystemFolder(), buffer, size); }

struct ITEMIDLIST {
  std::string path;
};

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (folder != CSIDL_DESKTOPDIRECTORY) return E_INVALIDARG;
  *list = new ITEMIDLIST{DesktopFolder()};
  return S_OK;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  // The caller gives no buffer size, so path must have room for MAX_PATH characters; a longest
  // path of MAX_PATH - 1 leaves one for the NUL.
  if (list->path.size() >= MAX_PATH) {
    path[0] = 0;
    return FALSE;
  }
  memcpy(path, list->path.c_str(), list->path.size() + 1);
  return TRUE;
}

void SHFreeIDList(LPITEMIDLIST list) { delete list; }
