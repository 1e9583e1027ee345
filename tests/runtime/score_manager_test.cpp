// The score manager as the player owns it: scores in their four variables,
// the actions it takes, and stored information between variables and
// information files in the temporary folder or the publication's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/object_action.h"
#include "runtime/publication.h"
#include "runtime/score_manager.h"
#include "runtime/variable.h"
#include "runtime_fixture.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using runtime_test::Recorder;
using runtime_test::TestApp;
using runtime_test::TestView;

namespace {

using orv::test::ReadFile;
using orv::test::WriteFile;

// A folder of its own for the test, with TMP, TEMP and TMPDIR naming its
// "temp" sub-folder; the environment is restored afterwards.
class ScopedTempFolder {
 public:
  ScopedTempFolder() {
    static int counter = 0;
    root = fs::path(testing::TempDir()) / ("score_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root / "temp");
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
      setenv(name, temp().c_str(), 1);
    }
  }
  ~ScopedTempFolder() {
    for (const char* name : kNames) {
      if (saved[name])
        setenv(name, saved[name]->c_str(), 1);
      else
        unsetenv(name);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path temp() const { return root / "temp"; }
  // Every entry under the root, for checking that nothing else was made.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
      names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;

 private:
  static constexpr const char* kNames[] = {"TMP", "TEMP", "TMPDIR"};
  std::map<std::string, std::optional<std::string>> saved;
};

class ScoreManagerTest : public ::testing::Test {
 protected:
  ORVScoreManager& Scores() { return *app.GetScoreManager(); }
  ORVVariable* Find(const char* name) { return FindVariable(app.GetVariables(), name); }
  std::string Text(const char* name) {
    ORVVariable* v = Find(name);
    return v ? v->GetText() : "<none>";
  }
  void Set(const char* name, const char* value) { FindOrCreateVariable(app.GetVariables(), name)->SetText(value); }
  std::vector<std::string> ScoreTexts() {
    return {Text("SCORE_VALUE"), Text("SCORE_CORRECT"), Text("SCORE_TOTAL"), Text("SCORE_PERCENT")};
  }

  TestApp app;
};

TEST_F(ScoreManagerTest, TheApplicationServesItAsTheReceiverOfItsCodeWithItsVariables) {
  ORVScoreManager* scores = app.GetScoreManager();
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(app.FindObject({0, 0, 4}, {0, 0, 0}, {0, 0, 0}), scores);
  EXPECT_EQ(app.GetVariables(), scores->GetVariables());
  EXPECT_TRUE(scores->code.Equals(ORVObjectCode(0, 0, 4)));
  // Variables start empty; a condition reads them through the application.
  EXPECT_EQ(app.GetVariables()->GetCount(), 0);
}

TEST_F(ScoreManagerTest, ScoresFollowTheirActions) {
  struct Add {
    uint8_t correct;
    int32_t value;
  };
  struct Case {
    const char* name;
    bool resetFirst;
    std::vector<Add> adds;
    std::vector<std::string> expected;  // value, correct, total, percent
  } cases[] = {
      {"one right one wrong", true, {{1, 10}, {0, 5}}, {"15", "1", "2", "50"}},
      {"a third right", true, {{1, 0}, {0, 0}, {0, 0}}, {"0", "1", "3", "33"}},
      {"before any reset", false, {{1, 7}}, {"7", "1", "1", "100"}},
      {"negative value", false, {{0, -20}}, {"-20", "0", "1", "0"}},
      {"correct byte counts whole", false, {{255, 1}}, {"1", "255", "1", "25500"}},
      {"reset alone", true, {}, {"0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    TestApp fresh;
    ORVScoreManager* scores = fresh.GetScoreManager();
    if (c.resetFirst) scores->ResetScores();
    for (const Add& a : c.adds) scores->AddScore(a.correct, a.value);
    std::vector<std::string> got;
    for (const char* n : {"SCORE_VALUE", "SCORE_CORRECT", "SCORE_TOTAL", "SCORE_PERCENT"}) {
      ORVVariable* v = FindVariable(fresh.GetVariables(), n);
      got.push_back(v ? v->GetText() : "<none>");
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(ScoreManagerTest, EveryAssignmentAnnouncesItselfInOrder) {
  auto* view = new TestView(1);
  app.AppendView(view);
  view->Show({0, 4, 1}, {{1, 2, 3}});
  Recorder object({1, 2, 3}, {0, 3, 1}, {0, 4, 1});
  object.Register();
  std::vector<std::string> names;
  object.onAction = [&](ORVObjectAction* a) {
    if (auto* changed = dynamic_cast<ORVVariableChangedAction*>(a)) names.push_back(changed->variableName.CStrOrEmpty());
  };
  const std::vector<std::string> order{"SCORE_VALUE", "SCORE_CORRECT", "SCORE_TOTAL", "SCORE_PERCENT"};
  Scores().ResetScores();
  EXPECT_EQ(names, order);
  names.clear();
  Scores().AddScore(1, 3);
  EXPECT_EQ(names, order);
  object.Unregister();
}

TEST_F(ScoreManagerTest, PresetScoresNeitherTrapNorWrap) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> preset;
    uint8_t correct;
    int32_t value;
    std::vector<std::string> expected;  // value, correct, total, percent
  } cases[] = {
      {"total -1 gives a total of 0", {{"SCORE_TOTAL", "-1"}}, 1, 0, {"0", "1", "0", "0"}},
      {"correct at its top", {{"SCORE_CORRECT", "2147483647"}}, 1, 0, {"0", "2147483647", "1", "2147483647"}},
      {"value at its bottom", {{"SCORE_VALUE", "-2147483648"}}, 0, -1, {"-2147483648", "0", "1", "0"}},
      {"value at its top", {{"SCORE_VALUE", "2147483647"}}, 0, 5, {"2147483647", "0", "1", "0"}},
      {"total at its top", {{"SCORE_TOTAL", "2147483647"}}, 0, 0, {"0", "0", "2147483647", "0"}},
      {"lowest correct over -1", {{"SCORE_CORRECT", "-2147483648"}, {"SCORE_TOTAL", "-2"}}, 0, 0,
       {"0", "-2147483648", "-1", "2147483647"}},
      {"text that is no number", {{"SCORE_VALUE", "many"}}, 0, 4, {"4", "0", "1", "0"}},
  };
  for (const Case& c : cases) {
    TestApp fresh;
    for (const auto& [n, v] : c.preset) FindOrCreateVariable(fresh.GetVariables(), n.c_str())->SetText(v.c_str());
    fresh.GetScoreManager()->AddScore(c.correct, c.value);
    std::vector<std::string> got;
    for (const char* n : {"SCORE_VALUE", "SCORE_CORRECT", "SCORE_TOTAL", "SCORE_PERCENT"})
      got.push_back(FindVariable(fresh.GetVariables(), n)->GetText());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(ScorePercentTest, Table) {
  struct Case {
    int32_t correct, total, expected;
  } cases[] = {
      {1, 2, 50},   {1, 3, 33},          {2, 3, 66},  {0, 0, 0},           {5, 0, 0},
      {-1, 3, -33}, {1, -3, -33},        {7, 1, 700}, {INT_MAX, 1, INT_MAX}, {INT_MIN, -1, INT_MAX},
      {INT_MIN, 1, INT_MIN}, {INT_MAX, INT_MAX, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orv::info::ScorePercent(c.correct, c.total), c.expected) << c.correct << " / " << c.total;
}

TEST_F(ScoreManagerTest, TakesOnlyItsOwnActions) {
  enum Kind { kPlain, kScore, kStore };
  struct Case {
    Kind kind;
    uint32_t code;
    BOOL handled;
    const char* total;  // SCORE_TOTAL afterwards (from "5")
  } cases[] = {
      {kPlain, 801, TRUE, "0"},   {kScore, 801, TRUE, "0"},   {kStore, 801, TRUE, "0"},
      {kScore, 800, TRUE, "6"},   {kPlain, 800, FALSE, "5"},  {kStore, 800, FALSE, "5"},
      {kStore, 802, TRUE, "5"},   {kScore, 802, FALSE, "5"},  {kPlain, 802, FALSE, "5"},
      {kPlain, 803, FALSE, "5"},  {kPlain, 100, FALSE, "5"},
  };
  for (const Case& c : cases) {
    Set("SCORE_TOTAL", "5");
    Set("V", "");
    std::unique_ptr<ORVObjectAction> action;
    if (c.kind == kPlain) action = std::make_unique<ORVObjectAction>();
    if (c.kind == kScore) action = std::make_unique<ORVScoreObjectAction>();
    if (c.kind == kStore) {
      auto store = std::make_unique<ORVStoreInfoObjectAction>();
      store->sourceText = "stored";
      store->variableName = "V";
      store->replace = 1;
      action = std::move(store);
    }
    action->target = ORVObjectCode(0, 0, 4);
    action->actionCode = c.code;
    action->viewCode = action->pageCode = ORVObjectCode(0, 0, 0);
    EXPECT_EQ(app.ExecuteAction(action.get()), c.handled) << c.kind << " " << c.code;
    EXPECT_EQ(Text("SCORE_TOTAL"), c.total) << c.kind << " " << c.code;
    EXPECT_EQ(Text("V"), c.kind == kStore && c.code == 802 ? "stored" : "") << c.kind << " " << c.code;
  }
}

// ---- stored information

struct StoreCase {
  const char* name;
  int32_t sourceKind;
  const char* source;
  const char* variable;  // "" for none
  uint8_t replace;
  const char* file;  // "" for none
  std::map<std::string, std::string> presetVariables;
  std::map<std::string, std::string> presetFiles;  // in the temporary folder
  const char* expectedVariable;                    // nullptr: the variable does not exist
  std::map<std::string, std::string> expectedFiles;
};

class StoreInformationTest : public ScoreManagerTest {
 protected:
  ORVStoreInfoObjectAction Action(int32_t kind, const char* source, const char* variable, uint8_t replace,
                                  const char* file) {
    ORVStoreInfoObjectAction a;
    a.target = ORVObjectCode(0, 0, 4);
    a.actionCode = orv::action::kStoreInformation;
    a.sourceKind = kind;
    a.sourceText = source;
    a.variableName = variable;
    a.replace = replace;
    a.fileName = file;
    a.sourceInTemp = 1;
    a.fileInTemp = 1;
    return a;
  }
  ScopedTempFolder folder;
};

TEST_F(StoreInformationTest, SourcesAndTargets) {
  const StoreCase cases[] = {
      {"literal replaces", 0, "hello", "V", 1, "", {{"V", "old"}}, {}, "hello", {}},
      {"literal appends", 0, "B", "V", 0, "", {{"V", "A"}}, {}, "AB", {}},
      {"variable appends", 1, "S", "V", 0, "", {{"S", "xyz"}, {"V", "A"}}, {}, "Axyz", {}},
      {"variable names without case", 1, "s", "v", 1, "", {{"S", "xyz"}}, {}, "xyz", {}},
      {"missing variable gives empty", 1, "NONE", "V", 1, "", {{"V", "x"}}, {}, "", {}},
      {"file lines arrive as line feeds", 2, "src.txt", "V", 1, "", {}, {{"src.txt", "a\r\nb\r\n"}}, "a\nb\n", {}},
      {"file name without case", 2, "SRC.TXT", "V", 1, "", {}, {{"src.txt", "abc"}}, "abc", {}},
      {"lone carriage return kept", 2, "src.txt", "V", 1, "", {}, {{"src.txt", "a\rb"}}, "a\rb", {}},
      {"Ctrl-Z ends the text", 2, "src.txt", "V", 1, "", {}, {{"src.txt", "ab\x1A" "cd"}}, "ab", {}},
      {"missing file gives empty", 2, "none.txt", "V", 1, "", {{"V", "x"}}, {}, "", {}},
      {"unknown kind gives empty", 7, "text", "V", 1, "", {{"V", "x"}}, {}, "", {}},
      {"file replaced", 0, "line1\nline2", "", 1, "info.txt", {}, {{"info.txt", "old"}}, nullptr,
       {{"info.txt", "line1\r\nline2"}}},
      {"file created", 0, "new", "", 0, "info.txt", {}, {}, nullptr, {{"info.txt", "new"}}},
      {"file appended without separator", 0, "y", "", 0, "info.txt", {}, {{"info.txt", "x\r\n"}}, nullptr,
       {{"info.txt", "x\r\ny"}}},
      {"existing file in another case", 0, "z", "", 0, "info.txt", {}, {{"INFO.TXT", "a"}}, nullptr,
       {{"INFO.TXT", "az"}}},
      {"variable and file both", 1, "SCORE", "COPY", 1, "out.txt", {{"SCORE", "33"}}, {}, "33", {{"out.txt", "33"}}},
      {"empty text empties the file", 0, "", "", 1, "info.txt", {}, {{"info.txt", "old"}}, nullptr,
       {{"info.txt", ""}}},
  };
  for (const StoreCase& c : cases) {
    TestApp fresh;
    for (const auto& entry : fs::directory_iterator(folder.temp())) fs::remove_all(entry.path());
    for (const auto& [n, v] : c.presetVariables) FindOrCreateVariable(fresh.GetVariables(), n.c_str())->SetText(v.c_str());
    for (const auto& [n, bytes] : c.presetFiles) WriteFile(folder.temp() / n, bytes);
    fresh.GetScoreManager()->StoreInformation(Action(c.sourceKind, c.source, c.variable, c.replace, c.file));
    if (*c.variable) {
      ORVVariable* v = FindVariable(fresh.GetVariables(), c.variable);
      ASSERT_NE(v, nullptr) << c.name;
      EXPECT_EQ(std::string(v->GetText()), c.expectedVariable) << c.name;
    }
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.temp()))
      files[entry.path().filename().string()] = ReadFile(entry.path());
    std::map<std::string, std::string> expected = c.presetFiles;
    for (const auto& [n, bytes] : c.expectedFiles) expected[n] = bytes;
    EXPECT_EQ(files, expected) << c.name;
  }
}

TEST_F(StoreInformationTest, TwoLinesAppendedInTwoActions) {
  Scores().StoreInformation(Action(0, "line1\n", "", 0, "info.txt"));
  Scores().StoreInformation(Action(0, "line2", "", 0, "info.txt"));
  EXPECT_EQ(ReadFile(folder.temp() / "info.txt"), "line1\r\nline2");
  // Read back, the file gives the text as it was stored.
  Scores().StoreInformation(Action(2, "info.txt", "BACK", 1, ""));
  EXPECT_EQ(Text("BACK"), "line1\nline2");
}

TEST_F(StoreInformationTest, NamesThatReachOutsideTheFolderAreRefused) {
  WriteFile(folder.root / "secret.txt", "secret");
  const std::vector<std::string> before = folder.Listing();
  const std::string absolute = (folder.root / "abs.txt").string();
  const std::string names[] = {"../x.txt",   "..\\x.txt", absolute,  "a\\..\\..\\b.txt", "C:\\x.txt", "C:x.txt",
                               "sub/x.txt",  "..",        ".",       "\\x.txt",          std::string(256, 'n')};
  for (const std::string& name : names) {
    Scores().StoreInformation(Action(0, "text", "V", 1, name.c_str()));
    // The variable is set before the file is refused.
    EXPECT_EQ(Text("V"), "text") << name;
    Set("V", "");
    EXPECT_EQ(folder.Listing(), before) << name;
  }
  for (const char* name : {"../secret.txt", "..\\secret.txt"}) {
    Scores().StoreInformation(Action(2, name, "V", 1, ""));
    EXPECT_EQ(Text("V"), "") << name;
  }
  // The longest plain name is taken.
  std::string longest(orv::info::kMaxNameLength, 'n');
  Scores().StoreInformation(Action(0, "ok", "", 1, longest.c_str()));
  EXPECT_EQ(ReadFile(folder.temp() / longest), "ok");
}

TEST_F(StoreInformationTest, FilesAreTheOwnersOnlyAndNeverWrittenThroughLinks) {
  Scores().StoreInformation(Action(0, "mine", "", 1, "new.txt"));
  struct stat st {};
  ASSERT_EQ(stat((folder.temp() / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  WriteFile(folder.root / "victim.txt", "keep");
  fs::create_symlink(folder.root / "victim.txt", folder.temp() / "link.txt");
  for (uint8_t replace : {1, 0}) {
    Scores().StoreInformation(Action(0, "overwritten", "V", replace, "link.txt"));
    EXPECT_EQ(ReadFile(folder.root / "victim.txt"), "keep") << int(replace);
    EXPECT_TRUE(fs::is_symlink(folder.temp() / "link.txt"));
  }
}

TEST_F(StoreInformationTest, SourceFilesMustBeRegularAndOfBoundedSize) {
  ASSERT_EQ(mkfifo((folder.temp() / "fifo.txt").c_str(), 0600), 0);
  fs::create_directory(folder.temp() / "dir.txt");
  WriteFile(folder.temp() / "large.txt", std::string(orv::info::kMaxFileBytes + 1, 'a'));
  WriteFile(folder.temp() / "limit.txt", std::string(orv::info::kMaxFileBytes, 'b'));
  for (const char* name : {"fifo.txt", "dir.txt", "large.txt"}) {
    Set("V", "x");
    Scores().StoreInformation(Action(2, name, "V", 1, ""));  // a FIFO must not block
    EXPECT_EQ(Text("V"), "") << name;
  }
  Scores().StoreInformation(Action(2, "limit.txt", "V", 1, ""));
  EXPECT_EQ(std::string(Find("V")->GetText()).size(), size_t(orv::info::kMaxFileBytes));
  // A FIFO or folder is no target either.
  Scores().StoreInformation(Action(0, "t", "", 0, "fifo.txt"));
  Scores().StoreInformation(Action(0, "t", "", 1, "dir.txt"));
  EXPECT_TRUE(fs::is_directory(folder.temp() / "dir.txt"));
}

TEST_F(StoreInformationTest, WithoutTheTemporaryByteTheFolderIsThePublicationsOwn) {
  fs::create_directories(folder.root / "show");
  auto* publication = new ORVPlayerPublication;
  publication->SetFileName((folder.root / "show" / "SHOW.orv").c_str());
  app.AdoptPublication(publication, publication);
  WriteFile(folder.root / "show" / "answers.txt", "from the publication");
  WriteFile(folder.temp() / "answers.txt", "from temp");

  const fs::path current = fs::current_path();
  ORVStoreInfoObjectAction a = Action(2, "answers.txt", "V", 1, "copy.txt");
  a.sourceInTemp = 0;  // read beside the publication, write to temp
  Scores().StoreInformation(a);
  // The folders are joined to the names; the current folder stays.
  EXPECT_EQ(fs::current_path(), current);
  EXPECT_EQ(Text("V"), "from the publication");
  EXPECT_EQ(ReadFile(folder.temp() / "copy.txt"), "from the publication");

  a.sourceInTemp = 1;
  a.fileInTemp = 0;  // the other way round
  Scores().StoreInformation(a);
  EXPECT_EQ(ReadFile(folder.root / "show" / "copy.txt"), "from temp");
}

}  // namespace
