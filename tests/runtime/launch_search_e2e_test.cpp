// Launching and the search library in the real player, headless: a program
// started with its arguments, a missing one, an address handed to the
// desktop's opener (a script of the test), and the searcher of a search
// library put beside the player.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/player_copy.h"
#include "tests/support/run_program.h"
#include "tools/action_records.h"
#include "tools/document_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

constexpr uint32_t kFileVersion = 0x4000003;

// Two pages; page 1 runs `first` at its start, page 2 `second`.
struct Pages {
  // The event pointers lead into folders of this container, so they are good only as long as it
  // lives. An entry stays null for a page without an event.
  w::Container container{kFileVersion};
  w::Folder* events[2] = {};
};
Pages TwoPages(const std::vector<int32_t>& first, const std::vector<int32_t>& second,
               const std::vector<uint8_t>& dictionary = {}) {
  Pages p;
  w::PublicationRecord pub;
  pub.dictionary = dictionary;
  w::Folder& chapter = w::AddChapter(w::AddPublication(p.container, pub), 1);
  const std::vector<int32_t>* delays[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    w::PageRecord page;
    page.windowColour = i ? 0x00FF00 : 0x0000FF;
    // Index 0 ties the page's start trigger to its one event. It must be set before AddPage, which
    // writes the page from this record. An empty delay list gives a page with no trigger and no
    // event.
    if (!delays[i]->empty()) page.mapIndices = {0};
    w::PageFolders f = w::AddPage(chapter, i + 1, page);
    if (delays[i]->empty()) continue;
    w::AddAutoStartTrigger(*f.map);
    // The delays are fixed here, while the caller adds the actions later. They pair up in order,
    // so {300, 600} expects two actions, the first due at 300.
    p.events[i] = &w::AddEvent(*f.events, *delays[i]);
  }
  return p;
}

// Code 1000 launches a file and 1001 opens an address, which then travels in the file field with
// the folder left empty.
void AddLaunch(w::Folder& event, uint32_t code, const std::string& file, const std::string& folder,
               const std::string& parameters, uint8_t quit) {
  w::LaunchRecord l;
  l.common.target = w::Code8{0, 1, 0};
  l.common.code = code;
  l.file = file;
  l.folder = folder;
  l.parameters = parameters;
  l.quitAfterLaunch = quit;
  w::AddAction(event, w::kLaunchType, l, true);
}

void AddOpenSearcher(w::Folder& event) {
  w::ActionCommon c;
  c.target = w::Code8{0, 0, 1};
  c.code = 105;
  w::AddActionFolder(event, w::kPlainActionType, w::Encode(c, true));
}

// The file once a started program wrote it (it runs on its own).
std::string WaitForFile(const fs::path& file) {
  // The wait lasts at most 200 times 20 ms, about four seconds. After that the file is read
  // anyway, and the caller's comparison reports the failure.
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The file exists before the program has finished writing it, so a short pause follows its
  // appearance.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return orv::test::ReadFile(file);
}

// The trace line of a shown page ends in the page's own code: 0,4,2 for page 2, the same code that
// AddGotoPage takes as its target.
std::string PageLine(int page) { return " page 0,3,1 0,4," + std::to_string(page); }

TEST(LaunchShow, AProgramStartsWithItsArgumentsAndTheShowEnds) {
  fs::path dir = orv::test::ScratchDir("launch-program");
  const fs::path probe = ORV_LAUNCH_PROBE;
  const fs::path marker = dir / "marker.txt";
  Pages show = TwoPages({300}, {});
  // The folder needs its closing slash, since parent_path() drops it. The parameters hold the
  // marker's path and then two arguments, the second one quoted because of its space.
  AddLaunch(*show.events[0], 1000, probe.filename().string(), probe.parent_path().string() + "/",
            marker.string() + " one \"two words\"", 1);
  fs::path player = orv::test::PlayerBeside(dir, show.container);
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "5000 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_TRUE(r.Has("shell \"open\" \"" + probe.string() + "\"")) << r.Joined();
  EXPECT_EQ(WaitForFile(marker), "one\ntwo words\n");
  // Quit after launch: the show ends at the launch.
  EXPECT_EQ(r.TimeOf("exit 0"), 300) << r.Joined();
}

