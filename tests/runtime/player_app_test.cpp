// The player application's start-up and teardown with a publication read
// from a written file (a test class stands in for the publication), the
// first-page rules, fonts beside the publication and the display modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "orvfile/class_registry.h"
#include "orvfile/coded_object.h"
#include "orvfile/file_manager.h"
#include "orvfile/publication_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_manager.h"
#include "platform/mm/mm.h"
#include "platform/user/dialog_template.h"
#include "platform/user/user.h"
#include "runtime/update_controller.h"
#include "runtime_fixture.h"
#include "tools/container_writer.h"
#include "tools/resource_records.h"

namespace {

namespace fs = std::filesystem;
namespace w = orv::writer;
using runtime_test::TestApp;
using runtime_test::TestPublication;

// A readable publication: its record holds the first page's number and the
// flags; a number of -1 makes it invalid.
class ReadablePublication : public runtime_test::TestPublication {
 public:
  // Stands in for the publication's own reader: it takes eight bytes from the opened object, the
  // first page's number and then the flags, both low byte first. WritePublication writes the same
  // two values in the same order, so the two must change together.
  void Read(ORVFile& file) override {
    ORVFolderScope scope(&file);
    scope.Open(code, 8, 0, 1, 1);
    uint8_t b[8];
    file.ReadExact(b, 8);
    // The top byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted
    // by 24 would not fit a signed int. Four bytes of 0xFF thus give 0xFFFFFFFF, which becomes -1,
    // the mark of an invalid publication.
    int32_t page = int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    settings.flags = uint32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24);
    valid = page != -1;
    // Only a positive number names a page: 3 gives (0,4,3), while 0 and -1 both give the all-zero
    // code, which leaves the player to search for a page.
    firstPage = page > 0 ? ORVObjectCode(0, 4, page) : ORVObjectCode(0, 0, 0);
  }
  int32_t IsValid() override { return valid; }
  bool valid = true;
};

// Has the signature the class registry calls; both arguments go unused because one class serves
// every object of (0,1).
ORVCodedObject* MakeReadable(uint32_t, int32_t) { return new ReadablePublication; }

// A publication file whose folder 0 holds one object of class (0,1).
fs::path WritePublication(const fs::path& dir, int32_t firstPage, uint32_t flags, bool withObject = true) {
  w::Container c(0x4000003);
  w::Folder& top = c.Slot(0);
  if (withObject) top.Object(0, 1, 0).Data(w::Record().I32(firstPage).U32(flags));
  fs::path p = dir / "SHOW.orv";
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
  // function that returns a path.
  EXPECT_TRUE(c.WriteFile(p.string()));
  return p;
}

