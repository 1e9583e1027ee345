/*
 * Looks up a text and its message-box flags by id in one fixed table and fills in a single
 * argument. Both public lookups share the same search, and the two formatters build on
 * SetupString, so an unknown id gives an empty string and plain OK flags.
 */
#include "install/setup_ui.h"

#include <cstring>

namespace orv::install {

namespace {

// Message-box flags, as the platform numbers them.
constexpr unsigned kOk = 0x0, kYesNo = 0x4, kError = 0x10, kQuestion = 0x20, kWarning = 0x30, kInfo = 0x40;

// Rows are found by id and not by position, so ids may have gaps and the order of rows is free.
struct Entry {
  int id;
  const char* text;
  unsigned flags;
};

// The directive in a text must match the overload used: the disk prompt has %d and needs the int
// one, the file messages have %s. With the wrong overload the directive stays in the text.
const Entry kTable[] = {
    {kStrOverwrite, "The publication wants to install %s \n This file already exists - do you wish to overwrite ?",
     kWarning | kYesNo},
    {kStrInsertDisk, "Please insert disk%d or specify a new path", kOk},
    {kStrCopyError, "There was an error copying file %s", kWarning | kOk},
    {kStrNotFound, "The file %s could not be found.", kWarning | kOk},
    {kStrCompleteRun, "Setup is complete. \nDo you wish to run the publication now?", kInfo | kYesNo},
    {kStrNoDde, "Unable to connect to Windows DDE Manager", kError | kOk},
    {kStrAskIcons, "Do you wish to install publication icons in Start menu ?", kQuestion | kYesNo},
    {kStrCreateDirectory, "The directory %s does not exist - create ?", kWarning | kYesNo},
    {kStrComplete, "Setup is complete.", kInfo | kOk},
    {kStrAskDesktop, "Do you wish to install an icon on the desktop?", kQuestion | kYesNo},
};

const Entry* Find(int id) {
  for (const Entry& e : kTable)
    if (e.id == id) return &e;
  return nullptr;
}

// Replaces the first %s or %d of the text.
std::string Substitute(const char* text, const char* directive, const std::string& value) {
  std::string s = text;
  size_t at = s.find(directive);
  // The length 2 fits both directives. The inserted value is not searched again, so a file name
  // containing %s is shown as it is. A text without the directive comes back unchanged.
  if (at != std::string::npos) s.replace(at, 2, value);
  return s;
}

}  // namespace

const char* SetupString(int id) {
  const Entry* e = Find(id);
  return e ? e->text : "";
}

unsigned SetupStringFlags(int id) {
  const Entry* e = Find(id);
  return e ? e->flags : kOk;
}

std::string FormatSetupString(int id, const std::string& argument) { return Substitute(SetupString(id), "%s", argument); }

std::string FormatSetupString(int id, int argument) {
  return Substitute(SetupString(id), "%d", std::to_string(argument));
}

}  // namespace orv::install
