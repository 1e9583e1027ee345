/*
 * Runs bracketed Program Manager commands and keeps their results as files, so groups and items
 * outlive the process. Execute parses the whole text first, then hands each command to Run, which
 * turns the arguments into UTF-8 and dispatches on the name. The one state held in memory is
 * current_: CreateGroup and ShowGroup set it, AddItem and DeleteItem work on it, so one of the
 * first two has to come before them. The slug of the group name ties menu, directory and item
 * files together, and Items reads the entries back for deletion and for Request.
 */
#include "platform/shell/progman_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/backend/code_page.h"
#include "platform/crt/write_all.h"
#include "platform/shell/known_folders.h"

namespace orv::platform {

namespace {

// False means the text is used up, which ends the command loop; the other callers ignore the
// result and test the index themselves.
bool SkipBlanks(const std::string& s, size_t* i) {
  while (*i < s.size() && (s[*i] == ' ' || s[*i] == '\t' || s[*i] == '\r' || s[*i] == '\n')) ++*i;
  return *i < s.size();
}

// Works byte by byte without harming UTF-8, since every byte of a multi-byte sequence is 0x80 or
// above.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The value of `key` in a desktop entry file, unescaped.
std::string EntryValue(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The '=' belongs to the comparison, so "Icon" does not match a line "IconSize=1". The first
    // matching line wins.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string raw = line.substr(key.size() + 1), out;
    // Reverses DesktopStringValue: a backslash and 'n' become a line break, two backslashes become
    // one, and a lone backslash at the end stays.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        char n = raw[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n == 's' ? ' ' : n;
      } else {
        out += raw[i];
      }
    }
    return out;
  }
  return "";
}

bool Same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The cast matters where char is signed: without it bytes from 0x80 up would be negative and count
// as control characters.
bool HasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// On false, `commands` may still hold those read before the error, so callers must look at the
// result first, as Execute does.
bool ParseProgManCommands(const std::string& text, std::vector<ProgManCommand>* commands) {
  commands->clear();
  size_t i = 0;
  while (SkipBlanks(text, &i)) {
    // A null byte between commands ends the text, and whatever follows it is ignored.
    if (text[i] == '\0') break;
    if (text[i] != '[') return false;
    ++i;
    SkipBlanks(text, &i);
    ProgManCommand cmd;
    while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) cmd.name += text[i++];
    if (cmd.name.empty()) return false;
    SkipBlanks(text, &i);
    if (i < text.size() && text[i] == '(') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        SkipBlanks(text, &i);
        if (i >= text.size()) return false;
        // Only a list without any argument closes here. After a comma the same ')' falls through
        // and adds an empty argument: "(a,)" gives "a" and "".
        if (text[i] == ')' && cmd.args.empty()) {
          ++i;
          closed = true;
          break;
        }
        std::string arg;
        if (text[i] == '"') {
          // The next quote always closes the argument. Only blanks, ',' or ')' may follow it, so
          // "a"b ends in the syntax error below.
          size_t end = text.find('"', i + 1);
          if (end == std::string::npos) return false;
          arg = text.substr(i + 1, end - i - 1);
          i = end + 1;
          SkipBlanks(text, &i);
        } else {
          // A quote or bracket also stops an unquoted argument; as it is neither ',' nor ')', the
          // command is then refused.
          while (i < text.size() && text[i] != ',' && text[i] != ')' && text[i] != '"' && text[i] != '[' &&
                 text[i] != ']' && text[i] != '(')
            arg += text[i++];
          while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t')) arg.pop_back();
        }
        cmd.args.push_back(arg);
        if (i >= text.size()) return false;
        if (text[i] == ',') {
          ++i;
          continue;
        }
        if (text[i] == ')') {
          ++i;
          closed = true;
          break;
        }
        return false;
      }
      // Reached with `closed` false when the text stops right after '(' or a comma, as in "[A(x,".
      if (!closed) return false;
      SkipBlanks(text, &i);
    }
    if (i >= text.size() || text[i] != ']') return false;
    ++i;
    commands->push_back(std::move(cmd));
  }
  return !commands->empty();
}

// Escapes twice: first for the quoted Exec argument, then as a string value. So a$b becomes "a\$b"
// and is stored as "a\\$b", and one backslash ends up as four. A percent sign is doubled because
// Exec lines use it to introduce field codes.
std::string DesktopExecQuote(const std::string& argument) {
  std::string q = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    if (c == '%') q += '%';
    q += c;
  }
  q += '"';
  return DesktopStringValue(q);
}

