// Action records read through the class registry from written files: every
// record kind, both file versions, tolerant and required ends; clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvfile/class_registry.h"
#include "orvfile/file_exception.h"
#include "platform/mm/mm.h"
#include "runtime/class_registrations.h"
#include "runtime/object_action.h"
#include "runtime_fixture.h"
#include "tools/action_records.h"

namespace {

namespace w = orv::writer;
using runtime_test::Opened;
using runtime_test::OpenTop;

constexpr uint32_t kOld = 0x4000000;  // no extra value in action records
constexpr uint32_t kNew = 0x4000001;

// The fields all hold different values, so a reader that swaps two of them or slips by a few bytes
// fails in ExpectCommon, which repeats these numbers and has to change with them.
w::ActionCommon Common() {
  w::ActionCommon c;
  // ActionDeliveryTest gives its Recorder this same target together with the view and page codes
  // below, and expects the plain record to reach it, so a change here has to be made there too.
  c.target = {1, 2, 77};
  c.code = 513;
  c.view = {0, 3, 1};
  c.page = {0, 4, 9};
  c.extraValue = 42;
  return c;
}

// Reads the one action record written in slot 0 (bytes cut to `keep`).
// Null when the record was dropped.
std::unique_ptr<ORVObjectAction> ReadBack(uint32_t version, int16_t type, const w::Record& record,
                                          size_t keep = SIZE_MAX) {
  // ReadBack registers the classes itself, so a test can run alone or in any order; repeated calls
  // in one process are therefore normal.
  orv::RegisterRuntimeClasses();
  w::Container c(version);
  w::AddActionFolder(c.Slot(0), type, record, keep);
  return orv::test::ReadFirstAction<ORVObjectAction>(c);
}

// An old-version record carries no extra value, so 0 is expected there although Common() sets 42;
// withExtra has to match the flag the record was encoded with.
void ExpectCommon(const ORVObjectAction& a, bool withExtra) {
  EXPECT_EQ(a.target, ORVObjectCode(1, 2, 77));
  EXPECT_EQ(a.actionCode, 513u);
  EXPECT_EQ(a.viewCode, ORVObjectCode(0, 3, 1));
  EXPECT_EQ(a.pageCode, ORVObjectCode(0, 4, 9));
  EXPECT_EQ(a.extraValue, withExtra ? 42 : 0);
}

class ActionVersionTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  bool Extra() const { return GetParam() > kOld; }
};

TEST_P(ActionVersionTest, PlainAndGotoPage) {
  auto plain = ReadBack(GetParam(), w::kPlainActionType, w::Encode(Common(), Extra()));
  ASSERT_TRUE(plain);
  ExpectCommon(*plain, Extra());
  // typeid asks for the exact class; a dynamic_cast would also succeed if the registry had made
  // some derived action for the plain type.
  EXPECT_EQ(typeid(*plain), typeid(ORVObjectAction));

  w::GotoPageRecord g{Common(), {0, 3, 5}, {0, 0, 8}};
  auto go = ReadBack(GetParam(), w::kGotoPageType, w::Encode(g, Extra()));
  auto* got = dynamic_cast<ORVPlayerGotoPageAction*>(go.get());
  ASSERT_TRUE(got);
  ExpectCommon(*got, Extra());
  // Fields after the version-dependent word land where they belong.
  EXPECT_EQ(got->targetViewCode, ORVObjectCode(0, 3, 5));
  EXPECT_EQ(got->targetPageCode, ORVObjectCode(0, 0, 8));
}

TEST_P(ActionVersionTest, PrinterBrowserFrameStreamBookmark) {
  w::PrinterRecord p{Common(), {0, 4, 3}, 0x11, "notes.txt", 1, 2};
  auto printer = ReadBack(GetParam(), w::kPrinterType, w::Encode(p, Extra()));
  auto* pr = dynamic_cast<ORVPrinterAction*>(printer.get());
  ASSERT_TRUE(pr);
  ExpectCommon(*pr, Extra());
  EXPECT_EQ(pr->printPageCode, ORVObjectCode(0, 4, 3));
  EXPECT_EQ(pr->printFlags, 0x11u);
  EXPECT_EQ(pr->textFileName, "notes.txt");
  EXPECT_EQ(pr->option1, 1);
  EXPECT_EQ(pr->option2, 2);

  w::BrowserRecord b{Common(), 1, "address", 3};
  auto browser = ReadBack(GetParam(), w::kBrowserType, w::Encode(b, Extra()));
  auto* br = dynamic_cast<ORVBrowserAction*>(browser.get());
  ASSERT_TRUE(br);
  EXPECT_EQ(br->subOperation, 1);
  EXPECT_EQ(br->text, "address");
  EXPECT_EQ(br->addressKind, 3);

  // A negative number checks that the sign survives the read; the score value -300 below does the
  // same and also needs more than one byte.
  w::FrameStreamRecord f{Common(), -5};
  auto frame = ReadBack(GetParam(), w::kFrameStreamType, w::Encode(f, Extra()));
  auto* fr = dynamic_cast<ORVFrameStreamObjectAction*>(frame.get());
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->number, -5);

  w::BookmarkRecord k{Common(), {0, 4, 12}};
  auto bookmark = ReadBack(GetParam(), w::kBookmarkType, w::Encode(k, Extra()));
  auto* bk = dynamic_cast<ORVBookmarkAction*>(bookmark.get());
  ASSERT_TRUE(bk);
  ExpectCommon(*bk, Extra());
  EXPECT_EQ(bk->bookmarkPageCode, ORVObjectCode(0, 4, 12));
}

