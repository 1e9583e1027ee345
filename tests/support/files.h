// Whole files read and written as bytes, for tests that set up or check
// what a program reads or leaves behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Empty for a file that cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace orv::test
