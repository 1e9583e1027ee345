// Animation controllers without a moved object: where a path stands at a
// time, the edge points fly paths start from or end at, and the
// controller's record as written by the publication writer, whole and
// damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/animation_controller.h"
#include "tests/runtime/document_fixture.h"
#include "tools/animation_records.h"

using namespace orv::writer;

namespace {

using Path = ORVAnimationController::ORVAnimationPath;

Path MakePath(const std::vector<Path::Entry>& entries) {
  Path p;
  for (const Path::Entry& e : entries) p.Append(e);
  return p;
}

struct LookupCase {
  const char* name;
  std::vector<Path::Entry> entries;
  uint32_t t;
  int32_t x, y;
  bool goesOn;
};

TEST(AnimationPathTest, LookupInterpolatesAlongTheSegments) {
  const std::vector<Path::Entry> straight{{0, 0, 0, 0}, {100, 0, 1000, 0}};
  const LookupCase cases[] = {
      {"start", straight, 0, 0, 0, true},
      {"half way", straight, 500, 50, 0, true},
      {"just before the end", straight, 999, 99, 0, true},
      {"exactly at the end", straight, 1000, 100, 0, false},
      {"past the end", straight, 5000, 100, 0, false},
      {"backwards", {{100, 40, 0, 0}, {0, 0, 1000, 0}}, 250, 75, 30, true},
      {"second segment", {{0, 0, 0, 0}, {100, 0, 100, 0}, {100, 200, 200, 0}}, 150, 100, 50, true},
      // A duration-0 point that is not the last is jumped to at once.
      {"zero-length middle", {{0, 0, 0, 0}, {60, 70, 0, 0}, {100, 70, 400, 0}}, 0, 60, 70, true},
      // As the last point it ends the path at once.
      {"zero-length end", {{0, 0, 0, 0}, {60, 70, 0, 0}}, 0, 60, 70, false},
      {"one point", {{5, 6, 0, 0}}, 0, 5, 6, false},
      // Deltas past 32767 times a long time overflow 32 bits.
      {"wide", {{0, -2000000000, 0, 0}, {0, 2000000000, 65535, 0}}, 65534, 0, 1999938963, true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Path::Position at = MakePath(c.entries).Lookup(c.t);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    EXPECT_EQ(at.goesOn, c.goesOn);
  }
  EXPECT_FALSE(Path().Lookup(0).goesOn);
}

struct EdgeCase {
  double angle;
  int32_t x, y;
};

// Bounds 200x100 widened by half of a 20x10 object: (-10, -5, 210, 105),
// the object's centre at (100, 50).
TEST(AnimationPathTest, EdgePointsLieOnTheWidenedBounds) {
  const ORVRect edge(-10, -5, 210, 105);
  const ORVPoint centre(100, 50);
  const EdgeCase cases[] = {
      {0, 100, -5},     // straight up, half the object's height above the top
      {45, 154, -5},    // 55 * tan(45) falls just short of 55
      {90, 210, 50},    // tan in the billions: the right edge, same height
      {89.99, 210, 49}, // nearly right: the right edge, a hair higher
      {180, 100, 105},  // straight down
      {270, -10, 50},   // left
      {315, 44, -5},    // and here just past 55 the other way
      {135, 155, 105},
      {225, 45, 105},
      // Below 90 takes the top test, misses it far to the left, and then,
      // being below 180, meets the right edge.
      {-90, 210, 50},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.angle);
    const ORVPoint p = ORVAnimationController::EdgePoint(edge, centre, c.angle);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

// ---- the record

constexpr uint32_t kControllerClass = orv::classid::kAnimationController;

ORVCodedObject* MakeController(uint32_t c, int32_t n) { return new ORVPlayerAnimationController(c, n); }

class Root : public ORVRecursiveObjectContainer {
 public:
  ~Root() override { DeleteChildren(); }
};

class AnimationRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    document_test::RegisterClasses();
    ORVClassRegistry::Instance()->Register(0, 9, MakeController);
  }
  // Reads slot 0's children: a sibling (7,1,1), the controller, a sibling (7,1,3).
  void ReadWith(const AnimationRecord& r) {
    Container c(document_test::kVersion);
    Folder& top = c.Slot(0);
    AddObjectWithEvents(top, document_test::kTestCategory, document_test::kTestType, 1, {});
    AddAnimationController(top, 2, r);
    AddObjectWithEvents(top, document_test::kTestCategory, document_test::kTestType, 3, {});
    document_test::Opened o(c);
    o.OpenTop();
    root = std::make_unique<Root>();
    root->ReadChildren(o.file);
    skipped = o.file.GetSkipped();
  }
  ORVPlayerAnimationController* Controller() {
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
      if (auto* a = dynamic_cast<ORVPlayerAnimationController*>(root->ChildAt(i))) return a;
    return nullptr;
  }

  std::unique_ptr<Root> root;
  int32_t skipped = 0;
};

AnimationRecord FullRecord() {
  AnimationRecord r;
  r.path = {{1, 2, 0, 7}, {-30, 40, 500, 255}};
  r.type = 4;
  r.speed = -3;
  r.flyInAngle = 90;
  r.flyOutAngle = 270;
  r.reversalLimit = 5;
  r.flyInDuration = 700;
  r.flyOutDuration = 900;
  r.mapIndices = {0};
  return r;
}

TEST_F(AnimationRecordTest, FieldsAreReadInFileOrder) {
  ReadWith(FullRecord());
  ORVPlayerAnimationController* a = Controller();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->code.number, 2);
  auto* p = a->GetAnimationProperties();
  ASSERT_EQ(p->path.GetCount(), 2);
  EXPECT_EQ(p->path.At(0).x, 1);
  EXPECT_EQ(p->path.At(0).y, 2);
  EXPECT_EQ(p->path.At(0).value, 7);
  EXPECT_EQ(p->path.At(1).x, -30);
  EXPECT_EQ(p->path.At(1).y, 40);
  EXPECT_EQ(p->path.At(1).duration, 500);
  EXPECT_EQ(p->path.At(1).value, 255);
  EXPECT_EQ(p->type, 4);
  EXPECT_EQ(p->speed, -3);
  EXPECT_EQ(p->flyInAngle, 90);
  EXPECT_EQ(p->flyOutAngle, 270);
  EXPECT_EQ(p->reversalLimit, 5);
  EXPECT_EQ(p->flyInDuration, 700);
  EXPECT_EQ(p->flyOutDuration, 900);
  EXPECT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(skipped, 0);
  // Its events are never fired: it takes no action, not even the cues.
  ORVSynchronizationObjectAction cue;
  cue.target = a->code;
  cue.actionCode = orv::action::kSyncStarted;
  ORVActionContext context(cue);
  EXPECT_FALSE(a->ReceiveAction(&cue, context));

