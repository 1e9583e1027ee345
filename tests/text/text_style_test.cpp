// Text styles: resolution along the chain, tags, equality, intersection,
// copying, interning and the style record.
#include <gtest/gtest.h>

#include "library/byte_reader.h"
#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"
#include "tests/support/temp_file.h"
#include "tests/text/text_fixture.h"
#include "tools/text_style_records.h"

namespace {

using text_test::TestText;
using text_test::TextStyle;
using TagSet = KZRichText::TagSet;
using TabList = KZRichText::TabList;

// Ids are added one by one with no duplicate check, so an id listed twice is held twice.
TagSet Tags(std::initializer_list<int32_t> ids) {
  TagSet t;
  for (int32_t id : ids) t.Add(id);
  return t;
}

// Add puts the newest id first, so the stored order depends on how a set was built. Sorting a copy
// lets the tests compare contents alone.
std::vector<int32_t> Sorted(const TagSet& t) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < t.GetCount(); ++i) v.push_back(t.GetAt(i));
  std::sort(v.begin(), v.end());
  return v;
}

// A style built with true carries a value for each attribute and can end a chain; one built
// without it defines nothing.
TEST(TextStyle, DefaultsOfCompleteAndEmptyStyles) {
  TextStyle base(true);
  EXPECT_TRUE(base.IsComplete());
  // 0x3FFFF is the low 18 bits of the mask, up to and including the tab bit 0x20000.
  EXPECT_EQ(base.GetDefined(), 0x3FFFFu);
  // The two bits of 0x300 go with the flags read below: a transparent background and no shadow.
  // Both still come with a colour.
  EXPECT_EQ(base.GetValues(), 0x300u);
  EXPECT_STREQ(base.GetName().CStr(), "<default>");
  KZString face;
  int32_t size = 0, spacing = 0;
  COLORREF background = 0, shadow = 0;
  bool transparent = false, none = false;
  EXPECT_TRUE(base.GetFace(&face));
  EXPECT_STREQ(face.CStr(), "Times New Roman");
  EXPECT_TRUE(base.GetSize(&size));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(base.GetBackground(&background, &transparent));
  EXPECT_EQ(background, 0xFFFFFFu);
  EXPECT_TRUE(transparent);
  EXPECT_TRUE(base.GetShadow(&shadow, &none));
  EXPECT_EQ(shadow, 0x969696u);
  EXPECT_TRUE(none);
  EXPECT_TRUE(base.GetSpacing(&spacing));
  EXPECT_EQ(spacing, 1024);
  TextStyle empty;
  EXPECT_EQ(empty.GetDefined(), 0u);
  EXPECT_FALSE(empty.IsComplete());
  // With nothing defined and no parent to ask, a getter answers false.
  EXPECT_FALSE(empty.GetSize(&size));
}

TEST(TextStyle, BoldOverTheBaseResolvesTheRestFromTheBase) {
  TextStyle base(true);
  // Gives the base a colour of its own, so the value read through bold below can be traced to this
  // object.
  base.SetColour(0x123456);
  TextStyle bold;
  // The parent is held as a pointer, so later lookups go to the live base and it has to outlive
  // the styles that hang from it.
  bold.SetParent(&base);
  bold.SetBold(true);
  bool on = false;
  EXPECT_TRUE(bold.GetBold(&on));
  EXPECT_TRUE(on);
  KZString face;
  int32_t size = 0;
  COLORREF colour = 0;
  EXPECT_TRUE(bold.GetFace(&face));
  EXPECT_STREQ(face.CStr(), "Times New Roman");
  EXPECT_TRUE(bold.GetSize(&size));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(bold.GetColour(&colour));
  EXPECT_EQ(colour, 0x123456u);
  // Completeness is judged over the whole chain: bold sets a single attribute and the base
  // supplies the others.
  EXPECT_TRUE(bold.IsComplete());
  // The name, too, is answered by the root of the chain.
  EXPECT_STREQ(bold.GetName().CStr(), "<default>");
  // The base itself stays plain.
  EXPECT_TRUE(base.GetBold(&on));
  EXPECT_FALSE(on);
}

