// Sound-object records and sound actions written by the writer and read by
// the player: the tolerant fields' defaults, the required ones, clones.
#include <gtest/gtest.h>

#include <memory>

#include "media/sound_object.h"
#include "orvfile/class_registry.h"
#include "orvfile/file_exception.h"
#include "runtime/class_registrations.h"
#include "runtime/object_action.h"
#include "tests/objects/graphical_fixture.h"
#include "tools/sound_records.h"

namespace {

namespace w = orv::writer;
using Properties = ORVSoundObject::ORVSoundProperties;

constexpr uint32_t kVersion = 0x4000003;

// Writes one wave object, number 5, into the first slot and looks it up again under code (2, 0,
// 5), so the two fives must stay in step. The result is null when the reader rejects the record,
// which the faulty-record test relies on.
std::unique_ptr<Properties> ReadSound(const w::SoundRecord& r) {
  w::Container c(kVersion);
  w::AddSoundObject(c.Slot(0), w::kWaveObjectType, 5, r);
  return graphical_test::ReadObjectRecord<Properties>(c, ORVObjectCode(2, 0, 5));
}

// The writer's bytes, from the record table by hand.
TEST(SoundRecords, TheWriterLaysTheFieldsOutInFileOrder) {
  w::SoundRecord r;
  r.flags = 0x22;
  r.loops = -1;
  // Four different bytes, so a swapped byte order would show: the low byte 04 comes first in the
  // file.
  r.start = 0x01020304;
  r.end = -1;
  r.volume = 0x55;
  r.fadeIn = 0x100;
  r.fadeOut = 0x20000;
  // Flags take one byte, loops two, start and end four each, volume two and the fades four each: 1
  // + 2 + 4 + 4 + 2 + 4 + 4 = 21. The volume is therefore 55 00, and the fade-in 0x100 that
  // follows it is 00 01 00 00.
  const w::Bytes want = {0x22, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                         0x55, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
  EXPECT_EQ(w::Encode(r).bytes(), want);
  // A field's end is the offset just past it, so the last one equals the record's size. The
  // truncation tests below cut their records at these offsets.
  EXPECT_EQ(w::SoundFieldEnd(w::SoundField::kFadeOut), want.size());
  w::SoundActionRecord volume;
  volume.common.code = 300;
  volume.relative = 1;
  volume.volume = -30;
  volume.fadeTime = 500;
  volume.channels = 3;
  // Passing false leaves out the four-byte extra value, so the common part is 28 bytes here and
  // not the 32 of kCommon.
  const w::Bytes all = w::Encode(volume, false).bytes();
  ASSERT_EQ(all.size(), 28u + 8u);
  // The volume verb's own fields are relative in one byte, volume in two (-30 is E2 FF), fade time
  // in four (500 is F4 01 00 00) and channels in one.
  EXPECT_EQ(w::Bytes(all.begin() + 28, all.end()), (w::Bytes{1, 0xE2, 0xFF, 0xF4, 0x01, 0, 0, 3}));
}

TEST(SoundRecords, TheRecordReadsWithItsDefaultsWhereItEnds) {
  w::SoundRecord full;
  full.flags = 0x2 | 0x8 | 0x20;
  full.loops = 3;
  full.start = 1500;
  full.end = 9000;
  full.volume = 40;
  full.fadeIn = 700;
  full.fadeOut = 1200;
  struct Case {
    w::SoundField cutAfter;
    int32_t start, end, volume, fadeIn, fadeOut;
  };
  // Each row keeps one field more than the row before. Fields past the cut must read as start 0,
  // end -1, volume 100 and fades 0; the full record uses other values, so a default can't pass for
  // a value that was read.
  const Case cases[] = {
      {w::SoundField::kLoops, 0, -1, 100, 0, 0},     {w::SoundField::kStart, 1500, -1, 100, 0, 0},
      {w::SoundField::kEnd, 1500, 9000, 100, 0, 0},  {w::SoundField::kVolume, 1500, 9000, 40, 0, 0},
      {w::SoundField::kFadeIn, 1500, 9000, 40, 700, 0}, {w::SoundField::kFadeOut, 1500, 9000, 40, 700, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.cutAfter));
    w::SoundRecord r = full;
    // Cutting after the volume, for example, keeps 1 + 2 + 4 + 4 + 2 = 13 bytes, and both fades
    // fall back to 0.
    r.keep = w::SoundFieldEnd(c.cutAfter);
    std::unique_ptr<Properties> p = ReadSound(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, 0x2u | 0x8u | 0x20u);
    EXPECT_EQ(p->loops, 3);
    EXPECT_EQ(p->start, c.start);
    EXPECT_EQ(p->end, c.end);
    EXPECT_EQ(p->volume, c.volume);
    EXPECT_EQ(p->fadeIn, c.fadeIn);
    EXPECT_EQ(p->fadeOut, c.fadeOut);
  }
}

TEST(SoundRecords, ARecordWithoutItsLoopsIsFaulty) {
  w::SoundRecord r;
  // Nothing at all, the flags alone, and the flags with half of the two-byte loops: a partly
  // present required field fails like an absent one.
  for (size_t keep : {size_t(0), w::SoundFieldEnd(w::SoundField::kFlags), w::SoundFieldEnd(w::SoundField::kFlags) + 1}) {
    r.keep = keep;
    EXPECT_EQ(ReadSound(r), nullptr) << keep << " bytes";
  }
}

TEST(SoundRecords, CopiesKeepTheSixFlagBitsAndEveryValue) {
  Properties p;
  // All eight bits are set so that the copy shows the mask: 0xFF & 0x3F leaves 0x3F.
  p.flags = 0xFF;
  p.loops = -1;
  p.start = 1;
  p.end = 2;
  p.volume = 3;
  p.fadeIn = 4;
  p.fadeOut = 5;
  std::unique_ptr<ORVObjectProperties> copied(p.Clone());
  auto* copy = dynamic_cast<Properties*>(copied.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->flags, 0x3Fu);
  EXPECT_EQ(copy->loops, -1);
  EXPECT_EQ(copy->start, 1);
  EXPECT_EQ(copy->end, 2);
  EXPECT_EQ(copy->volume, 3);
  EXPECT_EQ(copy->fadeIn, 4);
  EXPECT_EQ(copy->fadeOut, 5);
  // The leaves' clones copy the record too.
  orv::RegisterSoundObjectClasses();
  for (int16_t type : {0, 1, 2}) {
    // The class is looked up by a code with number 0, and the new object's number is passed
    // separately; the check below expects it as 9 in the object's code.
    std::unique_ptr<ORVCodedObject> made(ORVClassRegistry::Instance()->Create(ORVObjectCode(2, type, 0).GetClassId(), 9));
    auto* sound = dynamic_cast<ORVSoundObject*>(made.get());
    ASSERT_NE(sound, nullptr) << type;
    EXPECT_EQ(sound->code, ORVObjectCode(2, type, 9));
    sound->GetSoundProperties()->CopyFrom(p);
    std::unique_ptr<ORVObject> clone(sound->Clone());
    auto* cloned = dynamic_cast<ORVSoundObject*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // The cast above would also accept a clone of another class derived from ORVSoundObject;
    // comparing the dynamic types proves the leaf class survived.
    EXPECT_EQ(typeid(*cloned), typeid(*sound));
    EXPECT_EQ(cloned->GetSoundProperties()->fadeOut, 5);
    EXPECT_EQ(cloned->GetSoundProperties()->flags, 0x3Fu);
  }
}

// ---- sound actions

std::unique_ptr<ORVSoundObjectAction> ReadAction(const w::SoundActionRecord& r, size_t keep = SIZE_MAX) {
  orv::RegisterRuntimeClasses();
  w::Container c(kVersion);
  // True writes the extra value, so a cut given as kCommon plus some bytes falls among the verb's
  // own fields.
  w::AddSoundAction(c.Slot(0), r, true, keep);
  return graphical_test::ReadFirstAction<ORVSoundObjectAction>(c);
}

// Every sound field gets a value unlike its default, so a field that the verb doesn't read shows
// up as the default in the result.
w::SoundActionRecord Action(uint32_t verb) {
  w::SoundActionRecord r;
  r.common.target = {2, 0, 5};
  r.common.code = verb;
  r.common.view = {3, 0, 1};
  r.common.page = {0, 4, 1};
  r.start = 250;
  r.end = 4000;
  r.loops = 2;
  r.fadeTime = 600;
  r.channels = 5;
  r.relative = 1;
  r.volume = -30;
  return r;
}

// Bytes of the common part with the extra value.
constexpr size_t kCommon = 8 + 4 + 8 + 8 + 4;

TEST(SoundActionRecords, EachVerbReadsItsOwnFieldsWithDefaultsWhereTheRecordEnds) {
  struct Case {
    const char* name;
    uint32_t verb;
    size_t keep;
    int32_t start, end, loops, fade, channels, relative, volume;
  };
  // The cuts follow each verb's own order: play has start and end in its first 8 bytes, stop has
  // its fade in the first 4, and volume has relative in the first byte. Verb 202 reads none of
  // these fields even from a whole record.
  const Case cases[] = {
      {"play", 200, SIZE_MAX, 250, 4000, 2, 0, 7, 0, 100},
      {"play without loops", 200, kCommon + 8, 250, 4000, 0, 0, 7, 0, 100},
      {"play without its fields", 200, kCommon, 0, -1, 0, 0, 7, 0, 100},
      {"stop", 201, SIZE_MAX, 0, -1, 0, 600, 5, 0, 100},
      {"stop ending after its fade", 201, kCommon + 4, 0, -1, 0, 600, 7, 0, 100},
      {"volume", 300, SIZE_MAX, 0, -1, 0, 600, 5, 1, -30},
      {"volume ending after relative", 300, kCommon + 1, 0, -1, 0, 0, 7, 1, 100},
      {"another verb", 202, SIZE_MAX, 0, -1, 0, 0, 7, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ORVSoundObjectAction> a = ReadAction(Action(c.verb), c.keep);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, ORVObjectCode(3, 4, 0)) << "a fixed code";
    EXPECT_EQ(a->target, ORVObjectCode(2, 0, 5));
    EXPECT_EQ(a->actionCode, c.verb);
    EXPECT_EQ(a->viewCode, ORVObjectCode(3, 0, 1));
    EXPECT_EQ(a->pageCode, ORVObjectCode(0, 4, 1));
    EXPECT_EQ(a->start, c.start);
    EXPECT_EQ(a->end, c.end);
    EXPECT_EQ(a->loops, c.loops);
    EXPECT_EQ(a->fadeTime, c.fade);
    EXPECT_EQ(a->channels, c.channels);
    EXPECT_EQ(a->relative, c.relative);
    EXPECT_EQ(a->volume, c.volume);
  }
}

TEST(SoundActionRecords, ClonesCopyTheBaseAndTheFieldsOfTheirVerb) {
  ORVSoundObjectAction a;
  EXPECT_EQ(a.code, ORVObjectCode(3, 4, 0));
  a.target = ORVObjectCode(2, 1, 3);
  a.viewCode = ORVObjectCode(3, 0, 1);
  a.start = 10, a.end = 20, a.loops = 3, a.fadeTime = 40, a.channels = 2, a.relative = 1, a.volume = 60;
  struct Case {
    uint32_t verb;
    int32_t start, end, loops, fade, channels, relative, volume;
  };
  const Case cases[] = {{200, 10, 20, 3, 0, 7, 0, 100},
                        {201, 0, -1, 0, 40, 2, 0, 100},
                        {300, 0, -1, 0, 40, 2, 1, 60},
                        {1100, 0, -1, 0, 0, 7, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    // Clone picks the fields to copy by this code, so it must be set first. The source keeps all
    // its values throughout: for 201 the copy takes fade 40 and channels 2, while start stays 0
    // although the source holds 10.
    a.actionCode = c.verb;
    std::unique_ptr<ORVObjectAction> made(a.Clone());
    auto* copy = dynamic_cast<ORVSoundObjectAction*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->target, a.target);
    EXPECT_EQ(copy->viewCode, a.viewCode);
    EXPECT_EQ(copy->actionCode, c.verb);
    EXPECT_EQ(copy->start, c.start);
    EXPECT_EQ(copy->end, c.end);
    EXPECT_EQ(copy->loops, c.loops);
    EXPECT_EQ(copy->fadeTime, c.fade);
    EXPECT_EQ(copy->channels, c.channels);
    EXPECT_EQ(copy->relative, c.relative);
    EXPECT_EQ(copy->volume, c.volume);
  }
}

}  // namespace
