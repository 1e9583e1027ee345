// Profile (ini) files: sections in brackets, key=value lines, read and
// written with the platform's rules. Section and key names compare without
// regard to case; values lose surrounding blanks and one pair of matching
// quotes; a value that does not fit the buffer is cut. Files are written
// with CR LF line ends, through a temporary file renamed over the original.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/types.h"

// A bare file name (no folder) lies in the Windows folder.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// key NULL deletes the section, value NULL deletes the key. Names and
// values holding CR, LF (or, for keys, '=' and a leading '['; for
// sections, ']') are refused with FALSE, so no text can add lines.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace orv::platform {

// The same rules without a size limit; `found` tells whether the key exists.
std::string ReadProfileString(const std::string& fileName, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              bool* found = nullptr);

// One section read in one pass over the file (all sections of that name),
// for looking up many keys with ReadProfileString's rules.
class ProfileSection {
 public:
  ProfileSection(const std::string& fileName, const std::string& section);
  std::string Get(const std::string& key, const std::string& defaultValue) const;

 private:
  std::unordered_map<std::string, std::string> values_;  // lower-case key -> first value
};

// Writes several keys of one section in one rewrite of the file, with
// WritePrivateProfileString's rules; false (and nothing written) when a
// name or value is refused. The cost grows with the file plus the keys.
bool WriteProfileStrings(const std::string& fileName, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace orv::platform
