/*
 * Splits and judges archive paths purely as text, without looking at the disk. CheckRelativePath
 * relies on SplitComponents, so both treat the two slashes alike and agree on what a component is.
 */
#include "install/entry_check.h"

#include <cctype>

namespace orv::install {

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece is added even when empty, so "a/" gives "a" and "", which lets the check notice
  // a trailing separator.
  parts.push_back(cur);
  return parts;
}

std::string BareName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Slashes(const std::string& path) {
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string CheckRelativePath(const std::string& name, bool allowFolder) {
  if (name.empty()) return "it is empty";
  for (char c : name) {
    // Without the cast, bytes from 0x80 up could be negative and pass for control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "it holds a control character";
  }
  if ((name[0] == '/' || name[0] == '\\') && name.size() > 1 && (name[1] == '/' || name[1] == '\\'))
    return "it is a network (UNC) path";
  if (name[0] == '/' || name[0] == '\\') return "it is an absolute path";
  if (name.size() >= 2 && name[1] == ':' && isalpha(static_cast<unsigned char>(name[0])))
    return "it names a drive";
  std::vector<std::string> parts = SplitComponents(name);
  // Drops one empty piece at most: "a/" passes, while "a//" is still refused.
  if (allowFolder && parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (const std::string& p : parts) {
    if (p.empty()) return "it has an empty path component";
    if (p == "." || p == "..") return "it has a \"" + p + "\" path component";
    if (p.find(':') != std::string::npos) return "it holds a drive or stream separator";
  }
  return "";
}

}  // namespace orv::install
