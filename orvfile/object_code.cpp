/*
 * Converts object codes to and from their stored bytes and manages a folder opened by such a code.
 * A scope notes the file's depth before opening, and closing goes back down to that depth.
 */
#include "orvfile/object_code.h"

#include "library/byte_reader.h"
#include "orvfile/compiled_file.h"

namespace {

// Open folders of a compiled file; -1 for any other kind of file.
int32_t DepthOf(ORVFile* file) {
  auto* compiled = dynamic_cast<ORVCompiledFile*>(file);
  return compiled ? compiled->Depth() : -1;
}

}  // namespace

void ORVObjectCode::Store(uint8_t out[8]) const {
  uint16_t c = static_cast<uint16_t>(category), t = static_cast<uint16_t>(type);
  uint32_t n = static_cast<uint32_t>(number);
  out[0] = uint8_t(c);
  out[1] = uint8_t(c >> 8);
  out[2] = uint8_t(t);
  out[3] = uint8_t(t >> 8);
  // The number's low byte goes first: (0,3,1) is stored as 0 0 3 0 1 0 0 0.
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(n >> (8 * i));
}

std::string ORVObjectCode::Text() const {
  return std::to_string(category) + "," + std::to_string(type) + "," + std::to_string(number);
}

void ORVObjectCode::Load(const uint8_t in[8]) {
  KZByteReader reader(in, 8);
  category = reader.I16();
  type = reader.I16();
  number = reader.I32();
}

ORVFolderScope::~ORVFolderScope() {
  try {
    Close();
  } catch (...) {
  }
}

void ORVFolderScope::Open(const ORVObjectCode& code, uint32_t idLength, int32_t create, int32_t inMemory,
                          int32_t indexData) {
  if (open) Close();
  if (idLength > 8) idLength = 8;
  uint8_t id[8];
  code.Store(id);
  // Taken after any earlier folder is closed and before the new one opens. If OpenFolder throws,
  // open is still 0 and the destructor closes nothing.
  int32_t before = DepthOf(file);
  file->OpenFolder(id, idLength, create, inMemory, indexData);
  depth = before;
  open = 1;
}

void ORVFolderScope::Close() {
  if (!open) return;
  open = 0;
  // Without a known depth just one folder can be closed.
  if (depth < 0) {
    file->CloseFolder();
    return;
  }
  while (DepthOf(file) > depth)
    if (!file->CloseFolder()) break;
}
