/*
 * Builds a desktop entry from the link's fields and writes it with the Program Manager's escaping
 * and atomic write.
 */
#include "platform/shell/shell_link.h"

#include <sys/stat.h>

#include "platform/shell/progman_server.h"

namespace orv::platform {

bool ShellLink::Save(const std::string& file) const {
  if (target_.empty() || file.empty()) return false;
  struct stat st;
  // lstat looks at the link itself, so a symbolic link is refused, as is a folder; a missing file
  // passes.
  if (lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  std::string entry = "[Desktop Entry]\nType=Application\nName=" +
                      DesktopStringValue(TextAsUtf8(description_.empty() ? target_ : description_)) +
                      "\nExec=" + DesktopExecQuote(target_) + "\n";
  size_t slash = target_.find_last_of('/');
  // A target directly below the root, such as /prog, gets no Path line.
  if (slash != std::string::npos && slash > 0) entry += "Path=" + DesktopStringValue(target_.substr(0, slash)) + "\n";
  if (!icon_.empty()) entry += "Icon=" + DesktopStringValue(icon_) + "\n";
  return WriteFileAtomic(file, entry, 0755);
}

std::string SafeShortcutName(const std::string& title) {
  std::string name;
  for (char c : title) {
    unsigned char u = static_cast<unsigned char>(c);
    name += (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') ? '_' : c;
  }
  if (name.size() > 200) name.resize(200);
  // Must come before the dot test, which reads the first character.
  if (name.empty()) name = "_";
  if (name[0] == '.') name[0] = '_';
  return name;
}

}  // namespace orv::platform
