/*
 * Starts programs, documents and internet addresses through ShellExecute. ReceiveAction chooses by
 * action code: Launch first turns the action into a path, while OpenUrl looks up the program
 * registered for .htm files and passes it the address. ResolveLaunchPath returns a pointer into
 * resolvedPath, so that pointer lasts until the next resolve or the end of Launch.
 */
#include "runtime/launch_manager.h"

#include "orvfile/file_manager.h"
#include "orvfile/resource_identifier.h"
#include "platform/shell/registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/object_action.h"

namespace {

constexpr LONG kRegistryValueBytes = 1024;

// The default value of HKEY_CLASSES_ROOT\name, "" when there is none.
std::string ClassesRootValue(const std::string& name, bool create) {
  HKEY key = nullptr;
  // RegCreateKey opens the key if it exists and otherwise creates it; RegOpenKey fails on a
  // missing one.
  LONG opened = create ? RegCreateKey(HKEY_CLASSES_ROOT, name.c_str(), &key)
                       : RegOpenKey(HKEY_CLASSES_ROOT, name.c_str(), &key);
  if (opened != ERROR_SUCCESS) return "";
  char value[kRegistryValueBytes] = {};
  LONG size = sizeof(value);
  // A value that does not fit the buffer makes the query fail and so reads as "".
  LONG read = RegQueryValue(key, nullptr, value, &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? std::string(value) : std::string();
}

}  // namespace

ORVLaunchManager::ORVLaunchManager() : ORVActionReceiver(0, 13) {}

BOOL ORVLaunchManager::ReceiveAction(ORVObjectAction* action, ORVActionContext&) {
  auto* launch = dynamic_cast<ORVLaunchAction*>(action);
  if (!launch) return FALSE;
  switch (launch->actionCode) {
    case orv::action::kLaunch:
      Launch(launch);
      // TRUE means the action was taken, not that anything started.
      return TRUE;
    case orv::action::kOpenUrl:
      OpenUrl(launch->file.CStrOrEmpty());
      return TRUE;
    default:
      return FALSE;
  }
}

const char* ORVLaunchManager::ResolveLaunchPath(ORVLaunchAction* action) {
  // Cleared first, so a failed resolve leaves no earlier path behind.
  resolvedPath.Clear();
  if (!action || action->file.Length() == 0) return nullptr;
  const std::string file = action->file.CStrOrEmpty();
  const std::string folder = action->folder.CStrOrEmpty();
  ORVExternalResourceIdentifier id;
  if (action->locationWord == "CDROM") {
    id.locationKind = ORVExternalResourceIdentifier::kCdromRoot;
    // Drops a drive letter, since the file manager supplies the root: "D:\docs\" and "a.exe" give
    // "\docs\a.exe". No separator is added, so the folder must end with its own backslash.
    std::string name = folder.size() >= 2 && folder[1] == ':' ? folder.substr(2) : folder;
    if (folder.empty()) name = "\\";
    id.fileName = (name + file).c_str();
  } else if (action->locationWord == "PUBDIR") {
    id.locationKind = ORVExternalResourceIdentifier::kPublicationFolder;
    std::string name = folder;
    // Here a missing backslash is added: "docs" gives "docs\a.exe". An empty folder stays empty
    // and leaves the bare file name.
    if (!name.empty() && name.back() != '\\') name += '\\';
    id.fileName = (name + file).c_str();
  } else {
    // Any other location word uses the folder as written, without the file manager; an empty
    // folder gives "\a.exe".
    resolvedPath = ((folder.empty() ? std::string("\\") : folder) + file).c_str();
    return resolvedPath.CStr();
  }
  ORVFileManager* files = gORVApp ? gORVApp->GetFileManager() : nullptr;
  KZString path;
  if (!files || !files->ResolvePath(id, path)) return nullptr;
  resolvedPath = path;
  return resolvedPath.Length() ? resolvedPath.CStr() : nullptr;
}

void ORVLaunchManager::Launch(ORVLaunchAction* action) {
  const char* path = ResolveLaunchPath(action);
  if (!path) return;
  const char* parameters = action->parameters.Length() ? action->parameters.CStr() : nullptr;
  HINSTANCE started = ShellExecute(nullptr, "open", path, parameters, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32. The player quits only then, so a failed
  // launch leaves it running.
  if (reinterpret_cast<uintptr_t>(started) > 32 && action->quitAfterLaunch && gORVApp) {
    ORVObjectAction quit;
    quit.target = orv::code::kPlayer;
    quit.actionCode = orv::action::kExit;
    gORVApp->ExecuteAction(&quit);
  }
  resolvedPath.Clear();
}

std::string ORVLaunchManager::BrowserProgram(const std::string& commandLine) {
  // A program path may hold hyphens and, quoted, blanks: the program ends
  // at its closing quote, or unquoted at the first blank.
  if (!commandLine.empty() && commandLine[0] == '"') {
    size_t close = commandLine.find('"', 1);
    // The text starts at 1, so its length is close - 1: for "ab" in quotes, close is 3 and two
    // characters are taken. Without a closing quote the rest is taken.
    return commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return commandLine.substr(0, commandLine.find_first_of(" \t"));
}

void ORVLaunchManager::OpenUrl(const char* address) {
  std::string url = address ? address : "";
  // The address reaches the opener as its one argument; one that starts with
  // a hyphen would be taken for an option.
  if (url.empty() || url[0] == '-') return;
  const std::string className = ClassesRootValue(".htm", true);
  if (className.empty()) return;
  // The default value of .htm names a class, and the open command is stored under that class.
  const std::string command = ClassesRootValue(className + "\\shell\\open\\command", false);
  const std::string program = BrowserProgram(command);
  if (program.empty()) return;
  // Quoted, with its own quotes escaped as an address writes them, so that
  // blanks keep it one argument.
  std::string quoted = "\"";
  // An address a"b becomes a%22b, so its quote cannot end the argument early.
  for (char c : url) quoted += c == '"' ? std::string("%22") : std::string(1, c);
  quoted += "\"";
  ShellExecute(nullptr, "open", program.c_str(), quoted.c_str(), nullptr, SW_SHOW);
}
