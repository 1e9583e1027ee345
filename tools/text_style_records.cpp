/*
 * Serialises a text style as a mask, a values word and then just the fields whose mask bits are
 * set, so a mask of 0x80 writes mask, values and colour.
 */
#include "tools/text_style_records.h"

namespace orv::writer {

TextStyleRecord DefaultTextStyle() {
  TextStyleRecord s;
  s.mask = 0x3FFFF;
  s.values = 0x300;
  s.face = "Times New Roman";
  return s;
}

Record& WriteTextStyle(Record& r, const TextStyleRecord& s) {
  r.U32(s.mask).U32(s.values);
  if (s.mask & 0x20) r.String(s.face);
  if (s.mask & 0x40) r.I32(s.size);
  if (s.mask & 0x80) r.U32(s.colour);
  if (s.mask & 0x100) r.U32(s.background);
  if (s.mask & 0x200) r.U32(s.shadow);
  if (s.mask & 0x400) {
    // The count goes out even for an empty list, as in the default style, whose mask has this bit
    // set.
    r.U32(uint32_t(s.tags.size()));
    for (int32_t tag : s.tags) r.I32(tag);
  }
  if (s.mask & 0x800) r.I32(s.alignment);
  if (s.mask & 0x1000) r.I32(s.spacing);
  // Follows the record's field order, not bit order: 0x8000 comes before 0x2000 and 0x4000.
  if (s.mask & 0x8000) r.I32(s.firstIndent);
  if (s.mask & 0x2000) r.I32(s.leftIndent);
  if (s.mask & 0x4000) r.I32(s.rightIndent);
  if (s.mask & 0x20000) {
    r.U32(uint32_t(s.tabs.size()));
    for (auto& [kind, position] : s.tabs) r.U32(kind).I32(position);
  }
  return r;
}

Bytes EncodeTextStyle(const TextStyleRecord& s) {
  Record r;
  WriteTextStyle(r, s);
  return r.bytes();
}

}  // namespace orv::writer