bool WriteFileAtomic(const std::string& path, const std::string& data, mode_t mode) {
  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces the target in a single step.
  std::string tmp = path + ".~tmp";
  // O_TRUNC reuses a leftover temporary file; O_NOFOLLOW makes the open fail if a symbolic link
  // has that name.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = orv::crt::WriteAll(fd, data.data(), data.size());
  // close comes first in the expression so that the descriptor is released even after a failed
  // write; its own result counts because some write errors show up only there.
  ok = close(fd) == 0 && ok;
  // The umask trims the mode given to open, and a leftover file keeps its old one, so the mode is
  // set again.
  if (ok) fchmodat(AT_FDCWD, tmp.c_str(), mode, 0);
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Keeps a value on one line, so a line break inside it cannot begin another key. The backslash is
// doubled so that EntryValue can tell an escape from plain text.
std::string DesktopStringValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

namespace {

// n is the number of continuation bytes the lead byte calls for. A stray continuation byte, C0, C1
// and F5 upward cannot lead and fail at once.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80)
      n = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      n = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      n = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      n = 3;
    else
      return false;
    // i + n is the sequence's last byte and must lie inside the string: a lone C3 at the end gives
    // 1 >= 1 and fails.
    if (n > 0 && i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

// The string is judged as a whole: one invalid byte sends all of it through the code page.
std::string TextAsUtf8(const std::string& text) {
  return ValidUtf8(text) ? text : Utf8FromCodePage(text);
}

// The readable part is for people, the FNV-1a hash for telling names apart. "My  Games!" gives
// "my-games-" and eight hex digits: a run of other characters makes one '-', and a trailing one is
// dropped. The hash reads the original bytes, so "Games" and "GAMES" get different slugs. Changing
// this function would orphan the files already written.
std::string ProgManSlug(const std::string& text) {
  std::string slug;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (isalnum(u) && u < 0x80)
      slug += static_cast<char>(tolower(u));
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
    // Only the readable part is cut; the hash below still covers the whole text.
    if (slug.size() >= 40) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", h);
  return (slug.empty() ? std::string("x") : slug) + "-" + hex;
}

ProgManServer::ProgManServer() = default;

ProgManServer& ProgManServer::Instance() {
  static ProgManServer server;
  return server;
}

std::string ProgManServer::ApplicationsFolder() const { return UserDataFolder() + "/applications"; }
std::string ProgManServer::DirectoriesFolder() const { return UserDataFolder() + "/desktop-directories"; }
std::string ProgManServer::MenuFolder() const { return UserConfigFolder() + "/menus/applications-merged"; }

// A syntax error changes nothing, as no command has run yet. A command that fails stops the rest,
// but what earlier ones did stays.
bool ProgManServer::Execute(const std::string& commandText) {
  std::vector<ProgManCommand> commands;
  if (!ParseProgManCommands(commandText, &commands)) return false;
  for (const ProgManCommand& c : commands)
    if (!Run(c)) return false;
  return true;
}

bool ProgManServer::Run(const ProgManCommand& command) {
  for (const std::string& a : command.args)
    if (HasControl(a)) return false;
  // Desktop entries hold UTF-8; the publication's names may be Windows-1252.
  ProgManCommand c = command;
  // Converted before dispatch because slugs hash the bytes: the same name given in either encoding
  // then leads to the same files.
  for (std::string& a : c.args) a = TextAsUtf8(a);
  if (Same(c.name, "CreateGroup") && !c.args.empty()) return CreateGroup(c.args[0]);
  if (Same(c.name, "ShowGroup") && !c.args.empty()) {
    if (!GroupExists(c.args[0])) return false;
    current_ = c.args[0];
    return true;
  }
  if (Same(c.name, "AddItem") && !c.args.empty()) return AddItem(c.args);
  if (Same(c.name, "DeleteItem") && !c.args.empty()) return DeleteItem(c.args[0]);
  if (Same(c.name, "DeleteGroup") && !c.args.empty()) return DeleteGroup(c.args[0]);
  return false;
}

// The menu file alone decides whether a group exists; its directory file does not count.
bool ProgManServer::GroupExists(const std::string& group) const {
  struct stat st;
  return !group.empty() && stat((MenuFolder() + "/orvanta-" + ProgManSlug(group) + ".menu").c_str(), &st) == 0;
}

bool ProgManServer::CreateGroup(const std::string& group) {
  if (group.empty()) return false;
  std::string slug = "orvanta-" + ProgManSlug(group);
  // The files of an existing group are left as they are; the call then only makes it current.
  if (!GroupExists(group)) {
    if (!MakeFolders(MenuFolder()) || !MakeFolders(DirectoriesFolder())) return false;
    std::string directory = "[Desktop Entry]\nType=Directory\nName=" + DesktopStringValue(TextAsUtf8(group)) + "\n";
    // Written before the menu file, which marks the group as existing. If the second write fails,
    // the group still does not exist and a repeated call writes both again.
    if (!WriteFileAtomic(DirectoriesFolder() + "/" + slug + ".directory", directory, 0644)) return false;
    // The submenu collects entries by category, so the category here must match the one AddItem
    // writes, slug included.
    std::string menu =
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
        XmlEscape(TextAsUtf8(group)) + "</Name>\n    <Directory>" + slug +
        ".directory</Directory>\n    <Include>\n      <Category>X-Orvanta-" + ProgManSlug(group) +
        "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
    if (!WriteFileAtomic(MenuFolder() + "/" + slug + ".menu", menu, 0644)) return false;
  }
  current_ = group;
  return true;
}

// Arguments go by position: 0 command, 1 title, 2 icon, 6 working folder; others are ignored. A
// title already used in the group leads to the same path and replaces that entry.
bool ProgManServer::AddItem(const std::vector<std::string>& args) {
  if (current_.empty() || !GroupExists(current_)) return false;
  const std::string& command = args[0];
  if (command.empty()) return false;
  std::string title = args.size() > 1 && !args[1].empty() ? args[1] : command;
  std::string icon = args.size() > 2 ? args[2] : "";
  std::string folder = args.size() > 6 ? args[6] : "";
  if (folder.empty()) {
    // Without a folder argument the command's own folder serves: C:\APPS\X.EXE gives C:\APPS. A
    // bare name leaves the Path line out.
    size_t slash = command.find_last_of("/\\");
    if (slash != std::string::npos) folder = command.substr(0, slash);
  }
  if (!MakeFolders(ApplicationsFolder())) return false;
  std::string groupSlug = ProgManSlug(current_);
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + DesktopStringValue(TextAsUtf8(title)) +
                      "\nExec=" + DesktopExecQuote(command) + "\n";
  if (!folder.empty()) entry += "Path=" + DesktopStringValue(folder) + "\n";
  if (!icon.empty()) entry += "Icon=" + DesktopStringValue(icon) + "\n";
  // The X-Orvanta keys keep group, command and title for Items, since the file name holds only
  // slugs and Exec is escaped differently.
  entry += "Categories=X-Orvanta-" + groupSlug + ";\nX-Orvanta-Group=" + DesktopStringValue(current_) +
           "\nX-Orvanta-Command=" + DesktopStringValue(command) + "\nX-Orvanta-Title=" + DesktopStringValue(title) +
           "\n";
  std::string path = ApplicationsFolder() + "/orvanta-" + groupSlug + "-" + ProgManSlug(title) + ".desktop";
  return WriteFileAtomic(path, entry, 0755);
}

std::vector<ProgManServer::Item> ProgManServer::Items(const std::string& group) const {
  std::vector<Item> items;
  std::string prefix = "orvanta-" + ProgManSlug(group) + "-";
  DIR* dir = opendir(ApplicationsFolder().c_str());
  if (!dir) return items;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n.compare(0, prefix.size(), prefix) == 0 && n.size() > 8 && n.substr(n.size() - 8) == ".desktop")
      names.push_back(n);
  }
  closedir(dir);
  // readdir promises no order; sorting keeps replies and the choice in DeleteItem steady.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::string path = ApplicationsFolder() + "/" + n;
    // The file name prefix is only a first filter; the exact group name stored in the entry
    // decides.
    if (EntryValue(path, "X-Orvanta-Group") != group) continue;
    items.push_back({path, EntryValue(path, "X-Orvanta-Title"), EntryValue(path, "X-Orvanta-Command"),
                     EntryValue(path, "Icon")});
  }
  return items;
}

