// The uninstall program's entry. The command line (the arguments joined
// by blanks) is the path of the uninstal.ini to process.
#include "install/uninstall_app.h"
#include "platform/backend/trace.h"
#include "platform/user/user.h"

namespace {

class MessageBoxUi : public orv::install::ORVUninstallUi {
 public:
  bool Confirm(const std::string& text) override {
    return MessageBox(nullptr, text.c_str(), "Uninstall", MB_ICONQUESTION | MB_YESNO) == IDYES;
  }
  void Finished(const std::string& text) override {
    MessageBox(nullptr, text.c_str(), "Uninstall", MB_ICONINFORMATION | MB_OK);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  char module[4096] = {0};
  GetModuleFileName(nullptr, module, sizeof module);
  MessageBoxUi ui;
  orv::install::ORVUninstallApp app(commandLine, ui, module);
  app.Run();
  return orv::platform::FinishProcess(0);
}
