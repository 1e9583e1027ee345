/*
 * Reads stored triggers and compares them with run-time ones. Read opens the class record and
 * hands its reader to the virtual ReadOwn, where each class takes its fields in file order. Each
 * Matches first casts the other trigger, so one of an unrelated class gives FALSE before any field
 * is compared.
 */
#include "runtime/trigger.h"

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "runtime/variable.h"

void ORVTrigger::Read(ORVFile& file) {
  ReadClassRecord(file, code, [this](ORVRecordReader& reader) { ReadOwn(reader); });
}

BOOL ORVAutoStartTrigger::Matches(const ORVTrigger& other) const {
  return dynamic_cast<const ORVAutoStartTrigger*>(&other) ? TRUE : FALSE;
}

BOOL ORVDropTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVDropTrigger*>(&other);
  return o && o->dropped.Equals(dropped) ? TRUE : FALSE;
}

void ORVDropTrigger::ReadOwn(ORVRecordReader& reader) { dropped = reader.Code(); }

BOOL ORVKeyboardTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVKeyboardTrigger*>(&other);
  // Both sides are upper-cased, so a stored 'a' matches a pressed 'A'.
  return o && orv::text::ToUpper(o->key) == orv::text::ToUpper(key) ? TRUE : FALSE;
}

void ORVKeyboardTrigger::ReadOwn(ORVRecordReader& reader) { key = reader.U16(); }

BOOL ORVMouseTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVMouseTrigger*>(&other);
  return o && o->mouseCode == mouseCode ? TRUE : FALSE;
}

void ORVMouseTrigger::ReadOwn(ORVRecordReader& reader) { mouseCode = reader.I16(); }

BOOL ORVSynchronizationTrigger::Matches(const ORVTrigger& other) const {
  auto* o = dynamic_cast<const ORVSynchronizationTrigger*>(&other);
  return o && o->cue == cue && o->source.Equals(source) ? TRUE : FALSE;
}

void ORVSynchronizationTrigger::ReadOwn(ORVRecordReader& reader) {
  // The cue precedes the source in the record; swapping the reads would misread both.
  cue = reader.I32();
  source = reader.Code();
}