// Gives each test an empty folder, a registry that builds ReadablePublication for class (0,1), and
// a message queue with no quit left in it.
class PlayerAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name, so the folder is emptied before use.
    dir = fs::path(testing::TempDir()) / ("player_app_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ORVClassRegistry::Instance()->Register(0, 1, MakeReadable);
    MSG m;
    // A quit left behind by an earlier test would end the next message loop before it did any
    // work. The filter takes WM_QUIT only.
    while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    // The registry is a singleton and outlives the test, so the factory is replaced by one that
    // makes nothing; otherwise later tests would still get ReadablePublication.
    ORVClassRegistry::Instance()->Register(0, 1, [](uint32_t, int32_t) -> ORVCodedObject* { return nullptr; });
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(PlayerAppTest, NamedFirstPageIsUsedAndTheLoopRunsUntilQuit) {
  fs::path pub = WritePublication(dir, 3, 0);
  TestApp app;
  app.showPages = false;  // used even when showing it fails
  // Posted before Run so that the loop finds it and ends; without it Run would not return.
  PostQuitMessage(0);
  app.Run(pub.string().c_str(), nullptr);
  ASSERT_EQ(app.pagesAsked.size(), 1u);
  EXPECT_EQ(app.pagesAsked[0], ORVObjectCode(0, 4, 3));
  // The app object is still alive here, so these checks show that Run itself does the teardown and
  // does not leave it to the destructor.
  EXPECT_EQ(app.GetPublication(), nullptr);  // torn down
  EXPECT_EQ(app.GetPublicationFile(), nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // the loop took the quit
}

TEST_F(PlayerAppTest, WithoutAFirstPageTheNumberedPagesAreTried) {
  fs::path pub = WritePublication(dir, 0, 0);
  TestApp app;
  app.showPages = false;
  // No quit is posted beforehand, so a loop started by mistake would have nothing to end it.
  app.Run(pub.string().c_str(), nullptr);  // no page shown: no loop
  ASSERT_EQ(app.pagesAsked.size(), 199u);
  EXPECT_EQ(app.pagesAsked.front(), ORVObjectCode(0, 4, 1));
  EXPECT_EQ(app.pagesAsked.back(), ORVObjectCode(0, 4, 199));
}

TEST_F(PlayerAppTest, TheFirstPageThatShowsEndsTheSearch) {
  fs::path pub = WritePublication(dir, 0, 0x1);
  // The base call records the request first, so the size already counts the current page: requests
  // 1 and 2 return false, request 3 returns true and the search stops there.
  struct Third : TestApp {
    BOOL GoToPage(ORVObjectAction* a) override {
      TestApp::GoToPage(a);
      return pagesAsked.size() == 3;
    }
  } app;
  PostQuitMessage(0);
  app.Run(pub.string().c_str(), nullptr);
  EXPECT_EQ(app.pagesAsked.size(), 3u);
  EXPECT_TRUE(app.GetIdleTimer().IsEnabled());  // flag 0x1
}

TEST_F(PlayerAppTest, ReadPublicationRefusesWhatIsNotAPublication) {
  TestApp app;
  struct Case {
    const char* what;
    bool withObject;
    int32_t page;
  } cases[] = {{"no object in folder 0", false, 1}, {"invalid publication", true, -1}};
  for (const Case& c : cases) {
    fs::path pub = WritePublication(dir, c.page, 0, c.withObject);
    ORVExternalResourceIdentifier id;
    id.fileName = pub.string().c_str();
    app.MakePublicationFile(id);
    // Kept from before the read so that the use count can be checked on the same file object after
    // the refusal.
    ORVPublicationFile* holder = app.GetPublicationFile();
    EXPECT_FALSE(app.ReadPublication()) << c.what;
    EXPECT_EQ(app.GetPublication(), nullptr);
    EXPECT_EQ(holder->GetUsers(), 0) << c.what;  // released on every path
  }
}

// A resource file a client left open holds a use of the publication file
// and reads through it: the teardown closes it while that file still lives
// (the sanitizers see a read of the freed file otherwise).
TEST_F(PlayerAppTest, TeardownClosesResourceFilesBeforeThePublicationFile) {
  w::Container c(0x4000003);
  c.Slot(0).Object(0, 1, 0).Data(w::Record().I32(1).U32(0));
  w::AddInternalResourceData(c, 1, w::Bytes(64, 7));
  fs::path pub = dir / "SHOW.orv";
  ASSERT_TRUE(c.WriteFile(pub.string()));
  // Held by pointer so that the destructor can be run inside the test body, while the resource
  // file is still open.
  auto app = std::make_unique<TestApp>();
  app->MakeResourceManager();
  ORVExternalResourceIdentifier id;
  id.fileName = pub.string().c_str();
  app->MakePublicationFile(id);
  ORVResourceManager* resources = app->GetResourceManager();
  ASSERT_NE(resources, nullptr);
  ORVInternalResourceIdentifier internal;
  internal.resourceId = 1;
  internal.type = 12;
  const int32_t resource = resources->GetInternalResource(internal, 0, 0, 0);
  ASSERT_NE(resource, 0);
  ASSERT_TRUE(resources->OpenResourceFile(resource));
  // The one use belongs to the open resource file; the test deliberately leaves it unclosed.
  EXPECT_EQ(app->GetPublicationFile()->GetUsers(), 1);
  // No expectation follows, because the destructor run here is the check itself. The resources
  // pointer is dead after this line.
  app.reset();
}

TEST_F(PlayerAppTest, ReadPublicationSurvivesEveryCutOfTheFile) {
  w::Container c(0x4000003);
  w::Folder& top = c.Slot(0);
  top.Object(0, 1, 0).Data(w::Record().I32(1).U32(0));
  top.Object(0, 2, 1).Data(w::Record().U32(7));
  w::Bytes full = c.Serialise();
  TestApp app;
  int readable = 0;
  // The upper bound is included: the last round cuts at full.size(), which leaves the file whole
  // and must be readable. One app serves all rounds, so state left over from a damaged file would
  // show in the next.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    w::Faults f;
    f.cutAt = cut;
    runtime_test::TempFile file(c.Serialise(f));
    ORVExternalResourceIdentifier id;
    id.fileName = file.path.c_str();
    app.MakePublicationFile(id);
    if (app.ReadPublication()) ++readable;
    EXPECT_EQ(app.GetPublicationFile()->GetUsers(), 0) << cut;
    // Drops the publication a successful round adopted, so that the next round starts without one.
    app.AdoptPublication(nullptr, nullptr);
  }
  EXPECT_GE(readable, 1);  // the whole file at least
}

TEST_F(PlayerAppTest, FontsBesideThePublicationAreAddedAndRemoved) {
  const fs::path font = "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "no font to copy";
  fs::copy_file(font, dir / "B.TTF");
  fs::copy_file(font, dir / "a.ttf");
  // Has a font's extension but no font in it, so it must be tried and left out, while notes.txt
  // fails on its extension. Each temporary stream closes at the end of its statement, so the files
  // are complete before the scan.
  std::ofstream(dir / "bogus.fon") << "not a font";
  std::ofstream(dir / "notes.txt") << "text";
  TestApp app;
  KZString folder((dir.string() + "/").c_str());
  app.GetFileManager()->SetPublicationFolder(folder);
  app.AddPublicationFonts();
  ASSERT_EQ(app.GetAddedFonts().size(), 2u);
  // The expected order is by byte value, where "B" (0x42) comes before "a" (0x61), and upper-case
  // extensions count too.
  EXPECT_EQ(app.GetAddedFonts()[0], dir.string() + "/B.TTF");
  EXPECT_EQ(app.GetAddedFonts()[1], dir.string() + "/a.ttf");
  app.RemoveFonts();
  EXPECT_TRUE(app.GetAddedFonts().empty());
}

// Modes 0 to 5 have sizes of their own; the rows for 6 and 255 pin the fallback to 1600 by 1200
// for larger numbers.
TEST(DisplayModeTest, ModeTable) {
  struct Case {
    int32_t mode;
    LONG cx, cy;
  } cases[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}, {3, 1152, 864},
               {4, 1280, 1024}, {5, 1600, 1200}, {6, 1600, 1200}, {255, 1600, 1200}};
  for (const Case& c : cases) {
    SIZE s = ORVPlayerApp::DisplayModeSize(c.mode);
    EXPECT_EQ(s.cx, c.cx) << c.mode;
    EXPECT_EQ(s.cy, c.cy) << c.mode;
  }
}

