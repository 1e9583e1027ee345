// Browser objects in the real player, headless: without a container the
// window says the browser is not available; with the tests' container
// beside the player the start address, the publication's commands and the
// busy polls reach it as automation calls, and its status line follows
// the polls.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/objects/e2e_fixture.h"
#include "tests/support/files.h"
#include "tools/action_records.h"
#include "tools/browser_records.h"
#include "tools/document_records.h"

namespace {

namespace fs = std::filesystem;
namespace w = orv::writer;
using objects_e2e::kPageX;
using objects_e2e::kPageY;

// The browser's rectangle on the page, and its window on the desktop.
constexpr int32_t kLeft = 100, kTop = 100, kRight = 400, kBottom = 300;
constexpr int32_t kWindowLeft = kPageX + kLeft, kWindowTop = kPageY + kTop;
constexpr int32_t kWindowRight = kPageX + kRight, kWindowBottom = kPageY + kBottom;
// The status line: the layer's stock font is 16 pixels high.
constexpr int32_t kStatusTop = kWindowBottom - 16 - 2;

struct Command {
  int32_t delay;
  uint8_t subOperation;
  std::string text;
  uint8_t addressKind;
};

// A show with one browser (1,17,1) on its page; the page's start runs the
// commands, aimed at the browser, at their delays.
std::unique_ptr<objects_e2e::Show> BrowserShow(const w::BrowserObjectRecord& browser,
                                               const std::vector<Command>& commands, uint8_t oleFlag = 1) {
  w::PublicationRecord pub;
  pub.browserFlag = oleFlag;
  auto made = std::make_unique<objects_e2e::Show>(0x808080, 640, 480, 640, 480, pub, -1, 0,
                                                  commands.empty() ? std::vector<int16_t>{} : std::vector<int16_t>{0});
  objects_e2e::Show& show = *made;
  w::BrowserObjectRecord b = browser;
  b.graphical.left = kLeft;
  b.graphical.top = kTop;
  b.graphical.right = kRight;
  b.graphical.bottom = kBottom;
  w::AddBrowserObject(show.Page(), 1, b);
  if (!commands.empty()) {
    w::AddAutoStartTrigger(*show.PageEvents().map);
    std::vector<int32_t> delays;
    for (const Command& c : commands) delays.push_back(c.delay);
    w::Folder& event = w::AddEvent(*show.PageEvents().events, delays);
    for (const Command& c : commands) {
      w::BrowserRecord r;
      r.common.target = w::Code8{1, 17, 1};
      r.common.code = 980;
      r.subOperation = c.subOperation;
      r.text = c.text;
      r.addressKind = c.addressKind;
      w::AddAction(event, w::kBrowserType, r, true);
    }
  }
  return made;
}

enum class Library { kNone, kBeside, kOnSearchPath };

struct BrowserRun {
  objects_e2e::Played played;
  std::vector<std::string> log;  // the container's calls
  std::string LogText() const {
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    return all;
  }
  // The calls without the busy polls, which run beside the commands.
  std::string CommandsText() const {
    std::string all;
    for (const std::string& l : log)
      if (l != "browser get Busy") all += l + "\n";
    return all;
  }
  size_t Count(const std::string& line) const { return size_t(std::count(log.begin(), log.end(), line)); }
};

BrowserRun PlayBrowser(const std::string& name, const std::unique_ptr<objects_e2e::Show>& show, Library library, const std::string& script,
                       std::map<std::string, std::string> env = {}) {
  BrowserRun run;
  fs::path dir = orv::test::ScratchDir("browser-e2e-" + name);
  fs::path player = orv::test::PlayerBeside(dir, show->Container());
  fs::path elsewhere = dir / "libs";
  fs::create_directories(elsewhere);
  if (library == Library::kBeside) fs::copy_file(ORV_TEST_CONTAINER, dir / "ORVOleContainer.dll");
  if (library == Library::kOnSearchPath) {
    fs::copy_file(ORV_TEST_CONTAINER, elsewhere / "ORVOleContainer.dll");
    env["LD_LIBRARY_PATH"] = elsewhere.string();
  }
  const fs::path log = dir / "container.log";
  env["ORV_TEST_CONTAINER_LOG"] = log.string();
  if (!env.count("ORV_DESKTOP")) env["ORV_DESKTOP"] = "800x600x24";
  run.played.dir = dir;
  run.played.run = orv::test::RunProgram(player, {"/s"}, dir, script, env);
  std::istringstream lines(fs::exists(log) ? orv::test::ReadFile(log) : std::string());
  for (std::string l; std::getline(lines, l);) run.log.push_back(l);
  return run;
}

// Black pixels inside the window's client area, away from its outline,
// in rows [top, bottom).
int32_t DarkPixels(const orv::test::PngSnapshot& snap, int32_t top, int32_t bottom) {
  int32_t n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = kWindowLeft + 2; x < kWindowRight - 2; ++x)
      if (snap.At(x, y) == 0x000000) ++n;
  return n;
}
// The band where the centred notice stands.
int32_t NoticePixels(const orv::test::PngSnapshot& snap) {
  const int32_t middle = (kWindowTop + kWindowBottom) / 2;
  return DarkPixels(snap, middle - 10, middle + 10);
}
int32_t StatusPixels(const orv::test::PngSnapshot& snap) { return DarkPixels(snap, kStatusTop + 1, kWindowBottom - 1); }

