/*
 * Fills the window system's dialog and string tables from code, so that later lookups by id have
 * something to find.
 */
#include "runtime/player_resources.h"

#include "platform/user/dialog_template.h"
#include "platform/user/user.h"
#include "runtime/player_dialogs.h"

namespace orv {

using platform::ControlKind;
using platform::DialogTemplate;

void RegisterPlayerResources() {
  // 2003: the configuration dialog of the saver.
  platform::RegisterDialogTemplate(DialogTemplate{
      2003, "Information", 260, 90, DS_MODALFRAME,
      {{ControlKind::Static, -1, "There are no settings for this screen saver", 14, 14, 232, 20, SS_CENTER},
       {ControlKind::Button, IDOK, "OK", 92, 50, 75, 23, BS_DEFPUSHBUTTON | WS_TABSTOP}}});
  // The question and its caption are two separate strings; whoever shows the question has to fetch
  // both by their ids.
  platform::RegisterString(strid::kClearBookmarks, "Are you sure you want to clear all bookmarks ?");
  platform::RegisterString(strid::kWarning, "Warning");
  RegisterPlayerDialogTemplates();
}

}  // namespace orv