TEST(LaunchShow, AMissingProgramLeavesTheShowRunning) {
  fs::path dir = orv::test::ScratchDir("launch-missing");
  Pages show = TwoPages({300, 600}, {});
  // The quit flag is set here too, but a launch that fails must not end the show. The page change
  // at 600 and the scripted exit at 2000 prove that it went on.
  AddLaunch(*show.events[0], 1000, "no_such_program", dir.string() + "/", "", 1);
  w::AddGotoPage(*show.events[0], w::Code8{0, 4, 2}, true);
  fs::path player = orv::test::PlayerBeside(dir, show.container);
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "2000 quit\n");
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  // The trace shows the attempt even though there is no such program.
  EXPECT_TRUE(r.Has("shell \"open\" \"" + (dir / "no_such_program").string() + "\"")) << r.Joined();
  EXPECT_EQ(r.TimeOf(PageLine(2)), 600) << r.Joined();
  EXPECT_EQ(r.TimeOf("exit 0"), 2000) << r.Joined();
}

TEST(LaunchShow, AnAddressReachesTheOpenerAsOneArgument) {
  fs::path dir = orv::test::ScratchDir("launch-url");
  const fs::path opener = dir / "opener.sh";
  const fs::path marker = dir / "opened.txt";
  // The script writes the number of its arguments and then each one on a line, so an address split
  // at its space would show up as a count other than 1.
  orv::test::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  const std::string address = "file://" + (dir / "a page.htm").string() + "?q=\"x\"";
  Pages show = TwoPages({100, 200}, {});
  // This address starts with a dash, which an opener could take for an option. It must not reach
  // the opener, so the trace holds one shell line, from the second action at 200.
  AddLaunch(*show.events[0], 1001, "-refused", "", "", 0);
  AddLaunch(*show.events[0], 1001, address, "", "", 0);
  fs::path player = orv::test::PlayerBeside(dir, show.container);
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "2000 quit\n", {{"ORV_OPENER", opener.string()}});
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  size_t shells = 0;
  for (const std::string& l : r.trace) shells += l.find(" shell ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(shells, 1u) << r.Joined();
  EXPECT_EQ(r.TimeOf("shell \"open\" \"" + opener.string() + "\""), 200) << r.Joined();
  // The quotes arrive as %22, while the space stays as it is.
  const std::string sent = "file://" + (dir / "a page.htm").string() + "?q=%22x%22";
  EXPECT_EQ(WaitForFile(marker), "1\n" + sent + "\n");
}

TEST(LaunchShow, ADocumentInThePublicationsFolderGoesToTheOpener) {
  fs::path dir = orv::test::ScratchDir("launch-document");
  fs::create_directories(dir / "docs");
  orv::test::WriteFile(dir / "docs" / "read me.txt", "text");
  const fs::path opener = dir / "opener.sh";
  const fs::path marker = dir / "opened.txt";
  orv::test::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  Pages show = TwoPages({100}, {});
  // The record is built by hand because AddLaunch does not set a location word. The stored names
  // are in capitals and the files on disk in small letters, so the lookup has to find them without
  // regard to case and pass on the real path.
  w::LaunchRecord l;
  l.common.target = w::Code8{0, 1, 0};
  l.common.code = 1000;
  l.file = "READ ME.TXT";
  l.folder = "DOCS";
  l.locationWord = "PUBDIR";
  w::AddAction(*show.events[0], w::kLaunchType, l, true);
  fs::path player = orv::test::PlayerBeside(dir, show.container);
  auto r = orv::test::RunProgram(player, {"/s"}, dir, "2000 quit\n", {{"ORV_OPENER", opener.string()}});
  ASSERT_EQ(r.status, 0) << r.Joined() << r.stderrText;
  EXPECT_EQ(WaitForFile(marker), "1\n" + (dir / "docs" / "read me.txt").string() + "\n");
}

struct SearchRun {
  orv::test::RunResult result;
  std::string log;
};

// The show with a search library of the tests beside the player (none for
// an empty path).
SearchRun PlaySearch(const std::string& name, const Pages& show, const fs::path& library, const std::string& script,
                     std::map<std::string, std::string> env = {}) {
  fs::path dir = orv::test::ScratchDir("search-" + name);
  fs::path player = orv::test::PlayerBeside(dir, show.container);
  // Whichever test library is given, the copy gets the one name under which the player looks for
  // it.
  if (!library.empty()) fs::copy_file(library, dir / "ORVSearch.dll");
  env["ORV_SEARCH_PROBE_LOG"] = (dir / "search.log").string();
  env["ORV_SEARCH_PROBE_PAGE"] = "2";
  SearchRun run;
  run.result = orv::test::RunProgram(player, {"/s"}, dir, script, env);
  // When no library ran there is no log, and the text is then expected to be empty.
  run.log = orv::test::ReadFile(dir / "search.log");
  return run;
}