// Other attributes stop at the nearest style that defines them, while tags are gathered upwards.
// From top the walk collects 3, then 2 from middle, then 1 from root. An empty set in middle ends
// it with {3}; an exclusive middle adds its 2 and ends it before root, giving {2, 3}.
TEST(TextStyle, TagsJoinAlongTheChainUntilAnEmptySetOrAnExclusiveStyle) {
  struct Case {
    const char* name;
    bool middleEmpty;
    bool middleExclusive;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"union of three", false, false, {1, 2, 3}},
      {"empty set stops", true, false, {3}},
      {"exclusive keeps its own", false, true, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle root, middle, top;
    root.SetTags(Tags({1}));
    middle.SetParent(&root);
    // Setting an empty set still counts as defining the tags. That is what stops the walk; a style
    // that never set them would be passed over.
    middle.SetTags(c.middleEmpty ? TagSet() : Tags({2}));
    middle.SetExclusiveTags(c.middleExclusive);
    top.SetParent(&middle);
    top.SetTags(Tags({3}));
    TagSet got;
    EXPECT_TRUE(top.GetTags(&got));
    EXPECT_EQ(Sorted(got), c.expected);
  }
  // The style's own empty set answers none; exclusive answers its own.
  TextStyle root, own;
  root.SetTags(Tags({7}));
  own.SetParent(&root);
  own.SetTags(TagSet());
  // Starts with a stray id to show that GetTags replaces what the caller's set held instead of
  // adding to it.
  TagSet got = Tags({99});
  EXPECT_TRUE(own.GetTags(&got));
  EXPECT_EQ(got.GetCount(), 0);
  own.SetTags(Tags({8}));
  // Root's 7 would join the 8 if this flag were left off.
  own.SetExclusiveTags(true);
  own.GetTags(&got);
  EXPECT_EQ(Sorted(got), std::vector<int32_t>{8});
}

// Lookups follow at most a limited number of parents, so a loop ends as "not defined" instead of
// hanging.
TEST(TextStyle, ChainsWithACycleOrPastTheLimitEnd) {
  TextStyle a, b;
  a.SetParent(&b);
  b.SetParent(&a);
  int32_t size = 0;
  // Neither style defines a size, so only the limit can end the walk from a to b and back.
  EXPECT_FALSE(a.GetSize(&size));
  EXPECT_FALSE(a.IsComplete());
  TagSet tags;
  EXPECT_FALSE(a.GetTags(&tags));
  (void)a.GetName();
  // A chain longer than the limit: the far end is not reached.
  std::vector<TextStyle> chain(KZRichText::kMaxStyleChain + 10);
  // The vector has its full size before any address is taken; growing it afterwards would leave
  // the parent pointers dangling. The last style keeps no parent.
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i].SetParent(&chain[i + 1]);
  chain.back().SetSize(40);
  // The front is kMaxStyleChain + 9 steps from the style that sets the size, out of reach. Element
  // 20 is kMaxStyleChain - 11 steps away, within the limit.
  EXPECT_FALSE(chain.front().GetSize(&size));
  EXPECT_TRUE(chain[20].GetSize(&size));
  EXPECT_EQ(size, 40);
}

