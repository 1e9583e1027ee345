// Reading back what the writer wrote: a top-level folder opened, and the
// first action record of slot 0 made by the class registry and read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "orvfile/class_registry.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "tests/support/temp_file.h"
#include "tools/container_writer.h"

namespace orv::test {

// Opens top-level folder `slot` of a publication file.
inline void OpenTop(ORVFile& f, uint32_t slot) {
  uint8_t id[4] = {uint8_t(slot), uint8_t(slot >> 8), uint8_t(slot >> 16), uint8_t(slot >> 24)};
  f.OpenFolder(id, 4, 0, 1, 1);
}

// The action record in slot 0 of a written container, made by the class
// registry and read; null when it is no Action or reading threw the
// end-of-record exception.
template <typename Action>
std::unique_ptr<Action> ReadFirstAction(const orv::writer::Container& c) {
  OpenedCopy o(c.Serialise());
  EXPECT_TRUE(o.opened);
  OpenTop(o.file, 0);
  ORVObjectCode code;
  EXPECT_TRUE(o.file.FindFirstObjectCode(code, 4));
  std::unique_ptr<ORVCodedObject> made(ORVClassRegistry::Instance()->Create(code.GetClassId(), code.number));
  auto* action = dynamic_cast<Action*>(made.get());
  EXPECT_NE(action, nullptr);
  if (!action) return nullptr;
  try {
    action->Read(o.file);
  } catch (ORVFileNonFatalException&) {
    return nullptr;
  }
  made.release();
  return std::unique_ptr<Action>(action);
}

}  // namespace orv::test
