// Shared helpers of the installation tests: a private folder tree with its
// own Windows, System, XDG and desktop folders, ZIP archives written by
// Python's zipfile, and a setup UI with scripted answers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "install/setup_ui.h"
#include "tests/support/files.h"

namespace orv::install::test {

namespace fs = std::filesystem;

using orv::test::ReadFile;

inline void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A fresh folder, removed with everything in it afterwards; the layer's
// Windows, System, XDG and home folders point inside it.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    windowsDir = root + "/win";
    systemDir = root + "/win/system";
    fs::create_directories(systemDir);
    setenv("ORV_WINDOWS_DIR", windowsDir.c_str(), 1);
    setenv("ORV_SYSTEM_DIR", systemDir.c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("TEMP", (root + "/temp").c_str(), 1);
    fs::create_directories(root + "/temp");
    fs::create_directories(root + "/home/Desktop");
    unsetenv("ORV_TRACE");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::string root, windowsDir, systemDir;
};

struct ZipEntryPlan {
  std::string name;
  std::string comment;
  std::string data;
  int size = -1;  // pseudo-random bytes instead of data
  bool stored = false;
  bool symlink = false;
  bool folder = false;
  bool dos = false;  // made on DOS: host 0, attribute 0x20, no Unix mode
};

inline std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes the archive with Python's zipfile; badCrc flips a data byte of
// that entry.
inline void MakeZip(const std::string& out, const std::vector<ZipEntryPlan>& entries, int badCrc = -1) {
  std::string json = "{\"out\": " + Json(out) + ", \"badcrc\": " + std::to_string(badCrc) + ", \"entries\": [";
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntryPlan& e = entries[i];
    json += (i ? ", " : "") + std::string("{\"name\": ") + Json(e.name) + ", \"comment\": " + Json(e.comment) +
            ", \"data\": " + Json(e.data) + (e.size >= 0 ? ", \"size\": " + std::to_string(e.size) : "") +
            ", \"stored\": " + (e.stored ? "true" : "false") + ", \"symlink\": " + (e.symlink ? "true" : "false") +
            ", \"folder\": " + (e.folder ? "true" : "false") + ", \"dos\": " + (e.dos ? "true" : "false") + "}";
  }
  json += "]}";
  std::string specPath = out + ".json";
  WriteText(specPath, json);
  std::string cmd = "/usr/bin/python3 " ORV_SOURCE_DIR "/tests/install/make_zip.py '" + specPath + "'";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  fs::remove(specPath);
}

// Cuts a file into `count` consecutive slices disk1.dat .. diskN.dat.
inline void Slice(const std::string& file, const std::string& folder, int count) {
  std::string data = ReadFile(file);
  size_t part = (data.size() + count - 1) / count;
  for (int i = 0; i < count; ++i) {
    size_t from = std::min(data.size(), part * i);
    WriteText(folder + "/disk" + std::to_string(i + 1) + ".dat", data.substr(from, std::min(part, data.size() - from)));
  }
}

// Answers from a queue; records every message and dialog shown.
class ScriptedUi : public ORVSetupUi {
 public:
  std::deque<int> answers;  // message boxes with Yes/No; OK boxes take none
  std::deque<std::pair<bool, std::string>> diskAnswers, directoryAnswers;
  std::vector<std::string> shown;  // "ID:TEXT", "error:TEXT", "disk:TEXT", "progress:TITLE"
  std::vector<std::string> progressLines;

  int ShowMessage(int id, const std::string& text) override {
    shown.push_back(std::to_string(id) + ":" + text);
    if ((SetupStringFlags(id) & 0xF) == 0x4) {
      if (answers.empty()) return kAnswerNo;
      int a = answers.front();
      answers.pop_front();
      return a;
    }
    return kAnswerOk;
  }
  void ShowError(const std::string& text) override { shown.push_back("error:" + text); }
  bool AskDisk(const std::string& message, std::string* path) override {
    shown.push_back("disk:" + message);
    if (diskAnswers.empty()) return false;
    auto a = diskAnswers.front();
    diskAnswers.pop_front();
    if (a.first) *path = a.second;
    return a.first;
  }
  bool AskDirectory(std::string* path) override {
    shown.push_back("directory:" + *path);
    if (directoryAnswers.empty()) return false;
    auto a = directoryAnswers.front();
    directoryAnswers.pop_front();
    if (a.first) *path = a.second;
    return a.first;
  }
  void OpenProgress(const std::string& title) override { shown.push_back("progress:" + title); }
  void UpdateProgress(const char* name, int percent) override {
    if (name) progressLines.push_back(std::string("Unpacking ") + name);
    lastPercent = percent;
  }
  void CloseProgress() override {}
  int lastPercent = -1;

  bool Shown(const std::string& prefix) const {
    for (const std::string& s : shown)
      if (s.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

}  // namespace orv::install::test