TEST_P(ActionVersionTest, LaunchScoreStoreInfo) {
  // Six different strings in a row: since each one carries its own length, a reader that took them
  // in another order would still reach the end of the record, and only these values would tell.
  w::LaunchRecord l{Common(), "a.exe", "b", "dir", "-x", "c", "PUBDIR", 7, 1};
  auto launch = ReadBack(GetParam(), w::kLaunchType, w::Encode(l, Extra()));
  auto* la = dynamic_cast<ORVLaunchAction*>(launch.get());
  ASSERT_TRUE(la);
  ExpectCommon(*la, Extra());
  EXPECT_EQ(la->file, "a.exe");
  EXPECT_EQ(la->secondName, "b");
  EXPECT_EQ(la->folder, "dir");
  EXPECT_EQ(la->parameters, "-x");
  EXPECT_EQ(la->thirdName, "c");
  EXPECT_EQ(la->locationWord, "PUBDIR");
  EXPECT_EQ(la->reservedByte, 7);
  EXPECT_EQ(la->quitAfterLaunch, 1);

  w::ScoreRecord s{Common(), 1, -300};
  auto score = ReadBack(GetParam(), w::kScoreType, w::Encode(s, Extra()));
  auto* sc = dynamic_cast<ORVScoreObjectAction*>(score.get());
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->code, ORVObjectCode(3, 18, 0));  // fixed own code
  EXPECT_EQ(sc->correct, 1);
  EXPECT_EQ(sc->value, -300);

  w::StoreInfoRecord i{Common(), 2, "src", "out.txt", 1, "var", 1, 1, 1};
  auto info = ReadBack(GetParam(), w::kStoreInfoType, w::Encode(i, Extra()));
  auto* in = dynamic_cast<ORVStoreInfoObjectAction*>(info.get());
  ASSERT_TRUE(in);
  ExpectCommon(*in, Extra());
  EXPECT_EQ(in->sourceKind, 2);
  EXPECT_EQ(in->sourceText, "src");
  EXPECT_EQ(in->fileName, "out.txt");
  EXPECT_EQ(in->askForFile, 1);
  EXPECT_EQ(in->variableName, "var");
  EXPECT_EQ(in->replace, 1);
  EXPECT_EQ(in->sourceInTemp, 1);
  EXPECT_EQ(in->fileInTemp, 1);
}

// Each TEST_P above runs once with kOld and once with kNew; a further file version is covered by
// adding it here, provided Extra() still holds for it.
INSTANTIATE_TEST_SUITE_P(Versions, ActionVersionTest, ::testing::Values(kOld, kNew));

// Bytes of the common part.
constexpr size_t kCommonOld = 8 + 4 + 8 + 8;
// kCommonOld is 28 bytes: target code 8, action code 4, view code 8, page code 8. The new version
// adds the 4-byte extra value, which makes 32, and the cuts below count from these totals.
constexpr size_t kCommonNew = kCommonOld + 4;

