/*
 * Switches one handler on or off for a fixed set of processor faults. The translator is kept as a
 * value to hand back and its presence decides whether the handlers are installed, but a fault runs
 * the registered clean-up and not the translator.
 */
#include "platform/crt/fatal_signal.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "platform/crt/write_all.h"

namespace {

std::atomic<_se_translator_function> g_translator{nullptr};
std::atomic<void (*)()> g_cleanup{nullptr};
volatile sig_atomic_t g_inHandler = 0;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void WriteError(const char* text) { orv::crt::WriteAll(STDERR_FILENO, text, strlen(text)); }

void OnFatalSignal(int signal) {
  // A fault inside the clean-up must not loop back here.
  if (!g_inHandler) {
    g_inHandler = 1;
    if (void (*cleanup)() = g_cleanup.load()) cleanup();
  }
  WriteError("fatal signal: ");
  const char* name = signal == SIGSEGV ? "SIGSEGV"
                     : signal == SIGBUS ? "SIGBUS"
                     : signal == SIGFPE ? "SIGFPE"
                                        : "SIGILL";
  WriteError(name);
  WriteError("\n");
  // _exit skips atexit handlers, static destructors and stdio flushing, none of which may run
  // inside a signal handler.
  _exit(orv::platform::FatalSignalStatus(signal));
}

void InstallHandlers(bool on) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  // With an empty mask a different fatal signal can still enter the handler during the clean-up;
  // g_inHandler then skips the clean-up.
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on ? OnFatalSignal : SIG_DFL;
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

}  // namespace

_se_translator_function _set_se_translator(_se_translator_function translator) {
  _se_translator_function previous = g_translator.exchange(translator);
  InstallHandlers(translator != nullptr);
  return previous;
}

namespace orv::platform {
void SetFatalSignalCleanup(void (*cleanup)()) { g_cleanup.store(cleanup); }
}  // namespace orv::platform