w::BrowserObjectRecord StartingAt(const std::string& address) {
  w::BrowserObjectRecord b;
  b.startAddress = address;
  return b;
}

TEST(BrowserShow, WithoutAContainerTheWindowSaysTheBrowserIsNotAvailable) {
  // No library; a library the publication does not ask for; a library that
  // lies only on the library search path: none is a container.
  const struct {
    const char* name;
    Library library;
    uint8_t oleFlag;
  } cases[] = {
      {"none", Library::kNone, 1}, {"not-asked-for", Library::kBeside, 0}, {"search-path", Library::kOnSearchPath, 1}};
  for (const auto& c : cases) {
    BrowserRun run = PlayBrowser(std::string("absent-") + c.name,
                                 BrowserShow(StartingAt("http://example.org/"), {{600, 2, "", 0}}, c.oleFlag),
                                 c.library, "1000 snap t1000.png\n1100 quit\n");
    ASSERT_EQ(run.played.run.status, 0) << c.name << run.played.run.stderrText;
    EXPECT_TRUE(run.log.empty()) << c.name << ": " << run.LogText();
    auto snap = run.played.Snap("t1000");
    EXPECT_GT(NoticePixels(*snap), 100) << c.name;
    // The window stands over the page in a black outline, white inside.
    EXPECT_EQ(snap->At(kWindowLeft, kWindowTop + 5), 0x000000u) << c.name;
    EXPECT_EQ(snap->At(kWindowRight - 1, kWindowTop + 5), 0x000000u) << c.name;
    EXPECT_EQ(snap->At(kWindowLeft + 5, kWindowTop + 5), 0xFFFFFFu) << c.name;
    EXPECT_EQ(snap->At(kWindowLeft - 5, kWindowTop + 5), snap->At(kPageX + 5, kPageY + 5)) << c.name;
  }
}

TEST(BrowserShow, TheStartAddressAndTheCommandsReachTheContainer) {
  BrowserRun run = PlayBrowser(
      "commands",
      BrowserShow(StartingAt("http://example.org/start.htm"),
                  {{500, 0, "HTTP://EXAMPLE.ORG/TWO.HTM", 1}, {600, 2, "", 0}, {700, 3, "", 0}, {800, 4, "", 0},
                   {900, 5, "", 0}, {1000, 7, "", 0}}),
      Library::kBeside, "1500 snap t1500.png\n1600 quit\n");
  ASSERT_EQ(run.played.run.status, 0) << run.played.run.stderrText;
  ASSERT_GE(run.log.size(), 4u) << run.LogText();
  // The container is attached to the object's window: a handle, not 0.
  const std::string attach = "container method AttachToWebInterface i4:";
  ASSERT_EQ(run.log[2].rfind(attach, 0), 0u) << run.LogText();
  EXPECT_NE(run.log[2], attach + "0");
  EXPECT_EQ(run.CommandsText(), "register\ncreate\n" + run.log[2] +
                                    "\ncontainer get GetWebDispatchPtr\n"
                                    "container get m_HWND\n"
                                    "browser method Navigate bstr:http://example.org/start.htm\n"
                                    "browser method Navigate bstr:HTTP://EXAMPLE.ORG/TWO.HTM\n"
                                    "browser method Stop\n"
                                    "browser method GoBack\n"
                                    "browser method GoForward\n"
                                    "browser method GoHome\n"
                                    "release container\n");
  // The start and five commands each keep a chain of polls going.
  EXPECT_GE(run.Count("browser get Busy"), 6u) << run.LogText();
  EXPECT_EQ(run.played.run.TimeOf("msgbox"), -1) << run.played.run.Joined();
  // With a container the window carries no notice.
  EXPECT_EQ(NoticePixels(*run.played.Snap("t1500")), 0);
}

