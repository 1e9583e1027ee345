// Checks of the names and destination comments read from a distribution
// archive, made before anything is written.
#pragma once

#include <string>
#include <vector>

namespace orv::install {

// Empty when `name` is a safe relative path; otherwise why it is refused.
// Refused: absolute, drive-qualified or UNC forms, empty, "." or ".."
// components, control characters. Either separator is accepted;
// `allowFolder` lets a folder entry's trailing separator through.
std::string CheckRelativePath(const std::string& name, bool allowFolder);

// The path's components with either separator.
std::vector<std::string> SplitComponents(const std::string& path);

// The last component (the bare file name).
std::string BareName(const std::string& path);

// The path with "\" turned into "/".
std::string Slashes(const std::string& path);

}  // namespace orv::install