  // A clone carries the whole record.
  std::unique_ptr<ORVObject> copy(a->Clone());
  auto* q = static_cast<ORVPlayerAnimationController*>(copy.get())->GetAnimationProperties();
  EXPECT_EQ(q->path.GetCount(), 2);
  EXPECT_EQ(q->path.At(1).x, -30);
  EXPECT_EQ(q->type, 4);
  EXPECT_EQ(q->speed, -3);
  EXPECT_EQ(q->reversalLimit, 5);
  EXPECT_EQ(q->flyOutDuration, 900);
}

TEST_F(AnimationRecordTest, ACutAnywhereDropsOnlyTheController) {
  const size_t whole = Encode(FullRecord()).size();
  for (size_t keep = 0; keep < whole; ++keep) {
    SCOPED_TRACE(keep);
    AnimationRecord r = FullRecord();
    r.keep = keep;
    ReadWith(r);
    EXPECT_EQ(Controller(), nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(skipped, 1);
  }
}

TEST_F(AnimationRecordTest, APathCountThatLiesEndsAtTheRecordsEnd) {
  AnimationRecord r = FullRecord();
  r.pathCount = 0xFFFFFFFF;
  ReadWith(r);
  EXPECT_EQ(Controller(), nullptr);
  EXPECT_EQ(root->GetChildCount(), 2);
  EXPECT_EQ(skipped, 1);

  // A count below the points' number reads the rest as the later fields.
  r = FullRecord();
  r.path.clear();
  r.pathCount = 0;
  ReadWith(r);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->GetAnimationProperties()->path.GetCount(), 0);
  EXPECT_EQ(Controller()->GetAnimationProperties()->type, 4);
}

}  // namespace
