// ORVRecordReader: the record reader over a publication file. It reads the
// data entry of the innermost open folder field by field, through the file
// as it goes, so sub-folders opened between fields and the readers of child
// records (strings, rectangles, codes) carry on where it stands.
//
//   ORVRecordReader r(file);
//   depth = r.U32();           // required
//   flags = r.U32Or(0x30);     // tolerant: 0x30 when the record has ended
//   r.Require();               // the record is faulty when a required field ran short
#pragma once

#include <cstdint>

#include "library/byte_reader.h"
#include "orvfile/object_code.h"

class ORVFile;

class ORVRecordReader : public KZByteReader {
 public:
  explicit ORVRecordReader(ORVFile& file) : file(file) {}

  // An 8-byte object code: i16 category, i16 type, i32 number.
  ORVObjectCode Code();
  ORVObjectCode CodeOr(const ORVObjectCode& fallback);

  // Throws ORVFileIncompleteReadException when a required field ran past the
  // record: the reader's caller drops the record as faulty. Called after the
  // required fields and before anything that should not happen for a faulty
  // record (opening sub-folders, keeping the values).
  void Require() const;

  ORVFile& GetFile() const { return file; }

 protected:
  uint32_t Fetch(void* buffer, uint32_t n) override;

 private:
  ORVFile& file;
};

// Reads a record whose folder is named by its class code: `fields` reads
// what it holds, and a required field that ran short makes it faulty.
template <typename Fields>
void ReadClassRecord(ORVFile& file, const ORVObjectCode& code, Fields fields) {
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  ORVRecordReader reader(file);
  fields(reader);
  reader.Require();
  scope.Close();
}
