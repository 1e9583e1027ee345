/*
 * Sends Program Manager commands as text over DDE and asks it for a group's contents. Init must
 * succeed first, because the conversations use its instance; the destructor ends it. The named
 * commands pass through ExecuteChecked, which vets their values, then Execute, which opens and
 * closes a conversation for that one command.
 */
#include "install/prog_man_client.h"

#include <cstring>
#include <vector>

namespace orv::install {

namespace {

// The client sends synchronous transactions and reads their direct results, so the callback has
// nothing to handle.
HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD_PTR, DWORD_PTR) { return nullptr; }

constexpr DWORD kTimeout = 1000;

}  // namespace

ORVProgManClient::~ORVProgManClient() { Uninit(); }

bool ORVProgManClient::Init() {
  if (instance_ != 0) return true;
  return DdeInitialize(&instance_, Callback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR;
}

void ORVProgManClient::Uninit() {
  if (instance_ != 0) DdeUninitialize(instance_);
  instance_ = 0;
}

bool ORVProgManClient::Quotable(const std::string& value) {
  for (char c : value)
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool ORVProgManClient::Execute(const char* command) {
  HSZ service = DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI);
  HCONV conv = DdeConnect(instance_, service, service, nullptr);
  bool ok = false;
  if (conv) {
    // The copied command includes its terminating NUL, which the CF_TEXT format expects.
    std::vector<BYTE> data(command, command + strlen(command) + 1);
    HDDEDATA result = DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conv, nullptr, CF_TEXT,
                                           XTYP_EXECUTE, kTimeout, nullptr);
    ok = result != nullptr;
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(instance_, service);
  return ok;
}

bool ORVProgManClient::ExecuteChecked(const std::string& command,
                                      std::initializer_list<const std::string*> values) {
  // The values are checked apart from the command, whose own quotes would fail the test. A quote
  // inside a title could otherwise end the string early and begin another command.
  for (const std::string* v : values)
    if (!Quotable(*v)) return false;
  return Execute(command.c_str());
}

bool ORVProgManClient::CreateGroup(const std::string& group) {
  return ExecuteChecked("[CreateGroup(\"" + group + "\")]", {&group});
}

bool ORVProgManClient::AddItem(const std::string& group, const std::string& commandLine, const std::string& title,
                               const std::string& iconPath) {
  if (!CreateGroup(group)) return false;
  // Program Manager adds an item to the active group, so ShowGroup precedes AddItem in the same
  // string: [ShowGroup("Tools",1)][AddItem("A.EXE","A","A.ICO")].
  return ExecuteChecked("[ShowGroup(\"" + group + "\",1)][AddItem(\"" + commandLine + "\",\"" + title + "\",\"" +
                            iconPath + "\")]",
                        {&group, &commandLine, &title, &iconPath});
}

bool ORVProgManClient::ShowGroup(const std::string& group) {
  return ExecuteChecked("[ShowGroup(\"" + group + "\",1)]", {&group});
}

bool ORVProgManClient::DeleteItem(const std::string& title) {
  // Takes no group: Program Manager deletes from the active one, so the caller shows the right
  // group first.
  return ExecuteChecked("[DeleteItem(\"" + title + "\")]", {&title});
}

bool ORVProgManClient::DeleteGroup(const std::string& group) {
  return ExecuteChecked("[DeleteGroup(\"" + group + "\")]", {&group});
}

bool ORVProgManClient::IsGroupEmpty(const char* group) {
  char reply[1024] = {0};
  bool answered = false;
  HSZ service = DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI);
  HCONV conv = DdeConnect(instance_, service, service, nullptr);
  if (conv) {
    // The group travels as the item name of a request, not inside a command string, so it needs no
    // quoting check.
    HSZ item = DdeCreateStringHandle(instance_, group, CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, kTimeout, nullptr);
    if (data) {
      // One byte stays for the terminating NUL.
      DdeGetData(data, reinterpret_cast<LPBYTE>(reply), sizeof reply - 1, 0);
      DdeFreeDataHandle(data);
      answered = true;
    }
    DdeDisconnect(conv);
    DdeFreeStringHandle(instance_, item);
  }
  DdeFreeStringHandle(instance_, service);
  if (!answered) return false;
  int pieces = 0;
  for (char* p = strtok(reply, "\n"); p; p = strtok(nullptr, "\n")) ++pieces;
  // The reply's first line describes the group and further lines its items. A group with three
  // items gives 4 pieces and is not empty; a reply with no lines gives 0 and counts as empty.
  return pieces < 2;
}

}  // namespace orv::install
