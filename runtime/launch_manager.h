// The publication's launch manager (0,0,13): starts a program or opens a
// document named by a launch action (1000), and opens an internet address
// with the desktop's browser (1001).
#pragma once

#include <string>

#include "orvfile/string.h"
#include "runtime/action_receiver.h"

class ORVLaunchAction;

class ORVLaunchManager : public ORVActionReceiver {
 public:
  ORVLaunchManager();

  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext& context) override;
  void Launch(ORVLaunchAction* action);
  void OpenUrl(const char* address);
  // The path to start for the action, kept until the launch ends; null when
  // there is nothing to launch.
  virtual const char* ResolveLaunchPath(ORVLaunchAction* action);

  // The browser's program from its registered open command: the quoted
  // program, or the command up to its first blank.
  static std::string BrowserProgram(const std::string& commandLine);

 private:
  ORVString resolvedPath;
};
