/*
 * Reads and writes ini files as lists of text lines, with SectionOf and KeyOf as the shared
 * parsers. Each read call opens the file again; ProfileSection instead parses one section once and
 * answers later lookups from memory. A write loads the lines, edits them and replaces the file
 * through WriteLines, so comments, blank lines and unrelated sections survive in their order.
 * Names are compared without regard to case throughout, and the first matching key wins.
 */
#include "platform/shell/profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/crt/write_all.h"
#include "platform/shell/install_paths.h"
#include "platform/shell/known_folders.h"

namespace orv::platform {

namespace {

// A name with no separator at all is looked for in the Windows folder, while one with a folder
// part is used as given. The folder is joined only when it fitted the buffer whole.
std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName ? fileName : "";
  if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos) {
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectory(windows, sizeof windows);
    if (n > 0 && n < sizeof windows) name = JoinPath(windows, name);
  }
  return HostPath(name);
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Strips one pair of equal quotes, so blanks inside them survive the trimming done before. A lone
// quote or an unequal pair such as "'a\"" stays, and the size test keeps a single quote from
// matching itself.
std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// The file's lines without their line ends.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  // Binary mode leaves the "\r" of each line end in place, and the loop removes it, so files with
  // "\r\n" and with "\n" read alike.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  // Text after the first "]" is ignored: "[ Fonts ] old" names the section "Fonts".
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line (not a comment), or false.
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  // Splitting at the first "=" lets a value hold more of them: "a = 'b=c'" gives key "a" and value
  // "b=c". A ";" starts a comment only at the beginning of the line; later it is part of the
  // value.
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (value) *value = Unquote(Trim(t.substr(eq + 1)));
  return true;
}

bool Same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves the old file whole. Each line gets "\r\n", whatever line end it had when read.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& l : lines) data += l + "\r\n";
  std::string tmp = path + ".~tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (!orv::crt::WriteAll(fd, data.data(), data.size())) {
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  // close can report a write error that came late, so it is checked before the rename; when it
  // fails, the rename is not tried and the temporary file is removed.
  if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Null counts as having no line break, which lets Acceptable pass the null key or value of a
// delete.
bool HasLineBreak(const char* s) { return s && (strchr(s, '\r') || strchr(s, '\n')); }

// Copies `text` into buffer as a list of NUL-terminated names ending in an
// extra NUL, cut to the buffer as the platform does.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  DWORD pos = 0;
  for (const std::string& n : names) {
    for (char c : n) {
      // Two bytes are held back for the closing NULs. With size 6 and the names "ab" and "cd",
      // "ab", a NUL and "c" are stored; at pos 4 the test 4 + 2 >= 6 stops the copy, bytes 4 and 5
      // become NUL, and 4 is returned.
      if (pos + 2 >= size) {
        buffer[pos] = 0;
        buffer[pos + 1] = 0;
        return size - 2;
      }
      buffer[pos++] = c;
    }
    if (pos + 2 >= size) {
      buffer[pos] = 0;
      buffer[pos + 1] = 0;
      return size - 2;
    }
    buffer[pos++] = 0;
  }
  buffer[pos] = 0;
  return pos;
}

}  // namespace

std::string ReadProfileString(const std::string& fileName, const std::string& section,
                              const std::string& key, const std::string& defaultValue, bool* found) {
  // found lets the caller tell a missing key from one whose value is empty or equals the default.
  if (found) *found = false;
  std::vector<std::string> lines;
  if (!ReadLines(ProfilePath(fileName.c_str()), &lines)) return defaultValue;
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name, k, v;
    if (SectionOf(line, &name)) {
      // Set anew at each header, so when a section name occurs twice the search goes on in the
      // second block.
      inSection = Same(name, section);
    } else if (inSection && KeyOf(line, &k, &v) && Same(k, key)) {
      if (found) *found = true;
      return v;
    }
  }
  return defaultValue;
}

// A file that cannot be opened leaves the map empty, so Get then answers with its defaults. Later
// changes to the file are not seen by this object.
ProfileSection::ProfileSection(const std::string& fileName, const std::string& section) {
  std::vector<std::string> lines;
  if (!ReadLines(ProfilePath(fileName.c_str()), &lines)) return;
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name, k, v;
    if (SectionOf(line, &name))
      inSection = Same(name, section);
    else if (inSection && KeyOf(line, &k, &v))
      values_.emplace(Lower(k), v);
  }
}

std::string ProfileSection::Get(const std::string& key, const std::string& defaultValue) const {
  // Keys were stored in lower case, and emplace kept the first of several equal ones, so the
  // answer matches that of ReadProfileString.
  auto it = values_.find(Lower(key));
  return it == values_.end() ? defaultValue : it->second;
}

}  // namespace orv::platform

using namespace orv::platform;

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::vector<std::string> lines;
  bool haveFile = ReadLines(ProfilePath(fileName), &lines);
  // A null section asks for section names, whatever key is; a null key asks for the keys of the
  // given section.
  if (!section || !key) {
    // The list of sections, or of the keys of one section.
    std::vector<std::string> names;
    bool inSection = false;
    for (const std::string& line : lines) {
      std::string name, k;
      if (SectionOf(line, &name)) {
        inSection = section && Same(name, section);
        if (!section) names.push_back(name);
      } else if (section && inSection && KeyOf(line, &k, nullptr)) {
        names.push_back(k);
      }
    }
    return CopyList(names, buffer, size);
  }
  std::string value;
  bool found = false;
  if (haveFile) value = ReadProfileString(fileName, section, key, "", &found);
  // The default is trimmed like a stored value but keeps its quotes.
  if (!found) value = Trim(defaultValue ? defaultValue : "");
  // One byte is kept for the NUL, and size is at least 1 here, so the subtraction cannot wrap.
  // "Hello" with size 4 is stored as "Hel" and 3 is returned.
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  bool found = false;
  std::string value = ReadProfileString(fileName ? fileName : "", section, key, "", &found);
  if (!found) return static_cast<UINT>(defaultValue);
  // Leading decimal digits, with a sign; nothing numeric reads as 0.
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Capping after each digit keeps v far from overflow however long the number is. "12px" gives
    // 12, and "-5" comes back as the unsigned value 4294967291.
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return static_cast<UINT>(negative ? -v : v);
}