TEST(BrowserShow, TheStatusLineFollowsTheBusyPolls) {
  // Two chains poll: the start's and the navigation's. Both find the
  // browser busy at about 330 ms; the first poll at about 660 finds it idle.
  BrowserRun run = PlayBrowser("status", BrowserShow(StartingAt("http://example.org/"), {}), Library::kBeside,
                               "500 snap t500.png\n1000 snap t1000.png\n1100 quit\n",
                               {{"ORV_TEST_CONTAINER_BUSY", "1,1,0"}});
  ASSERT_EQ(run.played.run.status, 0) << run.played.run.stderrText;
  const int32_t connecting = StatusPixels(*run.played.Snap("t500"));
  const int32_t idle = StatusPixels(*run.played.Snap("t1000"));
  EXPECT_GT(idle, 20);
  // "  Connecting....." has far more ink than "  Idle".
  EXPECT_GT(connecting, idle + 20);
  // The status line is grey, as menus are.
  EXPECT_EQ(run.played.Snap("t1000")->At(kWindowRight - 10, kWindowBottom - 4), 0xC0C0C0u);
}

TEST(BrowserShow, AnEmptyStartAddressNavigatesNowhere) {
  BrowserRun run = PlayBrowser("empty-address", BrowserShow(StartingAt(""), {}), Library::kBeside,
                               "500 snap t500.png\n600 quit\n");
  ASSERT_EQ(run.played.run.status, 0) << run.played.run.stderrText;
  EXPECT_EQ(run.Count("browser method Navigate"), 0u) << run.LogText();
  EXPECT_EQ(run.Count("browser get Busy"), 0u) << run.LogText();
  EXPECT_GT(StatusPixels(*run.played.Snap("t500")), 20);
}

TEST(BrowserShow, ABrowserWithoutNavigateSaysSoInAMessageBox) {
  BrowserRun run = PlayBrowser("no-navigate", BrowserShow(StartingAt("http://example.org/"), {}), Library::kBeside,
                               "800 key RETURN\n1000 quit\n", {{"ORV_TEST_CONTAINER_MISSING", "Navigate"}});
  ASSERT_EQ(run.played.run.status, 0) << run.played.run.stderrText;
  EXPECT_TRUE(run.played.run.Has("msgbox \"GetIDsOfNames fail\" \"Browser Error\" 0x0")) << run.played.run.Joined();
  EXPECT_EQ(run.Count("browser unknown Navigate"), 1u) << run.LogText();
}

}  // namespace

namespace {

TEST(BrowserShow, AskingFirstNavigatesOnlyOnYes) {
  // The question comes with the start's navigation; a second navigation
  // asks nothing more and keeps the answer.
  const struct {
    const char* key;
    size_t navigations;
  } cases[] = {{"Y", 2}, {"N", 0}};
  for (const auto& c : cases) {
    w::BrowserObjectRecord b = StartingAt("http://example.org/");
    b.askFirst = 1;
    BrowserRun run = PlayBrowser(std::string("ask-") + c.key, BrowserShow(b, {{600, 0, "http://example.org/two", 0}}),
                                 Library::kBeside, std::string("300 key ") + c.key + "\n1000 quit\n");
    ASSERT_EQ(run.played.run.status, 0) << c.key << run.played.run.stderrText;
    size_t asked = 0;
    for (const std::string& l : run.played.run.trace)
      if (l.find("msgbox ") != std::string::npos && l.find("connect to the internet") != std::string::npos) ++asked;
    EXPECT_EQ(asked, 1u) << c.key << run.played.run.Joined();
    size_t navigations = 0;
    for (const std::string& l : run.log)
      if (l.rfind("browser method Navigate", 0) == 0) ++navigations;
    EXPECT_EQ(navigations, c.navigations) << c.key << run.LogText();
  }
}

}  // namespace