// The log's "dictionary 5" and "last byte 127" (0x7F) show that the library received all five
// bytes.
const std::vector<uint8_t> kDictionary = {'d', 'i', 'c', 't', 0x7F};

TEST(SearchShow, AHitGoesToItsPageAndTheSearcherOpensAgainAfterwards) {
  // Page 1 asks twice; the second ask finds the searcher open. Page 2 asks
  // again once the hit closed it; N closes that one without a hit.
  Pages show = TwoPages({300, 400}, {300}, kDictionary);
  AddOpenSearcher(*show.events[0]);
  AddOpenSearcher(*show.events[0]);
  AddOpenSearcher(*show.events[1]);
  // The asks at 300 and 400 give one launch line, since the searcher is still open at the second.
  // H at 1000 hits and shows page 2, whose own ask 300 ms later opens the searcher again. N at
  // 2000 closes it.
  SearchRun run = PlaySearch("hit", show, ORV_SEARCH_PROBE_FILTER, "1000 key H\n2000 key N\n3000 quit\n");
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  EXPECT_EQ(run.log, "dictionary 5\nlast byte 127\nlaunch with window\nhit 2\nlaunch with window\nclosed\n");
  // The consumed keys did not end the show.
  EXPECT_EQ(run.result.TimeOf(PageLine(2)), 1000) << run.result.Joined();
  EXPECT_EQ(run.result.TimeOf("exit 0"), 3000) << run.result.Joined();
}

TEST(SearchShow, ASearcherThatClosesAtOnceCanBeOpenedAgain) {
  Pages show = TwoPages({300, 400}, {}, kDictionary);
  AddOpenSearcher(*show.events[0]);
  AddOpenSearcher(*show.events[0]);
  SearchRun run = PlaySearch("at-once", show, ORV_SEARCH_PROBE_FILTER, "1000 quit\n", {{"ORV_SEARCH_PROBE_AT_ONCE", "1"}});
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  // The searcher is closed again before the second ask at 400, so both asks launch it. The
  // dictionary lines appear once, so it is handed over once and not with each launch.
  EXPECT_EQ(run.log, "dictionary 5\nlast byte 127\nlaunch with window\nlaunch with window\n");
}

TEST(SearchShow, WithoutAFilterEveryKeyReachesTheShow) {
  Pages show = TwoPages({300}, {}, kDictionary);
  AddOpenSearcher(*show.events[0]);
  SearchRun run = PlaySearch("no-filter", show, ORV_SEARCH_PROBE_NOFILTER, "1000 key H\n3000 quit\n");
  ASSERT_EQ(run.result.status, 0) << run.result.Joined() << run.result.stderrText;
  // The searcher did open, so the early exit below is due to the missing filter and not to a
  // missing searcher.
  EXPECT_EQ(run.log, "dictionary 5\nlast byte 127\nlaunch with window\n");
  // The key ends the saver.
  EXPECT_EQ(run.result.TimeOf("exit 0"), 1000) << run.result.Joined();
}

// In both cases the key at 1000 finds no searcher to take it and ends the show, well before the
// scripted quit at 3000.
TEST(SearchShow, WithoutALibraryOrADictionaryThereIsNoSearcher) {
  const struct {
    const char* name;
    bool library;
    bool dictionary;
  } cases[] = {{"no-library", false, true}, {"no-dictionary", true, false}};
  for (const auto& c : cases) {
    Pages show = TwoPages({300}, {}, c.dictionary ? kDictionary : std::vector<uint8_t>{});
    AddOpenSearcher(*show.events[0]);
    SearchRun run = PlaySearch(c.name, show, c.library ? fs::path(ORV_SEARCH_PROBE_FILTER) : fs::path(),
                               "1000 key H\n3000 quit\n");
    ASSERT_EQ(run.result.status, 0) << c.name << run.result.Joined() << run.result.stderrText;
    EXPECT_EQ(run.log, "") << c.name;
    EXPECT_EQ(run.result.TimeOf("exit 0"), 1000) << c.name << run.result.Joined();
    // The trace mentions a library only in the case with a dictionary, even though that case has
    // no library file. Without a dictionary the player does not try to load one.
    EXPECT_EQ(run.result.Has("library \""), c.dictionary) << c.name << run.result.Joined();
  }
}

}  // namespace
