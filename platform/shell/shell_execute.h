// ShellExecute: a program file is started directly with an argument list
// (never through a shell); a document or an address goes to the desktop's
// opener (DesktopOpener: ORV_OPENER, else xdg-open). Each call is traced as
// shell "VERB" "FILE" "PARAMS".
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Answers a value above 32 on success, an error code at most 32 otherwise.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);

namespace orv::platform {

// The parameter string split as the platform's command lines are:
// blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& parameters);

}  // namespace orv::platform