namespace orv::platform {
namespace {

// Refuses text that would not read back as written. A line break would start another line, a "]"
// would end the section name early, and a key "a=b" with value "c" would be read as key "a" with
// value "b=c". A null key or value passes, since it stands for a delete.
bool Acceptable(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!section) return false;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (strchr(section, ']') || Trim(section).empty()) return false;
  if (key && (strchr(key, '=') || Trim(key).empty() || Trim(key)[0] == '[' || Trim(key)[0] == ';'))
    return false;
  return true;
}

// Locates the first section of that name: its header line and the line
// after its last key (-1 both when there is none); `keyLine` is called
// for each of its lines.
void FindSection(const std::vector<std::string>& lines, LPCSTR section, int* header, int* end,
                 const std::function<void(size_t)>& keyLine = nullptr) {
  *header = *end = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (SectionOf(lines[i], &name)) {
      // Only the first block of that name is used; the next header of any name ends it.
      if (*header >= 0) break;
      if (Same(name, section)) {
        *header = static_cast<int>(i);
        *end = *header + 1;
      }
    } else if (*header >= 0 && !Trim(lines[i]).empty()) {
      *end = static_cast<int>(i) + 1;
      if (keyLine) keyLine(i);
    }
  }
}

// Applies one write to the lines of a profile file.
void ApplyWrite(std::vector<std::string>& lines, LPCSTR section, LPCSTR key, LPCSTR value) {
  int header, end;
  FindSection(lines, section, &header, &end);
  // A null key removes the whole section, from its header up to the next header or the end of the
  // file, along with its comments and blank lines.
  if (!key) {
    if (header < 0) return;
    int stop = header + 1;
    while (stop < static_cast<int>(lines.size())) {
      std::string name;
      if (SectionOf(lines[stop], &name)) break;
      ++stop;
    }
    lines.erase(lines.begin() + header, lines.begin() + stop);
    return;
  }
  std::string newLine = std::string(key) + "=" + (value ? value : "");
  if (header < 0) {
    if (!value) return;
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(newLine);
    return;
  }
  // Replacing the line in place keeps the key's position. The loop stops at the first match, so a
  // later duplicate is left untouched.
  for (int i = header + 1; i < end; ++i) {
    std::string k;
    if (KeyOf(lines[i], &k, nullptr) && Same(k, key)) {
      if (value)
        lines[i] = newLine;
      else
        lines.erase(lines.begin() + i);
      return;
    }
  }
  // Deleting a key that is not there changes no line.
  if (!value) return;
  lines.insert(lines.begin() + end, newLine);
}

}  // namespace

bool WriteProfileStrings(const std::string& fileName, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& keys) {
  // The pairs are checked before the file is read, so one bad pair rejects the whole batch and
  // nothing is written.
  for (const auto& kv : keys)
    if (!Acceptable(section.c_str(), kv.first.c_str(), kv.second.c_str())) return false;
  std::string path = ProfilePath(fileName.c_str());
  std::vector<std::string> lines;
  ReadLines(path, &lines);
  // One pass finds the section and its keys; each write then replaces its
  // line or joins the new lines added at the section's end, as one
  // WritePrivateProfileString after the other would.
  int header, end;
  std::unordered_map<std::string, std::pair<bool, size_t>> where;  // key -> (added, index)
  FindSection(lines, section.c_str(), &header, &end, [&](size_t i) {
    std::string k;
    // emplace keeps the first line of a repeated key, the one that the readers return.
    if (KeyOf(lines[i], &k, nullptr)) where.emplace(Lower(k), std::make_pair(false, i));
  });
  std::vector<std::string> added;
  for (const auto& kv : keys) {
    std::string line = kv.first + "=" + kv.second;
    // Either adds the key as new or finds its earlier place. For new keys "a=1" and then "A=2",
    // the second finds slot 0 of added and replaces it, leaving the single line "A=2". Nothing is
    // inserted into lines during this loop, so the stored indexes stay valid.
    auto [it, fresh] = where.emplace(Lower(kv.first), std::make_pair(true, added.size()));
    if (fresh)
      added.push_back(line);
    else if (it->second.first)
      added[it->second.second] = line;
    else
      lines[it->second.second] = line;
  }
  if (header < 0) {
    // Without the section no key can have matched, so added is empty only when no keys were
    // passed; no bare header is written then.
    if (added.empty()) return WriteLines(path, lines);
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.insert(lines.end(), added.begin(), added.end());
  } else {
    lines.insert(lines.begin() + end, added.begin(), added.end());
  }
  return WriteLines(path, lines);
}

}  // namespace orv::platform

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section && !key && !value) return TRUE;  // flush: nothing is cached
  // This also refuses a null section given with a key or value, before the file is touched.
  if (!Acceptable(section, key, value)) return FALSE;
  std::string path = ProfilePath(fileName);
  std::vector<std::string> lines;
  // The result is not needed: a missing file leaves lines empty, and the write then creates it if
  // its folder exists.
  ReadLines(path, &lines);
  ApplyWrite(lines, section, key, value);
  return WriteLines(path, lines) ? TRUE : FALSE;
}
