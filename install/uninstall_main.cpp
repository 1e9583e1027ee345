// The uninstall program's entry. The command line (the arguments joined
// by blanks) is the path of the uninstal.ini to process; arguments that
// start with "-" are options, never file names.
#include <cstdio>
#include <cstring>

#include "install/uninstall_app.h"
#include "platform/backend/trace.h"
#include "platform/user/user.h"

namespace {

// Shows the uninstaller's two messages as ownerless message boxes. Any result other than Yes, such
// as a box that could not be shown, counts as a refusal.
class MessageBoxUi : public orv::install::ORVUninstallUi {
 public:
  bool Confirm(const std::string& text) override {
    return MessageBox(nullptr, text.c_str(), "Uninstall", MB_ICONQUESTION | MB_YESNO) == IDYES;
  }
  void Finished(const std::string& text) override {
    MessageBox(nullptr, text.c_str(), "Uninstall", MB_ICONINFORMATION | MB_OK);
  }
};

const char kUsage[] =
    "Usage: uninstall [UNINSTAL.INI]\n"
    "Removes the publication that setup recorded in UNINSTAL.INI: its files, the folders\n"
    "they leave empty, and its menu entries. Without an argument it removes the\n"
    "publication recorded in uninstal.ini beside the program.\n"
    "  -h, --help   show this text and exit\n";

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // The first "--" is dropped and ends the options, so "uninstall -- -old.ini" takes -old.ini as
    // the path.
    if (options && strcmp(a, "--") == 0) {
      options = false;
      continue;
    }
    // A lone "-" is not an option and joins the command line.
    if (options && a[0] == '-' && a[1] != '\0') {
      if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
        fputs(kUsage, stdout);
        return 0;
      }
      fprintf(stderr, "uninstall: unknown option %s\n%s", a, kUsage);
      return 2;
    }
    // Joining lets an unquoted path with single blanks survive: "/a/My" and "Pub/uninstal.ini"
    // become "/a/My Pub/uninstal.ini".
    commandLine += (commandLine.empty() ? "" : " ") + std::string(a);
  }
  char module[4096] = {0};
  // The app needs the program's own path to find the ini file beside it and to copy itself.
  GetModuleFileName(nullptr, module, sizeof module);
  MessageBoxUi ui;
  orv::install::ORVUninstallApp app(commandLine, ui, module);
  app.Run();
  // Run returns nothing, so the status passed is 0 even after a No.
  return orv::platform::FinishProcess(0);
}