TEST(DisplayModeTest, ModeIsSetOnlyWhenTheTestPasses) {
  // Records each call as the width asked for and the test flag, with -1 for a null mode, and
  // answers with whatever passes holds at that moment.
  struct Recording : TestApp {
    bool ChangeDisplayMode(const SIZE* mode, bool testOnly) override {
      calls.push_back({mode ? mode->cx : -1, testOnly});
      return passes;
    }
    std::vector<std::pair<LONG, bool>> calls;
    bool passes = false;
  } app;
  app.SwitchDisplayMode(2);
  ASSERT_EQ(app.calls.size(), 1u);  // the test failed: nothing set
  EXPECT_TRUE(app.calls[0].second);
  app.passes = true;
  app.SwitchDisplayMode(9);
  // One call from the failed switch plus two from this one, the test and then the real change.
  // Mode 9 is past the table, hence the width 1600.
  ASSERT_EQ(app.calls.size(), 3u);
  EXPECT_EQ(app.calls[2], std::make_pair(LONG(1600), false));
  app.SwitchDisplayMode(-1);  // restore
  EXPECT_EQ(app.calls.back(), std::make_pair(LONG(-1), false));
}

}  // namespace

namespace {

// The class is registered once per process, as a second registration under the same name would
// fail. The caller destroys the window.
HWND PlainWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RuntimeLoopTestClass";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "RuntimeLoopTestClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Notes the clock at each run, so a test can check both how often and when the controller called
// it.
class Due : public ORVUpdateTarget {
 public:
  explicit Due(ORVUpdateController* c) : ORVUpdateTarget(c) {}
  void Update(uint32_t*) override { ranAt.push_back(timeGetTime()); }
  std::vector<uint32_t> ranAt;
};

TEST(MessageLoopTest, PumpRunsADueTargetWhileNoMessageWaits) {
  TestApp app;
  HWND w = PlainWindow();
  ASSERT_NE(w, nullptr);
  Due target(app.GetUpdateController());
  app.GetUpdateController()->Run();  // the constructor's first call
  target.ranAt.clear();
  uint32_t start = timeGetTime();
  target.ScheduleIn(300);
  // The target is due at 300 ms and the first message comes at 500 ms. A pass that merely waited
  // for a message would run the target too late or not at all, which the two bounds below would
  // catch.
  SetTimer(w, 1, 500, nullptr);  // the message the pass finally takes
  EXPECT_TRUE(app.MessageLoopPass());
  // Stops further timer messages, so that the second half sees only the message it posts itself.
  KillTimer(w, 1);
  ASSERT_EQ(target.ranAt.size(), 1u);
  EXPECT_GE(target.ranAt[0] - start, 300u);
  EXPECT_LT(target.ranAt[0] - start, 500u);
  // A waiting message stops the pump: the target due now does not run.
  target.ScheduleIn(0);
  PostMessage(w, WM_NULL, 0, 0);
  EXPECT_TRUE(app.MessageLoopPass());
  EXPECT_EQ(target.ranAt.size(), 1u);
  DestroyWindow(w);
}

TEST(MessageLoopTest, QuitAndTheSaverWindowsCloseEndTheLoop) {
  TestApp app;
  HWND saver = PlainWindow();
  HWND other = PlainWindow();
  app.SetSaverWindow(saver);
  PostMessage(other, WM_CLOSE, 0, 0);
  EXPECT_TRUE(app.MessageLoopPass());  // another window's close goes on
  PostMessage(saver, WM_CLOSE, 0, 0);
  EXPECT_FALSE(app.MessageLoopPass());
  PostQuitMessage(0);
  EXPECT_FALSE(app.MessageLoopPass());
  DestroyWindow(saver);
  DestroyWindow(other);
}

TEST(MessageLoopTest, EscapeWithTheFlagIsConsumedAndTheTickRunsAfterIt) {
  TestApp app;
  app.StartQueue();
  TestPublication* pub = app.UsePublication();
  pub->settings.flags = 0x10;
  HWND w = PlainWindow();
  PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(app.MessageLoopPass());
  // The tick carries the current clock value, so it ran within this pass although the key was
  // consumed.
  EXPECT_EQ(app.GetLastTickTime(), timeGetTime());
  EXPECT_FALSE(app.MessageLoopPass());  // the exit request posted the quit
  DestroyWindow(w);
}

}  // namespace

// The publication's name is the player's path with its last three
// characters replaced by "orv"; a path of four characters or fewer gives
// no name, so opening fails.
TEST(LocatePublicationTest, NameFromTheModulePath) {
  struct Case {
    const char* module;
    const char* expected;
  } cases[] = {{"/opt/show/SHOW.scr", "/opt/show/SHOW.orv"},
               {"/x/ORVPLAY.SCR", "/x/ORVPLAY.orv"},
               {"a.sc", ""},
               {"/a.s", ""},
               {"ab", ""},
               {"/a.scr", "/a.orv"}};
  for (const Case& c : cases) {
    // Must come before LocatePublication, which builds the name from this path. The replacement
    // goes by position, so ".SCR" also ends in a lower-case "orv", and "/a.scr" keeps "/a." and
    // becomes "/a.orv".
    orv::platform::OverrideModuleFileName(c.module);
    ORVPlayerApp app(nullptr);
    ORVExternalResourceIdentifier id;
    app.LocatePublication(id);
    EXPECT_EQ(std::string(id.fileName.CStrOrEmpty()), c.expected) << c.module;
  }
  // The override outlives the loop; without this call later tests in the process would still see
  // "/a.scr".
  orv::platform::OverrideModuleFileName("");
}
