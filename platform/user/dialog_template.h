// Dialogs of this layer are built from templates written in code: each
// program registers its table of templates by resource id at start-up, and
// DialogBoxParam/CreateDialogParam look them up (an unknown id fails with -1
// or null, as a missing resource does).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace orv::platform {

enum class ControlKind { Static, Edit, Button, ListBox };

struct ControlTemplate {
  ControlKind kind;
  int id;             // -1 for a static text nobody addresses
  std::string text;
  int x, y, width, height;  // dialog units: pixels here (1 unit = 1 pixel)
  DWORD style;        // WS_* | BS_*/ES_*/SS_*/LBS_* bits
};

struct DialogTemplate {
  int id;
  std::string caption;
  int width, height;  // client size in pixels
  DWORD style;
  std::vector<ControlTemplate> controls;
};

// Adds or replaces the template of `t.id` in the process's table.
void RegisterDialogTemplate(const DialogTemplate& t);
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace orv::platform

namespace orv::platform {
// The program's string table, for LoadString.
void RegisterString(UINT id, const std::string& text);
// Tests: the path GetModuleFileName answers instead of the executable's
// (an empty path goes back to the executable's).
void OverrideModuleFileName(const std::string& path);
}  // namespace orv::platform

namespace orv::platform {
// Ends every open modal dialog and message box with IDCANCEL.
void EndAllModalLoops();
}  // namespace orv::platform
