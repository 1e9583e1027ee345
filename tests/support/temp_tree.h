// A temporary folder for one test, removed with everything in it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Makes a uniquely named folder on construction and deletes it on destruction, with helpers that
// create folders and files below it from relative paths. Paths handed out are plain strings, valid
// on disk only while the object lives.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvfiles-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
    char* made = mkdtemp(pattern.data());
    root_ = made ? made : "";
  }
  ~TempTree() {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  void File(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p(Path(relative));
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before File returns.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // root_ with its slashes turned into backslashes, as a Windows path.
  std::string Windows(const std::string& relative) const {
    std::string s = Path(relative);
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }

 private:
  std::string root_;
};
