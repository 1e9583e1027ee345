// Timed input for the headless backend: lines "MS VERB ARGS".
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace orv::platform {

struct ScriptEvent {
  enum class Verb { Move, Down, Up, Click, DoubleClick, Key, KeyDown, KeyUp, Text, Snap, Quit };
  DWORD time = 0;
  Verb verb = Verb::Move;
  int button = 0;  // 0 left, 1 right, 2 middle
  int x = 0, y = 0;
  int key = 0;     // virtual-key code
  std::string text;  // Text: the characters; Snap: the file
  int line = 0;
};

// Parses a whole script. On a malformed line answers false with `error`
// naming the line; events come out in time order (stable for equal times).
bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

// Virtual-key code of a name without VK_ (ESCAPE, RETURN, A, F1 ...), or 0.
int VirtualKeyFromName(const std::string& name);

}  // namespace orv::platform
