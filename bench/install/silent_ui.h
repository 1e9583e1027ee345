// A setup UI for benchmarks: every question answered Yes, errors on stderr.
#pragma once

#include <cstdio>
#include <string>

#include "install/setup_ui.h"

namespace orv::install::bench {

class SilentUi : public ORVSetupUi {
 public:
  int ShowMessage(int, const std::string&) override { return kAnswerYes; }
  void ShowError(const std::string& text) override { fprintf(stderr, "%s\n", text.c_str()); }
  bool AskDisk(const std::string&, std::string*) override { return false; }
  bool AskDirectory(std::string*) override { return false; }
  void OpenProgress(const std::string&) override {}
  void UpdateProgress(const char*, int) override {}
  void CloseProgress() override {}
};

}  // namespace orv::install::bench
