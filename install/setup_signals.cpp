/*
 * Blocks the three stop signals and leaves a detached thread to collect them with sigwait. That
 * thread stores the signal number in an atomic, which the query functions read. A second atomic
 * tells it whether windows exist; whichever comes later, the signal or that flag, posts the quit
 * message.
 */
#include "install/setup_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/user/user.h"

namespace orv::install {

namespace {

std::atomic<int> g_signal{0};
std::atomic<bool> g_windows{false};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void Watch(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    int none = 0;
    // The exchange succeeds only while the value is 0, so the first signal wins: SIGTERM (15)
    // followed by SIGINT (2) leaves 15, and StopStatus stays 143.
    g_signal.compare_exchange_strong(none, signal);
    if (g_windows.load()) {
      PostQuitMessage(StopStatus());
      PostMessage(nullptr, WM_NULL, 0, 0);  // wakes a loop that blocks
    }
  }
}

}  // namespace

void WatchStopSignals() {
  sigset_t set = StopSet();
  // Threads started later inherit this mask, so it must be set before the watcher is created.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(Watch, set).detach();
}

void StopSignalsMayWakeWindows() {
  g_windows.store(true);
  // A signal that arrived before the flag was set has posted nothing, so the quit message is
  // posted here. The flag is stored first so that no signal falls between the two checks.
  if (StopRequested()) {
    PostQuitMessage(StopStatus());
    PostMessage(nullptr, WM_NULL, 0, 0);
  }
}

int StopSignal() { return g_signal.load(); }

int StopStatus() { return 128 + StopSignal(); }

void SetStopSignalForTest(int signal) { g_signal.store(signal); }

}  // namespace orv::install