TEST(ActionRecordTest, TolerantEndsGiveDefaults) {
  // A new-version plain record that ends right after the page code.
  auto plain = ReadBack(kNew, w::kPlainActionType, w::Encode(Common(), true), kCommonOld);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->extraValue, 0);

  // Printer ending after its text-file name: both option bytes 0.
  w::PrinterRecord p{Common(), {0, 4, 3}, 5, "t", 9, 9};
  // 32 common bytes, page code 8, flags 4, string length 4 and the single character of the name
  // make 49, so both option bytes fall off. The sum holds only while the name is one character
  // long.
  size_t printerCut = kCommonNew + 8 + 4 + 4 + 1;
  auto printer = ReadBack(kNew, w::kPrinterType, w::Encode(p, true), printerCut);
  auto* pr = dynamic_cast<ORVPrinterAction*>(printer.get());
  ASSERT_TRUE(pr);
  EXPECT_EQ(pr->textFileName, "t");
  EXPECT_EQ(pr->option1, 0);
  EXPECT_EQ(pr->option2, 0);
  // One byte more, 50, brings back the first option alone: the two optional bytes are defaulted
  // one by one, not as a pair. The assignment also frees the earlier action, so pr has to be
  // fetched again before use.
  printer = ReadBack(kNew, w::kPrinterType, w::Encode(p, true), printerCut + 1);
  pr = dynamic_cast<ORVPrinterAction*>(printer.get());
  ASSERT_TRUE(pr);
  EXPECT_EQ(pr->option1, 9);
  EXPECT_EQ(pr->option2, 0);

  // Store-information ending after the replace byte.
  w::StoreInfoRecord i{Common(), 0, "s", "f", 0, "v", 1, 1, 1};
  // 32 common bytes, source kind 1, source text 5, file name 5, ask byte 1, variable name 5 and
  // replace 1 give 50; a one-character string takes 5 bytes, 4 of them for its length. The last
  // two flags are written as 1, so reading 0 shows that they were defaulted.
  size_t infoCut = kCommonNew + 1 + 5 + 5 + 1 + 5 + 1;
  auto info = ReadBack(kNew, w::kStoreInfoType, w::Encode(i, true), infoCut);
  auto* in = dynamic_cast<ORVStoreInfoObjectAction*>(info.get());
  ASSERT_TRUE(in);
  EXPECT_EQ(in->replace, 1);
  EXPECT_EQ(in->sourceInTemp, 0);
  EXPECT_EQ(in->fileInTemp, 0);

  // Browser ending after its text; frame stream with only the common part.
  w::BrowserRecord b{Common(), 4, "x", 2};
  auto browser = ReadBack(kNew, w::kBrowserType, w::Encode(b, true), kCommonNew + 1 + 5);
  auto* br = dynamic_cast<ORVBrowserAction*>(browser.get());
  ASSERT_TRUE(br);
  EXPECT_EQ(br->subOperation, 4);
  EXPECT_EQ(br->addressKind, 0);
  w::FrameStreamRecord f{Common(), 3};
  auto frame = ReadBack(kOld, w::kFrameStreamType, w::Encode(f, false), kCommonOld);
  auto* fr = dynamic_cast<ORVFrameStreamObjectAction*>(frame.get());
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->number, 0);
}

TEST(ActionRecordTest, RequiredEndsDropTheRecord) {
  w::LaunchRecord l{Common(), "a", "b", "c", "d", "e", "f", 1, 1};
  w::Record launch = w::Encode(l, true);
  EXPECT_FALSE(ReadBack(kNew, w::kLaunchType, launch, launch.size() - 1));  // no quit byte
  w::ScoreRecord s{Common(), 1, 5};
  w::Record score = w::Encode(s, true);
  EXPECT_FALSE(ReadBack(kNew, w::kScoreType, score, score.size() - 2));  // value cut
  w::GotoPageRecord g{Common(), {0, 3, 1}, {0, 4, 1}};
  EXPECT_FALSE(ReadBack(kNew, w::kGotoPageType, w::Encode(g, true), kCommonNew + 8));
  // 23 bytes stop 3 bytes into the page code. The plain record tolerates a missing extra value,
  // but not a broken common part.
  EXPECT_FALSE(ReadBack(kOld, w::kPlainActionType, w::Encode(Common(), false), 8 + 4 + 8 + 3));  // inside the page code
}

TEST(ActionRecordTest, StringLengthPastTheRecordIsAnEndNotAnAllocation) {
  w::Record browser = w::Encode(Common(), true);
  // After the 32 common bytes, the sub-operation and the length field, the text starts at 37. The
  // claimed length must be compared with the bytes left, here 2: adding it to a 32-bit offset
  // would wrap, since 37 + 0xFFFFFFF0 gives 21, which looks in range.
  browser.U8(0).U32(0xFFFFFFF0u).Raw("ab", 2);
  EXPECT_FALSE(ReadBack(kNew, w::kBrowserType, browser));
}

