// Object codes, folder scopes and the class registry, and the protocol by
// which containers create their stored children.
#include "orvfile/class_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/auto_ptr.h"
#include "orvfile/coded_object.h"
#include "orvfile/object_code.h"
#include "tests/orvfile/fixture.h"

using namespace orv_test;
using namespace orv::writer;

namespace {

// Checks object codes as values and as stored bytes, then uses them as keys for factories and as
// ids for folders. The later tests join the two: a find walk yields a code, the registry creates
// an object from its class id, and the object opens its own folder through a scope. The scope
// restores the file's depth on exit, so a child that fails leaves the walk over its siblings
// intact.
TEST(ObjectCode, EqualityAndClassId) {
  struct Case {
    ORVObjectCode a, b;
    bool equal;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, true},   {{1, 2, 3}, {1, 2, 4}, false}, {{1, 2, 3}, {2, 2, 3}, false},
      {{1, 2, 3}, {1, 3, 3}, false},  {{}, {}, true},                {{}, {-1, -1, 0}, false},
      {{0, 0, 0}, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Equals(c.b), c.equal);
    EXPECT_EQ(c.b.Equals(c.a), c.equal);
  }
  // The first part fills the low 16 bits and the second the high 16: 2 + (1 << 16) = 65538. The
  // number takes no part.
  EXPECT_EQ(ORVObjectCode(2, 1, 0).GetClassId(), 65538u);
  EXPECT_EQ(ORVObjectCode(-1, -1, 0).GetClassId(), 0xFFFFFFFFu);
  EXPECT_TRUE(ORVObjectCode().IsNotSet());
  // None (all zeros) and not set (the default) are two different states; the table above keeps
  // them unequal.
  EXPECT_TRUE(ORVObjectCode(0, 0, 0).IsNone());
}