// Titles compare without regard to case, and only the first match in file name order is removed.
bool ProgManServer::DeleteItem(const std::string& title) {
  if (current_.empty()) return false;
  for (const Item& item : Items(current_))
    if (Same(item.title, title)) return unlink(item.path.c_str()) == 0;
  return false;
}

bool ProgManServer::DeleteGroup(const std::string& group) {
  if (!GroupExists(group)) return false;
  // Items go first and the menu file after them, so a deletion cut short leaves a group that can
  // be deleted again.
  for (const Item& item : Items(group)) unlink(item.path.c_str());
  std::string slug = "orvanta-" + ProgManSlug(group);
  unlink((MenuFolder() + "/" + slug + ".menu").c_str());
  unlink((DirectoriesFolder() + "/" + slug + ".directory").c_str());
  if (Same(current_, group)) current_.clear();
  return true;
}

std::string ProgManServer::Request(const std::string& group) {
  if (!GroupExists(group)) return "";
  std::vector<Item> items = Items(group);
  // The count announces the lines that follow: a group Games with one item answers "Games",1 and
  // then "Chess","chess.exe","" on a line of its own.
  std::string reply = "\"" + group + "\"," + std::to_string(items.size()) + "\r\n";
  for (const Item& item : items) reply += "\"" + item.title + "\",\"" + item.command + "\",\"" + item.icon + "\"\r\n";
  return reply;
}

}  // namespace orv::platform