TEST(ActionCloneTest, ClonesKeepTheirClassAndEveryField) {
  ORVKeyboardObjectAction key;
  key.actionCode = 9;
  key.key = 0x41;
  key.keyFlags = 0x1E0001;
  std::unique_ptr<ORVObjectAction> k(key.Clone());
  auto* kc = dynamic_cast<ORVKeyboardObjectAction*>(k.get());
  ASSERT_TRUE(kc);  // a clone of a key action stays one
  EXPECT_EQ(kc->key, 0x41);
  EXPECT_EQ(kc->keyFlags, 0x1E0001);

  ORVSynchronizationObjectAction sync;
  sync.source = ORVObjectCode(2, 0, 4);
  std::unique_ptr<ORVObjectAction> s(sync.Clone());
  ASSERT_TRUE(dynamic_cast<ORVSynchronizationObjectAction*>(s.get()));
  EXPECT_EQ(dynamic_cast<ORVSynchronizationObjectAction*>(s.get())->source, ORVObjectCode(2, 0, 4));

  ORVVariableChangedAction var;
  var.variableName = "score";
  std::unique_ptr<ORVObjectAction> v(var.Clone());
  var.variableName = "changed";  // a deep copy
  EXPECT_EQ(dynamic_cast<ORVVariableChangedAction*>(v.get())->variableName, "score");

  ORVLaunchAction launch(orv::classid::kLaunchAction, 3);
  launch.file = "f";
  launch.quitAfterLaunch = 1;
  launch.target = ORVObjectCode(0, 0, 13);
  std::unique_ptr<ORVObjectAction> l(launch.Clone());
  auto* lc = dynamic_cast<ORVLaunchAction*>(l.get());
  ASSERT_TRUE(lc);
  EXPECT_EQ(lc->file, "f");
  EXPECT_EQ(lc->quitAfterLaunch, 1);
  EXPECT_EQ(lc->target, ORVObjectCode(0, 0, 13));
  EXPECT_EQ(lc->code, ORVObjectCode(3, 21, 3));
}

TEST(ActionCloneTest, BindToPageInstanceChangesOnlyTheAddress) {
  runtime_test::TestInstance instance({0, 3, 2}, {0, 4, 6});
  ORVPlayerGotoPageAction go;
  go.target = ORVObjectCode(1, 2, 3);
  go.targetViewCode = ORVObjectCode(0, 0, 5);
  go.targetPageCode = ORVObjectCode(0, 4, 1);
  // Binding overwrites viewCode and pageCode, the address the action is delivered to, with those
  // of the instance. targetViewCode and targetPageCode say where the jump leads; if they were
  // overwritten too, the go-to would lead back to its own page.
  EXPECT_TRUE(go.BindToPageInstance(&instance));
  EXPECT_EQ(go.viewCode, ORVObjectCode(0, 3, 2));
  EXPECT_EQ(go.pageCode, ORVObjectCode(0, 4, 6));
  EXPECT_EQ(go.target, ORVObjectCode(1, 2, 3));
  EXPECT_EQ(go.targetViewCode, ORVObjectCode(0, 0, 5));
  EXPECT_EQ(go.targetPageCode, ORVObjectCode(0, 4, 1));
}

}  // namespace

namespace {

TEST(ActionDeliveryTest, RecordsReadFromAFileReachTheirReceivers) {
  runtime_test::TestApp app;
  app.StartQueue();
  runtime_test::Recorder object({1, 2, 77}, {0, 3, 1}, {0, 4, 9});
  object.Register();
  // A plain action for the object and a go-to action for the player.
  auto plain = ReadBack(kNew, w::kPlainActionType, w::Encode(Common(), true));
  w::GotoPageRecord g{Common(), {0, 3, 1}, {0, 4, 2}};
  // The go-to keeps the view and page from Common() but is addressed to (0, 0, 1), which the
  // application handles itself, so it adds nothing to the Recorder's list, which holds 2 at the
  // end.
  g.common.target = {0, 0, 1};
  g.common.code = 101;
  auto go = ReadBack(kNew, w::kGotoPageType, w::Encode(g, true));
  ASSERT_TRUE(plain && go);
  EXPECT_TRUE(app.ExecuteAction(plain.get()));
  ASSERT_EQ(object.received.size(), 1u);
  EXPECT_EQ(object.received[0].extraValue, 42);
  app.ExecuteAction(go.get());
  ASSERT_EQ(app.pagesAsked.size(), 1u);
  EXPECT_EQ(app.pagesAsked[0], ORVObjectCode(0, 4, 2));
  // Posted clones run from the tick; the read action stays with its list.
  app.PostAction(100, plain->Clone(), nullptr);
  // Ticking 200 ms ahead of the clock makes the action posted with a delay of 100 due at once,
  // without a sleep. Two received then means one direct call and one posted clone.
  app.Tick(timeGetTime() + 200);
  EXPECT_EQ(object.received.size(), 2u);
}

}  // namespace