TEST(ObjectCode, StoredBytes) {
  uint8_t b[8];
  // Four different bytes in the number make its little-endian order visible; the two 16-bit parts
  // come first.
  ORVObjectCode(2, 1, 0x01020304).Store(b);
  EXPECT_EQ(Bytes(b, b + 8), (Bytes{0x02, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01}));
  // Parts load as signed values: FE FF is 0xFFFE, which is -2, and four FF bytes give the number
  // -1.
  const uint8_t in[8] = {0xFE, 0xFF, 0x05, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  ORVObjectCode c;
  c.Load(in);
  EXPECT_EQ(c, ORVObjectCode(-2, static_cast<int16_t>(0x8005), -1));
  ORVCodedObject o(65538, 7);
  EXPECT_EQ(o.code, ORVObjectCode(2, 1, 7));
  EXPECT_EQ(ORVFileDataObject().code, ORVObjectCode(0, 0, 0));
}

ORVCodedObject* MakeA(uint32_t id, int32_t n) { return new ORVFileObject(id, n); }
// Adds 1000, so a created object's number tells which factory ran.
ORVCodedObject* MakeB(uint32_t id, int32_t n) { return new ORVFileDataObject(id, n + 1000); }

TEST(ClassRegistry, RegisterFindCreate) {
  ORVClassRegistry r;
  r.Register(9, 9, MakeA);
  r.Register(9, 8, MakeA);
  r.Register(9, 9, MakeB);  // replaces
  // Entries are keyed by class id, so the third call overwrites the first and leaves two.
  EXPECT_EQ(r.GetCount(), 2);
  ORVClassRegistry::Entry e{};
  ASSERT_TRUE(r.Find(ORVObjectCode(9, 9, 0).GetClassId(), e));
  EXPECT_EQ(e.factory, MakeB);
  struct Case {
    uint32_t classId;
    bool created;
  };
  // The third case swaps the halves of the registered (9, 8), so it is found only if the order of
  // the parts is lost.
  const Case cases[] = {{9 | 9 << 16, true}, {9 | 8 << 16, true}, {8 | 9 << 16, false}, {0, false}, {0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    KZAutoPtr<ORVCodedObject> o(r.Create(c.classId, 5));
    EXPECT_EQ(o.Get() != nullptr, c.created) << c.classId;
    if (o.Get()) {
      EXPECT_EQ(o->code.GetClassId(), c.classId);
    }
  }
  KZAutoPtr<ORVCodedObject> b(r.Create(9 | 9 << 16, 5));
  EXPECT_EQ(b->code.number, 1005);
  EXPECT_NE(dynamic_cast<ORVFileDataObject*>(b.Get()), nullptr);
}

TEST(ClassRegistry, SingleInstanceAndRegistrar) {
  ORVClassRegistry* r = ORVClassRegistry::Instance();
  EXPECT_EQ(r, ORVClassRegistry::Instance());
  static ORVClassRegistrar registrar(0x7A01, 0x7A02, MakeA);
  KZAutoPtr<ORVCodedObject> o(r->Create(ORVObjectCode(0x7A01, 0x7A02, 0).GetClassId(), 3));
  ASSERT_NE(o.Get(), nullptr);
  EXPECT_EQ(o->code, ORVObjectCode(0x7A01, 0x7A02, 3));
}

// A stored object: record u32 value, then an optional validity byte.
class TestObject : public ORVFileObject {
 public:
  TestObject(uint32_t id, int32_t n) : ORVFileObject(id, n) {}
  // Opens the object's own folder by its code. The scope closes it again on return or on a throw,
  // so the caller's depth is unchanged either way.
  void Read(ORVFile& file) override {
    ORVFolderScope scope(&file);
    scope.Open(code, 8, 0, 1, 1);
    uint8_t b[4];
    file.ReadExact(b, 4);
    value = b[0];
    // A record that ends after the value is legal: the exact read throws, and valid keeps its
    // default of 1.
    try {
      uint8_t v;
      file.ReadExact(&v, 1);
      valid = v;
    } catch (ORVFileNonFatalException&) {
    }
  }
  int32_t IsValid() override { return valid; }
  int32_t value = 0;
  int32_t valid = 1;
};

// Not a file object: the container's conversion fails.
class NotAnObject : public ORVFileDataObject {
 public:
  NotAnObject(uint32_t id, int32_t n) : ORVFileDataObject(id, n) {}
};

ORVCodedObject* MakeTest(uint32_t id, int32_t n) { return new TestObject(id, n); }
ORVCodedObject* MakeNot(uint32_t id, int32_t n) { return new NotAnObject(id, n); }

// The protocol every container reader follows.
std::vector<int32_t> ReadChildren(ORVFile& file, ORVClassRegistry& registry) {
  std::vector<int32_t> values;
  ORVObjectCode code;
  for (int32_t more = file.FindFirstObjectCode(code, 8); more; more = file.FindNextObjectCode(code, 8)) {
    ORVObjectCode found = code;
    // Clears the code before the next find, because a find by 4-byte id leaves the number as it
    // was preset.
    code = ORVObjectCode();
    if (found.IsNotSet()) continue;
    KZAutoPtr<ORVCodedObject> obj(registry.Create(found.GetClassId(), found.number));
    // Codes that are not set, unregistered or of the wrong kind are passed over without being
    // counted as skipped.
    if (!obj.Get()) continue;
    auto* fo = dynamic_cast<TestObject*>(obj.Get());
    if (!fo) continue;
    // Only non-fatal exceptions cost a single child; others leave this function and end the walk.
    // The auto pointer frees the object in both cases.
    try {
      fo->Read(file);
    } catch (ORVFileNonFatalException&) {
      file.AddSkipped();
      continue;
    }
    if (!fo->IsValid()) {
      file.AddSkipped();
      continue;
    }
    values.push_back(fo->value);
  }
  return values;
}

TEST(ClassRegistry, ContainerCreatesAndSkipsChildren) {
  ORVClassRegistry r;
  r.Register(7, 1, MakeTest);
  r.Register(7, 2, MakeNot);
  Container c;
  Folder& top = c.Slot(0);
  top.Object(7, 1, 1).Data(Record().U32(11));                 // valid
  top.Object(6, 6, 2).Data(Record().U32(12));                 // unregistered
  top.Object(-1, -1, -1).Data(Record().U32(13));              // not set
  top.Object(7, 1, 3).Data(Record().U16(14));                 // record too short
  top.Object(7, 1, 4).Data(Record().U32(15).U8(0));           // not valid
  top.Object(7, 2, 5).Data(Record().U32(16));                 // wrong kind
  top.Object(7, 1, 6);                                        // no record at all
  top.Object(7, 1, 7).Data(Record().U32(17).U8(1));           // valid
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  EXPECT_EQ(ReadChildren(o.file, r), (std::vector<int32_t>{11, 17}));
  // Counted are numbers 3 (2 bytes where 4 are read), 4 (validity byte 0) and 6 (no record). The
  // other three rejected children never reach Read.
  EXPECT_EQ(o.file.GetSkipped(), 3);
  EXPECT_EQ(o.file.skipped, 3);
  EXPECT_EQ(o.file.Depth(), 1);
}

TEST(FolderScope, BalancedOnEveryExit) {
  Container c;
  Folder& top = c.Slot(0);
  top.Data(Bytes{1});
  Folder& a = top.Object(1, 0, 1);
  a.Data(Bytes{2});
  a.Object(1, 0, 2).Data(Bytes{3});
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  {
    ORVFolderScope s(&o.file);
    EXPECT_THROW(s.Open(ORVObjectCode(5, 5, 5), 8, 0, 1, 1), ORVFileFolderNotFoundException);
    EXPECT_FALSE(s.IsOpen());
  }
  EXPECT_EQ(o.file.Depth(), 1);  // the failed scope closed nothing
  // A fresh file is needed, since the failed open above used up the folder's scan.
  Opened p(c.Serialise());
  OpenTop(p.file, 0);
  try {
    ORVFolderScope s(&p.file);
    s.Open(ORVObjectCode(1, 0, 1), 8, 0, 1, 1);
    EXPECT_EQ(p.file.Depth(), 2);
    // A child reader that leaves its folder open.
    OpenId(p.file, CodeId(1, 0, 2));
    EXPECT_EQ(p.file.Depth(), 3);
    throw ORVFileIncompleteReadException();
  } catch (ORVFileIncompleteReadException&) {
  }
  // The depth was 3 at the throw, so the scope undid its own folder and the one left open inside
  // it.
  EXPECT_EQ(p.file.Depth(), 1);
  uint8_t b;
  p.file.ReadExact(&b, 1);
  EXPECT_EQ(b, 1);
}

TEST(FolderScope, ClassCodeIds) {
  Container c;
  c.Slot(0).Class(2, 1).Data(Bytes{0x42});
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  ORVObjectCode found;
  ASSERT_TRUE(o.file.FindFirstObjectCode(found, 4));
  EXPECT_EQ(found, ORVObjectCode(2, 1, -1));  // the number stays as preset
  ORVFolderScope s(&o.file);
  // With a 4-byte id only the class parts are compared, so the number 99 does not prevent the
  // match.
  s.Open(ORVObjectCode(2, 1, 99), 4, 0, 0, 1);
  uint8_t b;
  o.file.ReadExact(&b, 1);
  EXPECT_EQ(b, 0x42);
  s.Close();
  EXPECT_EQ(o.file.Depth(), 1);
  // A second close must do nothing; otherwise it would close the top folder and leave depth 0.
  s.Close();
  EXPECT_EQ(o.file.Depth(), 1);
}

}  // namespace
