#include "platform/shell/install_paths.h"

#include "platform/shell/paths.h"

namespace orv::platform {

std::string HostPath(const std::string& windowsPath) {
  std::string host;
  if (MapPath(windowsPath.c_str(), &host)) return host;
  // Not mappable (an unknown drive): keep the name, with host separators.
  std::string path = windowsPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

}  // namespace orv::platform
