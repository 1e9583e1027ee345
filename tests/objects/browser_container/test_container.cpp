// A browser container for the tests, built as ORVOleContainer.dll: it
// serves the container class, whose object knows AttachToWebInterface,
// GetWebDispatchPtr and m_HWND and hands out a browser that knows Navigate,
// Stop, GoBack, GoForward, GoHome and Busy. Every call it receives is one
// line of ORV_TEST_CONTAINER_LOG:
//   register | create | release container
//   container|browser method|get NAME [i4:N | bstr:TEXT]...
//   container|browser unknown NAME        (a lookup that failed)
//   container|browser bad lookup NAME     (not IID_NULL, one name, 0x800)
// Settings: ORV_TEST_CONTAINER_MISSING names it does not know (comma
// separated), ORV_TEST_CONTAINER_BUSY the answers of Busy in turn ("1,1,0",
// then 0), ORV_TEST_CONTAINER_BROWSER_WINDOW the browser window's handle
// answered by m_HWND (0 when unset), ORV_TEST_CONTAINER_NO_BROWSER makes
// GetWebDispatchPtr answer nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shell/dispatch.h"

namespace {

constexpr CLSID kContainerClass = {0xFC598BEF, 0xF90F, 0x11D0, {0xBE, 0x5A, 0x00, 0x40, 0x33, 0x38, 0xE4, 0xFF}};

// An unset variable and an empty one give the same result, so an empty setting counts as no
// setting.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The file is opened for appending and closed again for each line, so every call logged so far is
// on disk even if the process ends abruptly. Without a path nothing is logged.
void Log(const std::string& line) {
  std::string path = Env("ORV_TEST_CONTAINER_LOG");
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string Utf8(const OLECHAR* text) {
  std::string out;
  for (; text && *text; ++text) {
    uint32_t c = *text;
    // A high surrogate followed by a low one makes a single character: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. An unpaired surrogate falls through to the three-byte form.
    // Looking at text[1] reads the terminating zero at worst.
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Missing(const std::string& name) {
  // Commas around both the list and the name make whole names match, so "Go" is not found in
  // "GoBack". A blank after a comma would prevent a match.
  std::string list = "," + Env("ORV_TEST_CONTAINER_MISSING") + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// The answer of the browser's Busy call number `calls` (from 0).
int BusyAnswer(size_t calls) {
  std::string list = Env("ORV_TEST_CONTAINER_BUSY");
  size_t at = 0;
  // Skips one comma for each earlier call. With "1,1,0" and calls = 2 the position goes 0, 2, 4
  // and lands on the "0"; once the commas run out the answer is 0.
  for (size_t i = 0; i < calls && at != std::string::npos; ++i) {
    at = list.find(',', at);
    if (at != std::string::npos) ++at;
  }
  if (list.empty() || at == std::string::npos || at >= list.size()) return 0;
  return std::atoi(list.c_str() + at);
}

// An object that answers its names by their place in `names`.
class Named : public IDispatch {
 public:
  Named(const char* who, std::vector<std::string> names) : who(who), names(std::move(names)) {}
  // Must be virtual, because Release deletes a Browser or Container through this base class.
  virtual ~Named() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++uses; }
  ULONG Release() override {
    // The count is kept in a local, since the member is gone after the delete.
    ULONG left = --uses;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* asked, UINT count, LCID locale, DISPID* ids) override {
    if (!asked || !ids || count == 0) return E_INVALIDARG;
    std::string name = Utf8(asked[0]);
    // An odd lookup is only logged, not refused; the first name is still looked up below.
    if (!(riid == IID_NULL) || count != 1 || locale != LOCALE_SYSTEM_DEFAULT) Log(who + " bad lookup " + name);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name && !Missing(name)) {
        // Numbers start at 1, because 0 is the DISPID of an object's default member. Invoke takes
        // the 1 off again.
        ids[0] = DISPID(i + 1);
        return S_OK;
      }
    Log(who + " unknown " + name);
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (member < 1 || size_t(member) > names.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string& name = names[size_t(member - 1)];
    std::string line = who + (flags == DISPATCH_METHOD ? " method " : flags == DISPATCH_PROPERTYGET ? " get " : " ?? ") + name;
    // Arguments come last first.
    for (UINT i = params ? params->cArgs : 0; i-- > 0;) {
      // With two arguments the loop reads rgvarg[1] and then rgvarg[0], which puts them into the
      // log in the order of the call.
      const VARIANT& a = params->rgvarg[i];
      if (a.vt == VT_I4) line += " i4:" + std::to_string(a.lVal);
      else if (a.vt == VT_BSTR) line += " bstr:" + Utf8(a.bstrVal);
      else line += " vt:" + std::to_string(a.vt);
    }
    // Logged before the answer is worked out, so a call that is then rejected leaves its line too.
    Log(line);
    return Answer(name, params, result);
  }

 protected:
  virtual HRESULT Answer(const std::string&, DISPPARAMS*, VARIANT*) { return S_OK; }

  std::string who;
  std::vector<std::string> names;
  // Whoever creates the object holds this first reference and has to release it.
  ULONG uses = 1;
};

class Browser : public Named {
 public:
  Browser() : Named("browser", {"Navigate", "Stop", "GoBack", "GoForward", "GoHome", "Busy"}) {}

 protected:
  HRESULT Answer(const std::string& name, DISPPARAMS*, VARIANT* result) override {
    if (name == "Busy" && result) {
      result->vt = VT_BOOL;
      // Automation's true is -1, not 1. The counter moves on only for calls that offer a place for
      // the result.
      result->boolVal = BusyAnswer(busyCalls++) ? VARIANT_BOOL(-1) : VARIANT_BOOL(0);
    }
    return S_OK;
  }

 private:
  size_t busyCalls = 0;
};

class Container : public Named {
 public:
  Container() : Named("container", {"AttachToWebInterface", "GetWebDispatchPtr", "m_HWND"}) {}
  ~Container() override {
    Log("release container");
    // Gives up only the container's own reference; a browser the player still holds lives on.
    if (browser) browser->Release();
  }

 protected:
  HRESULT Answer(const std::string& name, DISPPARAMS* params, VARIANT* result) override {
    if (name == "AttachToWebInterface") {
      if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
      // A second attach keeps the browser that is already there.
      if (!browser) browser = new Browser;
    } else if (name == "GetWebDispatchPtr" && result) {
      // The call succeeds but leaves the result untouched, so the caller has to check the result
      // and not just the return code.
      if (!browser || !Env("ORV_TEST_CONTAINER_NO_BROWSER").empty()) return S_OK;
      // This reference belongs to the caller; the container keeps its own until its destructor.
      browser->AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = browser;
    } else if (name == "m_HWND" && result) {
      result->vt = VT_I4;
      result->lVal = LONG(std::strtoul(Env("ORV_TEST_CONTAINER_BROWSER_WINDOW").c_str(), nullptr, 10));
    }
    return S_OK;
  }

 private:
  Browser* browser = nullptr;
};

class Factory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      // No AddRef is needed here: the factory is a static object and its counts are fixed.
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One factory for the library's whole life.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Log("create");
    auto* container = new Container;
    HRESULT r = container->QueryInterface(iid, object);
    // Drops the creator's reference. After a successful query the caller's remains; after a failed
    // one this deletes the container, which logs its release.
    container->Release();
    return r;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" {

// The visibility attribute and the C linkage keep the plain name findable in the built library.
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  Log("register");
  return S_OK;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == kContainerClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}
}
