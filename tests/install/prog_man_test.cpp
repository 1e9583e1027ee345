/*
 * Tests the Program Manager commands from their text form to the files they leave behind. The
 * parser and the text helpers are checked directly, without folders. The client tests then send
 * commands through a connected client to the server, which keeps groups and items as menu files
 * and desktop entries under the fixture's XDG folders, and the queries must agree with those
 * files. Whether the server answers is a switch outside the fixture, so teardown has to restore
 * it.
 */
#include "install/prog_man_client.h"

#include "install_fixture.h"
#include "platform/shell/progman_server.h"

namespace orv::install::test {
namespace {

using orv::platform::ParseProgManCommands;
using orv::platform::ProgManCommand;

TEST(ProgManParse, QuotedArgumentsKeepBracketsParenthesesAndCommas) {
  std::vector<ProgManCommand> c;
  // Brackets, parentheses and commas lose their meaning inside quotes, so the group name stays one
  // argument. The empty "" at the end still counts as an argument, giving AddItem three.
  ASSERT_TRUE(ParseProgManCommands("[ShowGroup(\"My (x), [y]\",1)][AddItem(\"/a b/p.exe\",\"T\",\"\")]", &c));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].name, "ShowGroup");
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"My (x), [y]", "1"}));
  EXPECT_EQ(c[1].args, (std::vector<std::string>{"/a b/p.exe", "T", ""}));
  ASSERT_TRUE(ParseProgManCommands("[Reload]", &c));
  // The same vector is passed again: c[0] held two arguments before, so finding none shows that a
  // parse replaces earlier results and does not append to them.
  EXPECT_TRUE(c[0].args.empty());
  ASSERT_TRUE(ParseProgManCommands("[ CreateGroup ( plain , 2 ) ]", &c));
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"plain", "2"}));
}

TEST(ProgManParse, SyntaxErrorsAreRefused) {
  std::vector<ProgManCommand> c;
  // In order: no command, no brackets, an open quote, a missing parenthesis, no name, a doubled
  // quote, a missing bracket and text after the end. The doubled quote matters most, since it is
  // no escape here: a quote cannot be part of an argument.
  for (const char* bad : {"", "CreateGroup(\"x\")", "[CreateGroup(\"x)]", "[CreateGroup(\"x\"]", "[(x)]",
                          "[CreateGroup(\"a\"\"b\")]", "[CreateGroup(\"x\")", "[A(x)]junk"})
    EXPECT_FALSE(ParseProgManCommands(bad, &c)) << bad;
}

TEST(ProgManParse, DesktopEntryQuoting) {
  // Two layers of escaping add up. The quoted argument needs a backslash before $ and the quote,
  // and the entry file's own string rules need that backslash doubled. A percent sign is doubled
  // because a single one starts a field code.
  EXPECT_EQ(orv::platform::DesktopExecQuote("/a b/x$y%z\"q"), "\"/a b/x\\\\$y%%z\\\\\"q\"");
  // Slugs become part of file names, so names that differ only in an unusable character must not
  // share one, and no slash may remain that would lead into another folder.
  EXPECT_NE(orv::platform::ProgManSlug("A/B"), orv::platform::ProgManSlug("A:B"));
  EXPECT_EQ(orv::platform::ProgManSlug("../etc").find('/'), std::string::npos);
}

