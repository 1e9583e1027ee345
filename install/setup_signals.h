// Ending setup on SIGTERM, SIGINT and SIGHUP. The signals are taken by a
// watcher thread, which only raises a flag and wakes the window loop that
// waits (a modal dialog ends on WM_QUIT); the setup's own loops see the
// flag, remove the file they were writing and end the program.
#pragma once

namespace orv::install {

// Call first in main, before any other thread starts: the signals are
// blocked in every thread and waited for by the watcher alone.
void WatchStopSignals();
// Once the windows exist, a signal also ends the modal loop that waits.
void StopSignalsMayWakeWindows();

// The signal that asked setup to stop, 0 while none has.
int StopSignal();
inline bool StopRequested() { return StopSignal() != 0; }
// The exit status after a stop: 128 + the signal number.
int StopStatus();

// Tests: raise or clear the flag as the watcher would.
void SetStopSignalForTest(int signal);

}  // namespace orv::install
