#include "runtime/trigger.h"

#include "orvfile/compiled_file.h"
#include "runtime/object_action.h"
#include "runtime/variable.h"

namespace {
uint16_t ReadU16(ORVFile& file) {
  uint8_t b[2];
  file.ReadExact(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}
}  // namespace

void ORVTrigger::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  ReadOwn(file);
  scope.Close();
}

BOOL ORVAutoStartTrigger::Matches(const ORVTrigger& other) const {
  return dynamic_cast<const ORVAutoStartTrigger*>(&other) ? TRUE : FALSE;
}

BOOL ORVDropTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVDropTrigger*>(&other);
  return o && o->dropped.Equals(dropped) ? TRUE : FALSE;
}

void ORVDropTrigger::ReadOwn(ORVFile& file) { dropped = ReadObjectCode(file); }

BOOL ORVKeyboardTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVKeyboardTrigger*>(&other);
  return o && orv::text::ToUpper(o->key) == orv::text::ToUpper(key) ? TRUE : FALSE;
}

void ORVKeyboardTrigger::ReadOwn(ORVFile& file) { key = ReadU16(file); }

BOOL ORVMouseTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVMouseTrigger*>(&other);
  return o && o->mouseCode == mouseCode ? TRUE : FALSE;
}

void ORVMouseTrigger::ReadOwn(ORVFile& file) { mouseCode = static_cast<int16_t>(ReadU16(file)); }

BOOL ORVSynchronizationTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVSynchronizationTrigger*>(&other);
  return o && o->cue == cue && o->source.Equals(source) ? TRUE : FALSE;
}

void ORVSynchronizationTrigger::ReadOwn(ORVFile& file) {
  uint8_t b[4];
  file.ReadExact(b, 4);
  cue = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  source = ReadObjectCode(file);
}
