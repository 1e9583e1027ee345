// A desktop shortcut: the platform's shell link, written as a freedesktop
// desktop entry (a .desktop file) that starts its target directly.
#pragma once

#include <string>

namespace orv::platform {

class ShellLink {
 public:
  void SetPath(const std::string& target) { target_ = target; }
  void SetDescription(const std::string& text) { description_ = text; }
  void SetIconLocation(const std::string& icon) { icon_ = icon; }
  // Writes the entry (mode 0755) through a temporary file; an existing
  // symbolic link at `file` is refused, never followed.
  bool Save(const std::string& file) const;

 private:
  std::string target_, description_, icon_;
};

// A file name made of a title: separators, control characters and a
// leading dot replaced by '_', cut to 200 bytes; never empty.
std::string SafeShortcutName(const std::string& title);

}  // namespace orv::platform
