// The modeless progress dialog of copies and unpacking (105): the title
// line, the file line and a bar drawn in the place of a hidden static.
#pragma once

#include <string>

#include "install/setup_dialogs.h"

namespace orv::install {

class ORVProgressDialog : public ORVSetupDialog {
 public:
  ORVProgressDialog(HINSTANCE instance, HWND parent, const std::string& title)
      : ORVSetupDialog(instance, kProgressDialog, parent), title(title) {}
  ~ORVProgressDialog() override;

  bool OnInitDialog() override;
  // name with percent -1: the file line; otherwise the bar at percent.
  void Update(const char* name, int percent);

  std::string title;
  bool drawn = false;
  int percent = 0;

 private:
  void DrawEmblem();
  void DrawBar();
};

}  // namespace orv::install
