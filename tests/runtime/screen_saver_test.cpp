// The program side of the saver protocol: the ignore-mouse phase, the
// messages answered without the library, the configuration dialog.
#include <gtest/gtest.h>

#include "platform/saver/saver.h"
#include "platform/user/user.h"
#include "runtime/screen_saver.h"

namespace {

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ScreenSaverProc(w, m, wp, lp); }

class ScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::saver_entry::SetModeLetterForTest('S');
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "RuntimeSaverTestClass";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "RuntimeSaverTestClass", "Screen Saver", WS_POPUP, 0, 0, 100, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    hMainWindow = window;
    fChildPreview = FALSE;
    Drain();
  }
  void TearDown() override {
    hMainWindow = nullptr;
    DestroyWindow(window);
    Drain();
    orv::saver_entry::SetModeLetterForTest(1);
  }
  // Takes every posted message; answers whether a close and a bootstrap came.
  void Drain(bool* close = nullptr, bool* bootstrap = nullptr) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_CLOSE && close) *close = true;
      if (m.message == kBootstrapMessage && bootstrap) *bootstrap = true;
    }
  }
  // Sends a mouse move at client (x, y); answers whether the show was closed.
  bool MoveCloses(int x, int y) {
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    bool close = false;
    Drain(&close);
    return close;
  }
  HWND window = nullptr;
};

TEST_F(ScreenSaverTest, CreationPostsTheBootstrapMessage) {
  bool bootstrap = false;
  ScreenSaverProc(window, WM_CREATE, 0, 0);
  Drain(nullptr, &bootstrap);
  EXPECT_TRUE(bootstrap);
}

TEST_F(ScreenSaverTest, IgnorePhaseTable) {
  ScreenSaverProc(window, WM_CREATE, 0, 0);  // a fresh phase
  Drain();
  struct Step {
    int x, y;
    bool closes;
    bool stillIgnoring;
  } steps[] = {
      {10, 10, false, true},   // first move: remembered
      {10, 10, false, true},   // same place: still swallowed
      {12, 10, false, false},  // a second position: swallowed, ends the phase
      {40, 40, true, false},   // now the library sees moves
  };
  for (const Step& s : steps) {
    EXPECT_EQ(MoveCloses(s.x, s.y), s.closes) << s.x << "," << s.y;
    EXPECT_EQ(orv::saver_entry::IsIgnoringMouse(), s.stillIgnoring) << s.x << "," << s.y;
  }
  // A display change restarts the phase but keeps the remembered position:
  // a move there is still swallowed, the first elsewhere ends it.
  SendMessage(window, WM_DISPLAYCHANGE, 24, 0);
  EXPECT_TRUE(orv::saver_entry::IsIgnoringMouse());
  EXPECT_FALSE(MoveCloses(10, 10));
  EXPECT_TRUE(orv::saver_entry::IsIgnoringMouse());
  EXPECT_FALSE(MoveCloses(11, 10));
  EXPECT_FALSE(orv::saver_entry::IsIgnoringMouse());
}

TEST_F(ScreenSaverTest, CloseIsLeftToTheShowsLoopInFullScreen) {
  EXPECT_EQ(ScreenSaverProc(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window));
}

// Only the preview lets the library close the window; full screen leaves it
// to the show's loop, and /l counts as neither mode.
TEST_F(ScreenSaverTest, CloseByModeLetter) {
  struct Case {
    char mode;
    bool stays;
  } cases[] = {{'S', true}, {'L', true}, {'P', false}};
  for (const Case& c : cases) {
    orv::saver_entry::SetModeLetterForTest(c.mode);
    HWND w = CreateWindowEx(0, "RuntimeSaverTestClass", "Preview", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    Drain();
    LRESULT r = ScreenSaverProc(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(IsWindow(w) != FALSE, c.stays) << c.mode;
    if (c.stays) {
      EXPECT_EQ(r, 0) << c.mode;
    }
    DestroyWindow(w);
    Drain();
  }
}

TEST_F(ScreenSaverTest, PasswordRequestPassesWhenTheLibraryCheckPasses) {
  EXPECT_EQ(ScreenSaverProc(window, kPasswordRequestMessage, 0, 0), 1);
  bool bootstrap = false;
  Drain(nullptr, &bootstrap);
  EXPECT_FALSE(bootstrap);  // no restart
}

TEST(ScreenSaverEntryTest, ConfigureDialogProcedure) {
  EXPECT_TRUE(ScreenSaverConfigureDialog(nullptr, WM_INITDIALOG, 0, 0));
  EXPECT_TRUE(ScreenSaverConfigureDialog(nullptr, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0));
  EXPECT_FALSE(ScreenSaverConfigureDialog(nullptr, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0));
  EXPECT_FALSE(ScreenSaverConfigureDialog(nullptr, WM_PAINT, 0, 0));
  EXPECT_TRUE(RegisterDialogClasses(nullptr));
}

TEST(ScreenSaverEntryTest, ModeLetters) {
  orv::saver_entry::SetModeLetterForTest('P');
  EXPECT_EQ(orv::saver_entry::ModeLetter(), 'P');
  orv::saver_entry::SetModeLetterForTest(1);
  // The test program has no switch argument: neither full screen nor preview.
  EXPECT_NE(orv::saver_entry::ModeLetter(), 'S');
}

}  // namespace
