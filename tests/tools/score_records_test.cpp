// The score manager's actions as the writer's helpers write them, pinned by
// hand from the record layout: the common part (target, code, view, page,
// extra value), then each record's own fields.
#include <gtest/gtest.h>

#include "tools/document_records.h"

using namespace orv::writer;

namespace {

// Target (0,0,4), the code, zero view and page codes, extra value 0.
Bytes Common(uint8_t codeLow) {
  Bytes b = {0, 0, 0, 0, 4, 0, 0, 0, codeLow, 0x03, 0, 0};
  b.insert(b.end(), 20, 0);
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ScoreRecords, Bytes) {
  Folder reset, score, store;
  AddResetScores(reset, true);
  AddScore(score, 1, -300, true);
  StoreInfoRecord r;
  r.sourceKind = 1;
  r.sourceText = "S";
  r.fileName = "f";
  r.variableName = "V";
  r.replace = 1;
  r.fileInTemp = 1;
  AddStoreInformation(store, r, true);

  EXPECT_EQ(reset.Content(), Join({{0x28, 0, 0, 0, 3, 0, 1, 0, 0x20, 0, 0, 0x80}, Common(0x21)}));
  EXPECT_EQ(score.Content(),
            Join({{0x2D, 0, 0, 0, 3, 0, 18, 0, 0x25, 0, 0, 0x80}, Common(0x20), {1, 0xD4, 0xFE, 0xFF, 0xFF}}));
  EXPECT_EQ(store.Content(), Join({{0x3C, 0, 0, 0, 3, 0, 19, 0, 0x34, 0, 0, 0x80},
                                   Common(0x22),
                                   {1, 1, 0, 0, 0, 'S', 1, 0, 0, 0, 'f', 0, 1, 0, 0, 0, 'V', 1, 0, 1}}));
}

}  // namespace
