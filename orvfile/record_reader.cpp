/*
 * Supplies the base reader with bytes from the file and builds object codes from them, with a
 * check that turns an overrun into an exception.
 */
#include "orvfile/record_reader.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

uint32_t ORVRecordReader::Fetch(void* buffer, uint32_t n) {
  uint32_t got = 0;
  try {
    file.Read(buffer, n, got);
  } catch (const ORVFileNonFatalException&) {
    // A folder without a record: the data has ended before it began.
    return 0;
  }
  // The count handed to the base reader never exceeds what it asked for.
  return got < n ? got : n;
}

ORVObjectCode ORVRecordReader::Code() {
  uint8_t bytes[8];
  Bytes(bytes, 8);
  ORVObjectCode code;
  code.Load(bytes);
  return code;
}

ORVObjectCode ORVRecordReader::CodeOr(const ORVObjectCode& fallback) {
  uint8_t bytes[8];
  if (!TryBytes(bytes, 8)) return fallback;
  ORVObjectCode code;
  code.Load(bytes);
  return code;
}

void ORVRecordReader::Require() const {
  if (Overrun()) throw ORVFileIncompleteReadException();
}
