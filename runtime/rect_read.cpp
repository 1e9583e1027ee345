// The stored forms of rectangles and points, read through the file layer.
#include "library/point.h"
#include "library/rect.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {

// One u32 edge or coordinate; 0 when the record has ended.
int32_t ReadTolerant(ORVFile& file) {
  try {
    uint8_t b[4];
    file.ReadExact(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  } catch (ORVFileNonFatalException&) {
    return 0;
  }
}

}  // namespace

void ORVRect::Read(ORVFile& file) {
  left = ReadTolerant(file);
  top = ReadTolerant(file);
  right = ReadTolerant(file);
  bottom = ReadTolerant(file);
}

void ORVPoint::Read(ORVFile& file) {
  x = ReadTolerant(file);
  y = ReadTolerant(file);
}
