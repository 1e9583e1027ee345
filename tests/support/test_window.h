// Windows of classes of the tests' own, each class registered on its first
// use.
#pragma once

#include <set>
#include <string>

#include "platform/user/user.h"

namespace orv::test {

// A window of className; the class is registered with proc the first time
// it is asked for, and again next time if that failed.
inline HWND MakeTestWindow(const char* className, WNDPROC proc, const char* title, DWORD style, int x, int y,
                           int width, int height, HWND parent = nullptr) {
  static std::set<std::string> registered;
  if (registered.count(className) == 0) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    if (RegisterClass(&wc) != 0) registered.insert(className);
  }
  return CreateWindow(className, title, style, x, y, width, height, parent, nullptr, nullptr, nullptr);
}

}  // namespace orv::test
