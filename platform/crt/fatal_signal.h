// In place of the structured-exception translator. A processor fault cannot
// become a C++ exception here, so installing a translator installs a handler
// of the fatal signals instead: it runs the registered clean-up (restoring
// the display), writes one line to stderr and ends the process with status
// 128 + the signal number. No message box is shown.
#pragma once

struct _EXCEPTION_POINTERS;
typedef void (*_se_translator_function)(unsigned int, _EXCEPTION_POINTERS*);

// Answers the previously installed translator.
_se_translator_function _set_se_translator(_se_translator_function translator);

namespace orv::platform {

// Called from the signal handler, once: must be short and async-signal-safe
// as far as it can be (it restores the display mode).
void SetFatalSignalCleanup(void (*cleanup)());

// The exit status for a fatal signal.
constexpr int FatalSignalStatus(int signal) { return 128 + signal; }

}  // namespace orv::platform
