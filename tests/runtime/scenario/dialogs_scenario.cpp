// The player's dialogs driven by scripted keys (ORV_SCRIPT is set by the
// test's environment): the exit password, the internet question, the wrong
// password warning, a list box dialog and the print progress window. One
// test, since the script is consumed in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/dialog.h"
#include "library/list_ctrl.h"
#include "platform/mm/mm.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"
#include "library/exception.h"
#include "orvfile/class_registry.h"
#include "runtime/player_app.h"
#include "tools/container_writer.h"
#include "runtime/player_dialogs.h"
#include "../runtime_fixture.h"
#include "tests/support/files.h"

namespace {

constexpr int kListDialog = 9001;
constexpr int kListBox = 50;

class Names : public KZListCtrl {
 public:
  bool OnSelChange() override {
    ++selChanges;
    return true;
  }
  bool OnDblClk() override {
    ++doubleClicks;
    return true;
  }
  int selChanges = 0;
  int doubleClicks = 0;
};

class ListDialog : public KZDialog {
 public:
  ListDialog() : KZDialog(nullptr, MAKEINTRESOURCE(kListDialog), nullptr) {}
  bool OnInitDialog() override {
    names.listBox = GetDlgItem(hwnd, kListBox);
    names.AddString("alpha");
    names.AddString("beta");
    names.AddString("gamma");
    names.DeleteString(0);
    SendMessage(names.listBox, LB_SETSEL, TRUE, 1);
    return true;
  }
  bool OnOK() override {
    ++okPressed;
    selected = names.GetFirstSelected();
    count = names.GetCount();
    return okPressed >= 2;  // the first OK is refused: the dialog stays
  }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kListBox) return names.OnNotify(wParam, lParam);
    return false;
  }
  Names names;
  int okPressed = 0;
  int selected = -2;
  int count = -1;
};

class ReadablePublication : public runtime_test::TestPublication {
 public:
  void Read(ORVFile& file) override {
    ORVFolderScope scope(&file);
    scope.Open(code, 8, 0, 1, 1);
    firstPage = ORVObjectCode(0, 4, 1);
  }
};

// Its first page change fails with the exception it is given.
template <typename Throw>
class ThrowingApp : public runtime_test::TestApp {
 public:
  explicit ThrowingApp(Throw t) : thrower(t) {}
  BOOL GoToPage(ORVObjectAction*) override {
    thrower();
    return FALSE;
  }
  Throw thrower;
};

std::string TraceText() {
  const char* path = std::getenv("ORV_TRACE");
  return path ? orv::test::ReadFile(path) : "";
}

TEST(DialogsScenario, ScriptedAnswers) {
  using orv::platform::ControlKind;
  orv::RegisterPlayerDialogTemplates();
  runtime_test::TestApp app;

  // 1, 2: the exit password dialog.
  EXPECT_EQ(orv::AskExitPasswordDialog(nullptr, nullptr), "secret");
  EXPECT_EQ(orv::AskExitPasswordDialog(nullptr, nullptr).Length(), 0);

  // 3: a No is kept for the rest of the show, asked once.
  ORVPlayerApp real(nullptr);
  EXPECT_FALSE(real.ConfirmInternetConnection());
  EXPECT_FALSE(real.ConfirmInternetConnection());

  // 4: Esc asks for the exit; the password dialog comes up through the
  // player's own actions.
  auto* pub = new runtime_test::TestPublication;
  real.AdoptPublication(pub, pub);
  pub->settings.flags = 0x10 | 0x40;
  pub->settings.exitPassword = "pw";
  MSG m{};
  EXPECT_TRUE(real.HandleEscape());  // "nope", then the warning box: the show goes on
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_TRUE(real.HandleEscape());  // "pw": the show ends
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

  // 5: a list box inside a dialog.
  orv::platform::DialogTemplate t{kListDialog, "List", 200, 160, DS_MODALFRAME, {}};
  t.controls.push_back({ControlKind::ListBox, kListBox, "", 10, 10, 180, 100, WS_TABSTOP | LBS_NOTIFY});
  t.controls.push_back({ControlKind::Button, IDOK, "OK", 10, 120, 80, 26, WS_TABSTOP | BS_DEFPUSHBUTTON});
  t.controls.push_back({ControlKind::Button, IDCANCEL, "Cancel", 100, 120, 80, 26, WS_TABSTOP});
  orv::platform::RegisterDialogTemplate(t);
  ListDialog list;
  EXPECT_EQ(list.DoModal(), 1);
  EXPECT_EQ(list.okPressed, 2);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.selected, 1);
  // Notices reach the list control's handlers.
  EXPECT_TRUE(list.names.OnNotify(MAKEWPARAM(kListBox, LBN_DBLCLK), 0));
  EXPECT_EQ(list.names.doubleClicks, 1);
  EXPECT_FALSE(list.names.OnNotify(MAKEWPARAM(kListBox, 99), 0));

  // 6: the print progress window; its Cancel ends the print job and the
  // window stays until the player closes it.
  real.BeginPrintJob();
  HWND progress = real.ShowPrintProgress(0);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(IsWindow(progress));
  uint32_t start = timeGetTime();
  while (real.ShouldContinuePrinting() && timeGetTime() - start < 5000) {
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessage(progress, &m)) continue;  // the dialog's own keys
      TranslateMessage(&m);
      DispatchMessage(&m);
    } else {
      WaitMessage();
    }
  }
  EXPECT_EQ(real.ShouldContinuePrinting(), 0);
  EXPECT_TRUE(IsWindow(progress));
  real.ClosePrintProgress();
  EXPECT_FALSE(IsWindow(progress));

  // 7, 8: exceptions that leave the start-up are reported, then the show
  // is taken down.
  ORVClassRegistry::Instance()->Register(0, 1, [](uint32_t, int32_t) -> ORVCodedObject* {
    return new ReadablePublication;
  });
  orv::writer::Container c(0x4000003);
  c.Slot(0).Object(0, 1, 0).Data(orv::writer::Record().U32(24));
  std::string file = testing::TempDir() + "dialogs_scenario.orv";
  ASSERT_TRUE(c.WriteFile(file));
  {
    ThrowingApp wave([] { throw new ORVWaveErrorException(7); });
    wave.Run(file.c_str(), nullptr);
    EXPECT_EQ(wave.GetPublication(), nullptr);
  }
  {
    ThrowingApp memory([]() { throw ORVNewFailException(1234); });
    memory.Run(file.c_str(), nullptr);
    EXPECT_EQ(memory.GetPublication(), nullptr);
  }
  std::remove(file.c_str());
  std::string trace = TraceText();
  EXPECT_NE(trace.find("msgbox \"WAVE ERROR : 7\" \"ORVEXCEPTION\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("msgbox \"New failed : 1234 bytes\" \"ORVSEEXCEPTION\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("dialog 101 open"), std::string::npos);
}

}  // namespace
