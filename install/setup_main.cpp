// The setup program's entry.
#include "install/setup_app.h"
#include "install/setup_signals.h"
#include "platform/backend/trace.h"
#include "platform/user/user.h"

int main(int argc, char** argv) {
  // The returned status is 128 plus the signal number after a stop, so this call has to precede
  // anything that could start a thread.
  orv::install::WatchStopSignals();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  // Declared outside the block because the app is destroyed at its closing brace, before
  // FinishProcess gets the status.
  int status;
  {
    orv::install::ORVSetupApp app;
    status = app.Run(GetModuleHandle(nullptr), nullptr, commandLine.c_str(), SW_SHOW);
  }
  return orv::platform::FinishProcess(status);
}
