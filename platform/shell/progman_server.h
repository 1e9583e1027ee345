// The layer's own Program Manager: its command language ("[Cmd(args)]..."),
// groups as freedesktop menus (a merged menu file per group, with its
// directory entry) and items as desktop entries in the user's XDG folders.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orv::platform {

struct ProgManCommand {
  std::string name;
  std::vector<std::string> args;
};

// Splits "[A(x,"y")][B()]" into commands. Quoted arguments keep brackets,
// parentheses and commas literally (the language has no escape for a
// quote); unquoted ones lose surrounding blanks. False on a syntax error.
bool ParseProgManCommands(const std::string& text, std::vector<ProgManCommand>* commands);

// A desktop entry's quoted Exec argument, escaped the way desktop entries
// require.
std::string DesktopExecQuote(const std::string& argument);
// Writes a whole file under a temporary name and renames it into place, so
// a reader never sees half of it; false (and no file left) on any failure.
bool WriteFileAtomic(const std::string& path, const std::string& data, mode_t mode);
// A desktop entry string value (backslash, line breaks escaped).
std::string DesktopStringValue(const std::string& value);
// Text of the publication's ini files as UTF-8: valid UTF-8 stays, other
// bytes are read as Windows-1252.
std::string TextAsUtf8(const std::string& text);
// A file-name stem built of the text: letters, digits and '-', plus a
// hash of the exact text so that different names never share a file.
std::string ProgManSlug(const std::string& text);

class ProgManServer {
 public:
  // The folders follow XDG_DATA_HOME and XDG_CONFIG_HOME at each call.
  ProgManServer();

  bool Execute(const std::string& commandText);
  // The reply to a request for a group: a line for the group, then one
  // line per item; an unknown group answers no lines.
  std::string Request(const std::string& group);

  std::string ApplicationsFolder() const;
  std::string MenuFolder() const;
  std::string DirectoriesFolder() const;

  static ProgManServer& Instance();

 private:
  bool Run(const ProgManCommand& command);
  bool CreateGroup(const std::string& group);
  bool AddItem(const std::vector<std::string>& args);
  bool DeleteItem(const std::string& title);
  bool DeleteGroup(const std::string& group);
  bool GroupExists(const std::string& group) const;
  struct Item {
    std::string path, title, command, icon;
  };
  std::vector<Item> Items(const std::string& group) const;

  std::string current_;  // the group last created or shown
};

}  // namespace orv::platform
