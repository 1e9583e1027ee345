#include "orvfile/file_exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "orvfile/string.h"
#include "tests/orvfile/record_file.h"

namespace {

TEST(FileExceptionTest, NonFatalCatchesOnlyItsBranch) {
  struct Case {
    const char* name;
    void (*raise)();
    bool nonFatal;
  };
  const Case cases[] = {
      {"folder not found", [] { throw ORVFileFolderNotFoundException(); }, true},
      {"incomplete read", [] { throw ORVFileIncompleteReadException(); }, true},
      {"non-fatal itself", [] { throw ORVFileNonFatalException(); }, true},
      {"error", [] { throw ORVFileErrorException(); }, false},
      {"corrupt", [] { throw ORVFileCorruptFileException(); }, false},
      {"assert", [] { throw ORVFileAssertException("orvfile\\KZImageFile", 144); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool nonFatal = false, fatal = false;
    try {
      try {
        c.raise();
      } catch (const ORVFileNonFatalException&) {
        nonFatal = true;
      }
    } catch (const ORVFileException&) {
      fatal = true;
    }
    EXPECT_EQ(nonFatal, c.nonFatal);
    EXPECT_EQ(fatal, !c.nonFatal);
  }
  try {
    throw ORVFileAssertException("orvfile\\KZImageFile", 163);
  } catch (const ORVFileAssertException& e) {
    EXPECT_STREQ(e.file, "orvfile\\KZImageFile");
    EXPECT_EQ(e.line, 163);
  }
}

// A reader in the tolerant style: a required leading field, then optional
// fields that each take their default when the record has ended.
struct SampleRecord {
  uint32_t kind = 0;
  int32_t width = -1;
  int16_t flags = 7;
  ORVString name = "unset";
  uint8_t last = 9;

  void Read(ORVFile& file) {
    file.ReadExact(&kind, 4);
    try {
      file.ReadExact(&width, 4);
    } catch (const ORVFileNonFatalException&) {
      width = 0;
    }
    try {
      file.ReadExact(&flags, 2);
    } catch (const ORVFileNonFatalException&) {
      flags = -1;
    }
    name.Read(file);
    try {
      file.ReadExact(&last, 1);
    } catch (const ORVFileNonFatalException&) {
      last = 0;
    }
  }
};

TEST(TolerantReadingTest, ShortRecordsTakeTheirDefaults) {
  const std::string full = Word(1) + Word(640) + std::string("\x05\x00", 2) + Word(2) + "ab" + "\x03";
  struct Case {
    size_t cut;  // bytes removed from the end
    int32_t width;
    int16_t flags;
    const char* name;
    uint8_t last;
  };
  const Case cases[] = {
      {0, 640, 5, "ab", 3},
      {1, 640, 5, "ab", 0},
      {2, 640, 5, nullptr, 0},  // inside the characters: the string is not to be used
      {3, 640, 5, nullptr, 0},
      {5, 640, 5, "", 0},  // two bytes short of the string's length word
      {7, 640, 5, "", 0},
      {9, 640, -1, "", 0},
      {13, 0, -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    RecordFile file(full.substr(0, full.size() - c.cut));
    SampleRecord r;
    bool escaped = false;
    try {
      r.Read(file);
    } catch (const ORVFileNonFatalException&) {
      escaped = true;
    }
    // Only a cut inside the string's characters ends the reader.
    EXPECT_EQ(escaped, c.name == nullptr);
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.flags, c.flags);
    if (c.name) {
      EXPECT_TRUE(r.name == c.name);
      EXPECT_EQ(r.last, c.last);
    }
  }
  // Without its required field the record is not read at all.
  RecordFile empty("");
  SampleRecord r;
  EXPECT_THROW(r.Read(empty), ORVFileIncompleteReadException);
}

}  // namespace