TEST(ProgManParse, WindowsTextBecomesUtf8) {
  EXPECT_EQ(orv::platform::TextAsUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(orv::platform::TextAsUtf8("d\xC3\xA9j\xC3\xA0"), "d\xC3\xA9j\xC3\xA0");  // already UTF-8
  // A lone lead byte is not valid UTF-8, so the text is read as Windows text, where C3 is a letter
  // of its own and becomes C3 83.
  EXPECT_EQ(orv::platform::TextAsUtf8("cut \xC3"), "cut \xC3\x83");
}

// Each test's client starts connected and is let go before the folders go.
class ProgManClientTest : public InstallTest {
 protected:
  // The base comes first, because the environment variables must name the fresh folders before the
  // client connects.
  void SetUp() override {
    InstallTest::SetUp();
    ASSERT_TRUE(client.Init());
  }
  void TearDown() override {
    client.Uninit();
    // The switch outlives the test object; left off by one test, it would make the commands of
    // later ones fail.
    orv::platform::SetProgManServed(true);
    InstallTest::TearDown();
  }
  std::string Apps() { return root + "/home/.local/share/applications"; }
  std::vector<std::string> AppFiles() {
    std::vector<std::string> names;
    // A missing folder counts as no entries. The names come in no fixed order, so a test with
    // several items has to search the contents.
    if (fs::exists(Apps()))
      for (auto& e : fs::directory_iterator(Apps())) names.push_back(e.path().filename().string());
    return names;
  }

  ORVProgManClient client;
};

TEST_F(ProgManClientTest, CommandsBecomeMenuEntriesAndQueriesFollowThem) {
  // No CreateGroup call goes before this: adding an item must bring its group into being.
  EXPECT_TRUE(client.AddItem("Show Group", "/opt/pub/PUB.EXE", "My Show", "/opt/pub/pub.ico"));
  EXPECT_TRUE(client.AddItem("Show Group", "/opt/pub/uninstall.exe", "Uninstall My Show", "/opt/pub/uninstall.exe"));
  EXPECT_FALSE(client.IsGroupEmpty("Show Group"));

  ASSERT_EQ(AppFiles().size(), 2u);
  std::string menu = ReadFile(root + "/home/.config/menus/applications-merged/orvanta-" +
                              orv::platform::ProgManSlug("Show Group") + ".menu");
  EXPECT_NE(menu.find("<Name>Show Group</Name>"), std::string::npos);
  EXPECT_NE(menu.find("<Category>X-Orvanta-"), std::string::npos);
  bool sawPlayer = false;
  for (const std::string& n : AppFiles()) {
    std::string entry = ReadFile(Apps() + "/" + n);
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    if (entry.find("Name=My Show\n") != std::string::npos) {
      sawPlayer = true;
      EXPECT_NE(entry.find("Exec=\"/opt/pub/PUB.EXE\"\n"), std::string::npos) << entry;
      EXPECT_NE(entry.find("Icon=/opt/pub/pub.ico\n"), std::string::npos);
      EXPECT_NE(entry.find("Path=/opt/pub\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(sawPlayer);

  EXPECT_TRUE(client.ShowGroup("Show Group"));
  // DeleteItem gets a title but no group; ShowGroup goes before it to name the group.
  EXPECT_TRUE(client.DeleteItem("My Show"));
  EXPECT_FALSE(client.IsGroupEmpty("Show Group"));
  EXPECT_TRUE(client.DeleteItem("Uninstall My Show"));
  EXPECT_TRUE(client.IsGroupEmpty("Show Group"));
  EXPECT_FALSE(client.DeleteItem("Uninstall My Show"));
  EXPECT_TRUE(client.DeleteGroup("Show Group"));
  EXPECT_TRUE(client.IsGroupEmpty("Show Group"));  // a missing group
  EXPECT_FALSE(client.ShowGroup("Show Group"));
  EXPECT_TRUE(AppFiles().empty());
  // The emptied folder itself stays, since is_empty would throw on a missing path.
  EXPECT_TRUE(fs::is_empty(root + "/home/.config/menus/applications-merged"));
  // Teardown calls Uninit again, so a second call must do no harm.
  client.Uninit();
}

TEST_F(ProgManClientTest, WindowsNamesAreWrittenAsUtf8AndFoundAgain) {
  ASSERT_TRUE(client.AddItem("Caf\xE9", "/p/x", "Men\xFC", ""));
  ASSERT_EQ(AppFiles().size(), 1u);
  EXPECT_NE(ReadFile(Apps() + "/" + AppFiles()[0]).find("Name=Men\xC3\xBC\n"), std::string::npos);
  // Lookups use the original Windows bytes, so they must pass through the same conversion as the
  // stored names.
  EXPECT_TRUE(client.ShowGroup("Caf\xE9"));
  EXPECT_TRUE(client.DeleteItem("Men\xFC"));
  EXPECT_TRUE(client.DeleteGroup("Caf\xE9"));
}

TEST_F(ProgManClientTest, AGroupWithOtherItemsStays) {
  EXPECT_TRUE(client.AddItem("Shared", "/a/one", "One", ""));
  EXPECT_TRUE(client.AddItem("Shared", "/b/two", "Two", ""));
  EXPECT_TRUE(client.ShowGroup("Shared"));
  EXPECT_TRUE(client.DeleteItem("One"));
  EXPECT_FALSE(client.IsGroupEmpty("Shared"));
}

TEST_F(ProgManClientTest, ValuesWithQuotesAreNeverSent) {
  // Placed between quotes as it is, this name would close the first command and add a second one
  // that deletes another group.
  EXPECT_FALSE(client.CreateGroup("x\")][DeleteGroup(\"Accessories"));
  EXPECT_FALSE(client.AddItem("G", "/p", "T\"", ""));
  EXPECT_FALSE(client.DeleteItem("a\nb"));
  EXPECT_TRUE(AppFiles().empty());
  // The server alone also refuses what the language cannot hold.
  EXPECT_FALSE(client.Execute("[CreateGroup(\"a\"b\")]"));
  // The syntax is valid here; it is the command name that the server does not know.
  EXPECT_FALSE(client.Execute("[Unknown(\"a\")]"));
}

TEST_F(ProgManClientTest, WithoutAServerEveryCommandFailsAndNoGroupCountsAsEmpty) {
  EXPECT_TRUE(client.AddItem("Kept", "/p", "Item", ""));
  orv::platform::SetProgManServed(false);
  EXPECT_FALSE(client.CreateGroup("G"));
  EXPECT_FALSE(client.ShowGroup("Kept"));
  EXPECT_FALSE(client.DeleteGroup("Kept"));
  EXPECT_FALSE(client.IsGroupEmpty("Kept"));  // a failed request is not an empty group
  // With a server a missing group counts as empty. Without one the answer is unknown and must be
  // false, so that a caller does not take it as leave to delete the group.
  EXPECT_FALSE(client.IsGroupEmpty("Missing"));
  orv::platform::SetProgManServed(true);
  // The same client works again without a new Init, and the item shows that the failed DeleteGroup
  // changed nothing.
  EXPECT_FALSE(client.IsGroupEmpty("Kept"));
}

}  // namespace
}  // namespace orv::install::test