// Two styles differ only where both define an attribute and the values that count disagree. A
// colour behind a transparent or no-shadow flag does not count.
TEST(TextStyle, EqualityTable) {
  TextStyle base(true);
  struct Case {
    const char* name;
    std::function<void(TextStyle&, TextStyle&)> set;
    bool equal;
  };
  const Case cases[] = {
      {"transparent backgrounds of any colour",
       [](TextStyle& a, TextStyle& b) {
         a.SetBackground(0x111111, true);
         b.SetBackground(0x222222, true);
       },
       true},
      {"opaque backgrounds of different colours",
       [](TextStyle& a, TextStyle& b) {
         a.SetBackground(0x111111, false);
         b.SetBackground(0x222222, false);
       },
       false},
      {"no shadow of any colour",
       [](TextStyle& a, TextStyle& b) {
         a.SetShadow(1, true);
         b.SetShadow(2, true);
       },
       true},
      {"only one side defines the size", [](TextStyle& a, TextStyle&) { a.SetSize(30); }, true},
      {"different sizes",
       [](TextStyle& a, TextStyle& b) {
         a.SetSize(30);
         b.SetSize(31);
       },
       false},
      {"faces differ in letter case",
       [](TextStyle& a, TextStyle& b) {
         a.SetFace("Arial");
         b.SetFace("arial");
       },
       false},
      {"equal tag sets in another order",
       [](TextStyle& a, TextStyle& b) {
         // The two sets are stored in opposite orders, so a comparison position by position would
         // call them different.
         a.SetTags(Tags({1, 2}));
         b.SetTags(Tags({2, 1}));
       },
       true},
      {"different tabs",
       [](TextStyle& a, TextStyle& b) {
         TabList t;
         t.Add(0, 50);
         a.SetTabs(t);
         // An empty list is set on purpose. Left undefined, the tabs of b would not be compared
         // and the styles would be equal, as with the size defined on one side.
         b.SetTabs(TabList());
       },
       false},
      {"named roots of different names",
       [](TextStyle& a, TextStyle& b) {
         a.SetName("Heading");
         b.SetName("Body");
       },
       false},
      {"an empty root name equals any",
       [](TextStyle& a, TextStyle& b) {
         a.SetName("");
         b.SetName("Body");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle a, b;
    c.set(a, b);
    EXPECT_EQ(a.IsEqual(b), c.equal);
    // Asked in both directions, because a one-sided attribute or an empty name must give the same
    // answer from either style.
    EXPECT_EQ(b.IsEqual(a), c.equal);
  }
  // A difference an undefined attribute hides is none.
  TextStyle a, b;
  a.SetParent(&base);
  b.SetParent(&base);
  a.SetBold(true);
  b.SetBold(true);
  EXPECT_TRUE(a.IsEqual(b));
}

// Intersect changes a in place and drops only what b contradicts: sizes 10 and 14 clash and become
// undefined, while colour 5 is shared and stays.
TEST(TextStyle, IntersectKeepsWhatBothShare) {
  TextStyle a, b;
  a.SetSize(10);
  b.SetSize(14);
  a.SetColour(5);
  b.SetColour(5);
  a.SetBold(true);
  a.SetTags(Tags({1}));
  b.SetTags(Tags({1}));
  a.Intersect(b);
  int32_t size;
  EXPECT_FALSE(a.GetSize(&size));
  COLORREF colour;
  EXPECT_TRUE(a.GetColour(&colour));
  bool bold;
  EXPECT_TRUE(a.GetBold(&bold));  // b leaves it undefined
  TagSet tags;
  EXPECT_TRUE(a.GetTags(&tags));
  EXPECT_EQ(Sorted(tags), std::vector<int32_t>{1});
  TextStyle c, d;
  c.SetTags(Tags({1}));
  d.SetTags(Tags({2}));
  c.Intersect(d);
  // Tag sets that differ leave the tags undefined, not an empty or partly shared set. A null
  // pointer asks only whether a value is defined.
  EXPECT_FALSE(c.GetTags(nullptr));
}

// Copying flattens the chain: size 20 comes from middle, italic from top and the rest from root.
// The copy then hangs directly from root, so middle is no longer needed to resolve it.
TEST(TextStyle, CopyFromTakesResolvedValuesAndTheNamedRoot) {
  TextStyle root(true);
  root.SetName("Body");
  TextStyle middle;
  middle.SetParent(&root);
  middle.SetSize(20);
  TextStyle top;
  top.SetParent(&middle);
  top.SetItalic(true);
  TextStyle copy;
  copy.CopyFrom(top);
  EXPECT_EQ(copy.GetParent(), &root);
  EXPECT_EQ(copy.GetDefined(), 0x3FFFFu);  // defined somewhere on top's chain
  int32_t size;
  copy.GetSize(&size);
  EXPECT_EQ(size, 20);
  bool italic;
  copy.GetItalic(&italic);
  EXPECT_TRUE(italic);
  // A root that is the style itself, or unnamed, gives no parent.
  TextStyle alone;
  alone.SetSize(9);
  copy.CopyFrom(alone);
  EXPECT_EQ(copy.GetParent(), nullptr);
  // Only the root's name changes here; top's chain is the same as in the first copy, which did get
  // a parent.
  root.SetName("");
  copy.CopyFrom(top);
  EXPECT_EQ(copy.GetParent(), nullptr);
  // Assign starts from nothing defined.
  TextStyle assigned;
  assigned.SetColour(3);
  assigned.Assign(alone);
  // The colour 3 set beforehand is gone, since alone does not define one.
  EXPECT_FALSE(assigned.GetColour(nullptr));
  EXPECT_TRUE(assigned.GetSize(nullptr));
}

TEST(TextStyle, TagSetsAndTabLists) {
  TagSet t;
  t.Add(1);
  t.Add(2);
  t.Add(2);  // no duplicate check
  EXPECT_EQ(t.GetCount(), 3);
  // New ids go to the front, so the set now reads 2, 2, 1.
  EXPECT_EQ(t.GetAt(0), 2);
  TagSet u = Tags({3, 1});
  t.Union(u);
  // Union does skip ids already present: of 3 and 1 only the 3 is new, so three entries become
  // four.
  EXPECT_EQ(t.GetCount(), 4);
  EXPECT_EQ(t.GetAt(0), 3);
  TabList tabs;
  tabs.Add(TabList::kLeft, 100);
  tabs.Add(TabList::kRight, 50);
  // Stops are kept in order of position, whatever the order of adding. The result is 50 right, 100
  // centre, 100 left.
  tabs.Add(TabList::kCentre, 100);  // before the equal stop
  int32_t kind, position;
  tabs.GetAt(0, &kind, &position);
  EXPECT_EQ(position, 50);
  tabs.GetAt(1, &kind, &position);
  EXPECT_EQ(kind, TabList::kCentre);
  EXPECT_EQ(position, 100);
  tabs.GetAt(2, &kind, &position);
  EXPECT_EQ(kind, TabList::kLeft);
}

TEST(TextStyle, InterningFindsNamedThenDerivedStyles) {
  TestText text;
  TextStyle* base = text.GetNamedBaseStyle();
  TextStyle plain;
  plain.SetParent(base);
  // A style that adds nothing to its named base resolves to the same values, so the base itself is
  // found and no derived style is needed.
  EXPECT_EQ(text.FindStyle(plain), base);
  TextStyle wanted;
  wanted.SetParent(base);
  wanted.SetBold(true);
  // Finding never creates: the bold style stays unknown until AddDerivedStyle makes it.
  EXPECT_EQ(text.FindStyle(wanted), nullptr);
  TextStyle* made = text.AddDerivedStyle(wanted);
  EXPECT_EQ(text.FindStyle(wanted), made);
  EXPECT_EQ(made->GetParent(), base);
  bool bold;
  EXPECT_TRUE(made->GetBold(&bold));
  EXPECT_TRUE(bold);
}

TEST(TextStyle, DerivedStyleDefinesWhatTheChainDefinesBelowItsRoot) {
  TestText text;
  TextStyle* base = text.GetNamedBaseStyle();
  TextStyle middle;
  middle.SetParent(base);
  middle.SetSize(30);
  middle.SetExclusiveTags(true);
  TextStyle top;
  top.SetParent(&middle);
  top.SetItalic(true);
  TextStyle* made = text.AddDerivedStyle(top);
  // Size comes from middle and italic from top; what only the base defines is left to inheritance.
  // The exclusive flag on its own defines no tags, so no tag bit appears.
  EXPECT_EQ(made->GetDefined(), TextStyle::kSize | TextStyle::kItalic);
  EXPECT_EQ(made->GetParent(), base);
  // With no root to inherit from, the copy keeps all it resolved.
  TextStyle alone;
  alone.SetColour(7);
  TextStyle* orphan = text.AddDerivedStyle(alone);
  EXPECT_EQ(orphan->GetParent(), nullptr);
  COLORREF colour = 0;
  EXPECT_TRUE(orphan->GetColour(&colour));
  EXPECT_EQ(colour, 7u);
}

// ---- the record ------------------------------------------------------------------

TextStyle ReadStyle(const orv::writer::Bytes& bytes) {
  KZByteReader reader(bytes.data(), bytes.size());
  TextStyle style;
  style.Read(reader);
  // A style record does not store its own length, so leftover bytes are the sign of a field read
  // too short or skipped.
  EXPECT_EQ(reader.Left(), 0u);
  return style;
}

TEST(TextStyleRecord, BytesFollowTheRecordTable) {
  orv::writer::TextStyleRecord r;
  // Face, tags, the three indents and tabs, which add up to 0x2E420. Fields whose bit is clear
  // take no bytes: the tag count follows the face directly, with no size or colour between.
  r.mask = 0x20 | 0x400 | 0x8000 | 0x2000 | 0x4000 | 0x20000;
  r.values = 0x1;
  r.face = "Ab";
  r.tags = {5, -2};
  r.firstIndent = 0x11;
  r.leftIndent = 0x22;
  r.rightIndent = 0x33;
  r.tabs = {{3, 0x44}};
  const orv::writer::Bytes expected = {
      0x20, 0xE4, 0x02, 0x00,              // mask
      0x01, 0x00, 0x00, 0x00,              // values
      0x02, 0x00, 0x00, 0x00, 'A',  'b',   // face
      0x02, 0x00, 0x00, 0x00,              // tag count
      0x05, 0x00, 0x00, 0x00,              // tag 5
      0xFE, 0xFF, 0xFF, 0xFF,              // tag -2
      0x11, 0x00, 0x00, 0x00,              // first-line indent
      0x22, 0x00, 0x00, 0x00,              // left indent
      0x33, 0x00, 0x00, 0x00,              // right indent
      0x01, 0x00, 0x00, 0x00,              // tab count
      0x03, 0x00, 0x00, 0x00, 0x44, 0x00, 0x00, 0x00,  // decimal stop at 0x44
  };
  // Writer and reader are both held to the same handwritten bytes, so a mistake they shared could
  // not cancel out.
  EXPECT_EQ(orv::writer::EncodeTextStyle(r), expected);
  TextStyle s = ReadStyle(expected);
  EXPECT_EQ(s.GetDefined(), r.mask);
  KZString face;
  s.GetFace(&face);
  EXPECT_STREQ(face.CStr(), "Ab");
  TagSet tags;
  s.GetTags(&tags);
  EXPECT_EQ(Sorted(tags), (std::vector<int32_t>{-2, 5}));
  int32_t first, left, right;
  s.GetFirstIndent(&first);
  s.GetLeftIndent(&left);
  s.GetRightIndent(&right);
  EXPECT_EQ(first, 0x11);
  EXPECT_EQ(left, 0x22);
  EXPECT_EQ(right, 0x33);
  TabList tabs;
  s.GetTabs(&tabs);
  ASSERT_EQ(tabs.GetCount(), 1);
  int32_t kind, position;
  tabs.GetAt(0, &kind, &position);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(position, 0x44);
}

TEST(TextStyleRecord, EveryFieldReadsBack) {
  orv::writer::TextStyleRecord r = orv::writer::DefaultTextStyle();
  // Assigned, not added to the defaults, which leaves bits 0x100 and 0x200 clear.
  r.values = 0x1 | 0x4 | 0x10000;  // bold, underline, bullet; opaque, shadowed
  r.face = "Arial";
  r.size = 18;
  r.colour = 0x0000FF;
  // Each of the three colours has its own value, so fields read in the wrong order would show.
  r.background = 0x00FF00;
  r.shadow = 0x333333;
  r.alignment = 2;
  r.spacing = -20;
  TextStyle s = ReadStyle(orv::writer::EncodeTextStyle(r));
  EXPECT_TRUE(s.IsComplete());
  bool on;
  s.GetBold(&on);
  EXPECT_TRUE(on);
  s.GetItalic(&on);
  EXPECT_FALSE(on);
  s.GetBullet(&on);
  EXPECT_TRUE(on);
  COLORREF c;
  bool off;
  s.GetBackground(&c, &off);
  EXPECT_EQ(c, 0x00FF00u);
  EXPECT_FALSE(off);
  s.GetShadow(&c, &off);
  EXPECT_EQ(c, 0x333333u);
  EXPECT_FALSE(off);
  int32_t v;
  s.GetSize(&v);
  EXPECT_EQ(v, 18);
  s.GetAlignment(&v);
  EXPECT_EQ(v, 2);
  s.GetSpacing(&v);
  EXPECT_EQ(v, -20);
}

TEST(TextStyleRecord, ARecordCutShortThrows) {
  orv::writer::TextStyleRecord r;
  r.mask = 0x20 | 0x40 | 0x400 | 0x20000;
  r.face = "Liberation Serif";
  r.tags = {1, 2};
  r.tabs = {{0, 10}, {1, 20}};
  orv::writer::Bytes whole = orv::writer::EncodeTextStyle(r);
  // Every cut, inside the face, the size, the tags or the tabs.
  for (size_t keep = 0; keep < whole.size(); ++keep) {
    SCOPED_TRACE(keep);
    orv::writer::Bytes cut(whole.begin(), whole.begin() + long(keep));
    KZByteReader reader(cut.data(), cut.size());
    TextStyle s;
    EXPECT_THROW(s.Read(reader), ORVFileIncompleteReadException);
  }
  // A count far past the data ends as a short record without allocating.
  orv::writer::Record huge;
  // Announces 0xFFFFFFF0 tags and supplies one. Taken as signed the count is -16, which must not
  // pass for an empty list.
  huge.U32(0x400).U32(0).U32(0xFFFFFFF0u).U32(1);
  KZByteReader reader(huge.bytes().data(), huge.bytes().size());
  TextStyle s;
  EXPECT_THROW(s.Read(reader), ORVFileIncompleteReadException);
}

TEST(TextStyleRecord, StylesFollowEachOtherInAPublicationRecord) {
  // Two styles in one record, as a text object stores them; the second is
  // cut inside its tab stops.
  orv::writer::TextStyleRecord first = orv::writer::DefaultTextStyle();
  first.face = "Arial";
  orv::writer::TextStyleRecord second;
  second.mask = 0x80 | 0x20000;
  second.colour = 0x0000FF;
  second.tabs = {{1, 120}, {2, 240}};
  orv::writer::Record r;
  orv::writer::WriteTextStyle(r, first);
  orv::writer::Bytes tail = orv::writer::EncodeTextStyle(second);
  // Each stop takes 8 bytes, kind then position, so dropping 3 leaves the last position with one
  // byte of four.
  tail.resize(tail.size() - 3);
  r.Raw(tail);
  orv::writer::Container c;
  c.Slot(0).Data(r);
  orv::test::OpenedCopy o(c.Serialise());
  ASSERT_TRUE(o.opened);
  uint8_t id[4] = {0, 0, 0, 0};
  o.file.OpenFolder(id, 4, 0, 1, 1);
  ORVRecordReader reader(o.file);
  TextStyle a, b;
  // This read has to stop exactly at the end of the first style, as nothing else marks where the
  // second begins.
  a.Read(reader);
  KZString face;
  a.GetFace(&face);
  EXPECT_STREQ(face.CStr(), "Arial");
  EXPECT_TRUE(a.IsComplete());
  EXPECT_THROW(b.Read(reader), ORVFileIncompleteReadException);
  // What was read before the cut stays.
  COLORREF colour = 0;
  // The colour is stored ahead of the tabs, so it was already set when the read failed.
  EXPECT_TRUE(b.GetColour(&colour));
  EXPECT_EQ(colour, 0x0000FFu);
}

}  // namespace
