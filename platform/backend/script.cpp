/*
 * Parses an input script, one event a line as a time, a verb and its arguments, into a list
 * ordered by time. The first bad line ends the parse with a message carrying its number, and the
 * events read before it stay in the list, so callers must go by the result. Blank lines and lines
 * starting with # are skipped but still counted.
 */
#include "platform/backend/script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/user/user.h"

namespace orv::platform {
namespace {

struct KeyName {
  const char* name;
  int code;
};

const KeyName kKeyNames[] = {
    {"BACK", VK_BACK},     {"TAB", VK_TAB},       {"RETURN", VK_RETURN},   {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL}, {"MENU", VK_MENU},   {"PAUSE", VK_PAUSE},     {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE}, {"SPACE", VK_SPACE},   {"PRIOR", VK_PRIOR},     {"NEXT", VK_NEXT},
    {"END", VK_END},       {"HOME", VK_HOME},     {"LEFT", VK_LEFT},       {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},   {"DOWN", VK_DOWN},     {"INSERT", VK_INSERT},   {"DELETE", VK_DELETE},
    {"HELP", VK_HELP},     {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},     {"SUBTRACT", VK_SUBTRACT},
    {"DECIMAL", VK_DECIMAL}, {"DIVIDE", VK_DIVIDE}, {"NUMLOCK", VK_NUMLOCK}, {"SCROLL", VK_SCROLL},
};

// The whole string has to be a number: "12x" and "" fail. A sign is accepted, so callers check the
// range themselves.
bool ParseInt(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

bool ParseButton(const std::string& s, int* out) {
  if (s == "left") *out = 0;
  else if (s == "right") *out = 1;
  else if (s == "middle") *out = 2;
  else return false;
  return true;
}

}  // namespace

// Ignores case and answers 0 for an unknown name, which ParseScript takes as an error. Single
// letters and digits are their own key codes and are tested first, so "F" is the letter while "F5"
// goes on to give VK_F1 + 4.
int VirtualKeyFromName(const std::string& raw) {
  std::string name;
  for (char c : raw) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() == 1 && (std::isalnum(static_cast<unsigned char>(name[0])))) return name[0];
  // A number outside 1 to 24 falls through to the table, where "F25" finds nothing.
  if (name.size() >= 2 && name[0] == 'F') {
    long n;
    if (ParseInt(name.substr(1), &n) && n >= 1 && n <= 24) return VK_F1 + static_cast<int>(n) - 1;
  }
  if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && std::isdigit(static_cast<unsigned char>(name[6])))
    return VK_NUMPAD0 + (name[6] - '0');
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.code;
  return 0;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  events->clear();
  auto fail = [&](const std::string& why) {
    *error = "script line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in a text
    // string.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line.substr(first));
    std::string timeWord, verb;
    words >> timeWord >> verb;
    long ms;
    // The upper bound is the largest time a DWORD holds.
    if (!ParseInt(timeWord, &ms) || ms < 0 || ms > 0xFFFFFFFFL) return fail("bad time \"" + timeWord + "\"");
    ScriptEvent ev;
    ev.time = static_cast<DWORD>(ms);
    ev.line = number;
    std::vector<std::string> args;
    std::string w;
    while (words >> w) args.push_back(w);
    // Reads X and Y from args[at] on and insists that they are the last arguments: 0 for move, 1
    // after a button name. Negative coordinates pass.
    auto point = [&](size_t at) {
      long x, y;
      if (args.size() != at + 2 || !ParseInt(args[at], &x) || !ParseInt(args[at + 1], &y)) return false;
      ev.x = static_cast<int>(x);
      ev.y = static_cast<int>(y);
      return true;
    };
    using V = ScriptEvent::Verb;
    if (verb == "move") {
      ev.verb = V::Move;
      if (!point(0)) return fail("move takes X Y");
    } else if (verb == "down" || verb == "up" || verb == "click" || verb == "dblclick") {
      ev.verb = verb == "down" ? V::Down : verb == "up" ? V::Up : verb == "click" ? V::Click : V::DoubleClick;
      if (args.empty() || !ParseButton(args[0], &ev.button)) return fail(verb + " takes BUTTON X Y");
      if (!point(1)) return fail(verb + " takes BUTTON X Y");
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      ev.verb = verb == "key" ? V::Key : verb == "keydown" ? V::KeyDown : V::KeyUp;
      // The assignment is intended: it stores the key and tests it for 0 at once.
      if (args.size() != 1 || !(ev.key = VirtualKeyFromName(args[0]))) return fail("unknown key");
    } else if (verb == "text") {
      ev.verb = V::Text;
      // Taken from the raw line because splitting into words would lose the spacing. The time word
      // has already parsed as a number, so the first "text" found is the verb. Just one separating
      // space is dropped: two spaces before "hi" leave " hi".
      std::string rest = line.substr(first);
      size_t at = rest.find("text");
      ev.text = rest.substr(at + 4);
      if (!ev.text.empty() && ev.text[0] == ' ') ev.text.erase(0, 1);
      if (ev.text.empty()) return fail("text takes a STRING");
    } else if (verb == "snap") {
      ev.verb = V::Snap;
      if (args.size() != 1) return fail("snap takes FILE");
      ev.text = args[0];
    } else if (verb == "quit") {
      ev.verb = V::Quit;
      if (!args.empty()) return fail("quit takes nothing");
    } else {
      return fail("unknown verb \"" + verb + "\"");
    }
    events->push_back(ev);
  }
  // Lines may come in any order in the script. The sort is stable so that events with the same
  // time keep their written order, such as a keydown and the keyup after it.
  std::stable_sort(events->begin(), events->end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return true;
}

}  // namespace orv::platform
