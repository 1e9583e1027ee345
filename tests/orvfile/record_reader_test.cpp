// The record reader over a publication file: fields come from the innermost
// open folder's data entry, and child readers go on where it stands.
#include "orvfile/record_reader.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "orvfile/string.h"

namespace {

using namespace orv_test;
using orv::writer::Container;
using orv::writer::Record;

TEST(RecordReader, ReadsCodesAndSharesTheDataWithOtherReaders) {
  Container c;
  c.Slot(0).Data(Record().Code(3, 14, -2).String("name").U16(0xBEEF).Code(1, 2, 3));
  Opened o(c.Serialise());
  ASSERT_TRUE(o.opened);
  OpenTop(o.file, 0);
  ORVRecordReader reader(o.file);
  EXPECT_EQ(reader.Code(), ORVObjectCode(3, 14, -2));
  ORVString name;
  name.Read(o.file);  // a child reader of the same record
  EXPECT_STREQ(name.CStr(), "name");
  EXPECT_EQ(reader.U16(), 0xBEEF);
  EXPECT_EQ(reader.CodeOr(ORVObjectCode(0, 0, 0)), ORVObjectCode(1, 2, 3));
  EXPECT_EQ(reader.CodeOr(ORVObjectCode(0, 0, 9)), ORVObjectCode(0, 0, 9));
  EXPECT_NO_THROW(reader.Require());
  EXPECT_EQ(reader.Code(), ORVObjectCode(0, 0, 0));
  EXPECT_THROW(reader.Require(), ORVFileIncompleteReadException);
}

TEST(RecordReader, AFolderWithoutRecordHasEndedAlready) {
  Container c;
  c.Slot(0).Unnamed().Data(Record().U8(1));
  Opened o(c.Serialise());
  OpenTop(o.file, 0, 1, 0);  // no data indexed
  ORVRecordReader reader(o.file);
  EXPECT_EQ(reader.U32Or(600), 600u);
  EXPECT_FALSE(reader.Overrun());
  EXPECT_EQ(reader.U8(), 0);
  EXPECT_THROW(reader.Require(), ORVFileIncompleteReadException);
}

TEST(RecordReader, StringCutShortThrowsFromTheStringRead) {
  Container c;
  c.Slot(0).Data(Record().U32(10).U8('a'));
  Opened o(c.Serialise());
  OpenTop(o.file, 0);
  ORVString s;
  EXPECT_THROW(s.Read(o.file), ORVFileIncompleteReadException);
  EXPECT_EQ(s.Length(), 0);
}

}  // namespace
