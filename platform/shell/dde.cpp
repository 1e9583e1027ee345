/*
 * Answers the DDEML client calls inside the process, with no real DDE behind them. A program first
 * takes an instance number, makes string handles under it, connects with two of them and then runs
 * transactions, which go straight to ProgManServer. Strings, conversations and reply data live in
 * handle tables in the one shared State(), each entry staying until its own free or disconnect
 * call. The callback must be given but is not kept, since answers come back as return values.
 */
#include "platform/shell/dde.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/handle_table.h"
#include "platform/shell/install_trace.h"
#include "platform/shell/progman_server.h"

namespace orv::platform {

namespace {

struct StringObject {
  DWORD instance;
  std::string text;
};
struct Conversation {
  DWORD instance;
};
struct DataObject {
  std::vector<BYTE> bytes;
};

struct DdeState {
  HandleTable<StringObject, HSZ> strings;
  HandleTable<Conversation, HCONV> conversations;
  HandleTable<DataObject, HDDEDATA> data;
  std::vector<DWORD> instances;
  // Starts at 1 because DdeInitialize takes an instance of 0 to mean "not yet initialized".
  DWORD nextInstance = 1;
  bool served = true;
};

DdeState& State() {
  static DdeState state;
  return state;
}

bool LiveInstance(DWORD instance) {
  for (DWORD i : State().instances)
    if (i == instance) return true;
  return false;
}

}  // namespace

void SetProgManServed(bool served) { State().served = served; }

}  // namespace orv::platform

using namespace orv::platform;

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD, DWORD) {
  if (!instance || !callback) return DMLERR_INVALIDPARAMETER;
  // A variable that already holds a number is refused, so the caller must zero it before the first
  // call. Numbers count up and an ended one is not handed out again: after 1 and 2, ending 1 still
  // makes the next one 3.
  if (*instance != 0) return DMLERR_DLL_USAGE;
  *instance = State().nextInstance++;
  State().instances.push_back(*instance);
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
  auto& list = State().instances;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == instance) {
      // Only the number goes. From here on DdeCreateStringHandle and DdeConnect refuse it, while
      // handles made under it stay in their tables until they are freed one by one.
      list.erase(list.begin() + static_cast<long>(i));
      return TRUE;
    }
  }
  return FALSE;
}

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int) {
  if (!LiveInstance(instance) || !text) return nullptr;
  return State().strings.Add(std::make_unique<StringObject>(StringObject{instance, text}));
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
  StringObject* s = State().strings.Get(hsz);
  // A string can be freed only under the instance that made it.
  if (!s || s->instance != instance) return FALSE;
  return State().strings.Remove(hsz) ? TRUE : FALSE;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT) {
  if (!LiveInstance(instance)) return nullptr;
  StringObject* s = State().strings.Get(service);
  StringObject* t = State().strings.Get(topic);
  if (!s || !t || !State().served) return nullptr;
  if (strcasecmp(s->text.c_str(), "PROGMAN") != 0 || strcasecmp(t->text.c_str(), "PROGMAN") != 0) return nullptr;
  // The conversation keeps the instance and not the two names, so the caller may free both string
  // handles right after connecting.
  return State().conversations.Add(std::make_unique<Conversation>(Conversation{instance}));
}

BOOL DdeDisconnect(HCONV conv) { return State().conversations.Remove(conv) ? TRUE : FALSE; }

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conv, HSZ item, UINT format, UINT type, DWORD,
                              LPDWORD result) {
  // Cleared first, so that each path that fails below leaves 0 here.
  if (result) *result = 0;
  if (!State().conversations.Get(conv)) return nullptr;
  ProgManServer& server = ProgManServer::Instance();
  if (type == XTYP_EXECUTE) {
    if (!data) return nullptr;
    std::string command(reinterpret_cast<const char*>(data), length);
    // The command ends at the first NUL or at length, whichever comes first: the 4 bytes "ABC\0"
    // give "ABC", and so do the 3 bytes without the NUL.
    size_t nul = command.find('\0');
    if (nul != std::string::npos) command.resize(nul);
    TraceInstallEvent("dde", InstallTraceQuote(command));
    if (!server.Execute(command)) return nullptr;
    if (result) *result = 0x8000;  // DDE_FACK
    // This value is a bare yes and not an entry of the data table, so there is nothing behind it
    // for DdeGetData to read or DdeFreeDataHandle to free.
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(TRUE));
  }
  if (type == XTYP_REQUEST) {
    StringObject* s = State().strings.Get(item);
    if (!s || format != CF_TEXT) return nullptr;
    TraceInstallEvent("dderequest", InstallTraceQuote(s->text));
    std::string reply = server.Request(s->text);
    auto object = std::make_unique<DataObject>();
    object->bytes.assign(reply.begin(), reply.end());
    // The NUL is part of the data and is counted: a reply of "abc" makes DdeGetData report 4
    // bytes.
    object->bytes.push_back(0);
    return State().data.Add(std::move(object));
  }
  return nullptr;
}

DWORD DdeGetData(HDDEDATA data, LPBYTE buffer, DWORD max, DWORD offset) {
  DataObject* d = State().data.Get(data);
  // An offset past the end must stop here, or the unsigned subtraction below would wrap to a huge
  // count. An offset equal to the size passes and yields 0 bytes.
  if (!d || offset > d->bytes.size()) return 0;
  DWORD available = static_cast<DWORD>(d->bytes.size() - offset);
  if (!buffer) return available;
  // With 10 bytes held, offset 4 leaves 6; a max of 3 copies 3, and the caller goes on at offset
  // 7.
  DWORD n = available < max ? available : max;
  memcpy(buffer, d->bytes.data() + offset, n);
  return n;
}

BOOL DdeFreeDataHandle(HDDEDATA data) { return State().data.Remove(data) ? TRUE : FALSE; }
