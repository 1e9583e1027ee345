// The Program Manager client: group and item commands sent as DDE execute
// transactions to the "PROGMAN" service, and the group query.
#pragma once

#include <string>

#include "platform/shell/dde.h"

namespace orv::install {

class ORVProgManClient {
 public:
  ORVProgManClient() = default;
  ~ORVProgManClient();

  bool Init();
  void Uninit();

  // Sends one command string; true when the server accepted it.
  bool Execute(const char* command);

  bool CreateGroup(const std::string& group);
  bool AddItem(const std::string& group, const std::string& commandLine, const std::string& title,
               const std::string& iconPath);
  bool ShowGroup(const std::string& group);
  bool DeleteItem(const std::string& title);
  bool DeleteGroup(const std::string& group);

  // True when the group has no items (a missing group too). A request
  // that fails (no server) never counts as empty.
  bool IsGroupEmpty(const char* group);

  // Values that cannot be quoted in the command language (a double quote
  // or a control character) make a command refuse to be sent.
  static bool Quotable(const std::string& value);

 private:
  bool ExecuteChecked(const std::string& command, std::initializer_list<const std::string*> values);

  DWORD instance_ = 0;
};

}  // namespace orv::install
