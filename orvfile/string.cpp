/*
 * Reads one stored string through a record reader made for the call.
 */
#include "orvfile/string.h"

#include "orvfile/file_exception.h"
#include "orvfile/record_reader.h"

void ORVString::Read(ORVFile& file) {
  ORVRecordReader reader(file);
  reader.String(*this);
  reader.Require();
}
