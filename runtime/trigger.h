// What happened to an object, as stored in its event map and as built at run
// time for one lookup; a stored trigger matches a run-time one of its kind.
#pragma once

#include <cstdint>

#include "orvfile/coded_object.h"
#include "platform/types.h"

class ORVRecordReader;

namespace orv::classid {
// A class id holds 3 in its low 16 bits and the class's own number in the high ones: 3 | 14 << 16
// is 0x000E0003.
constexpr uint32_t kMouseTrigger = 3u | 14u << 16;
constexpr uint32_t kKeyboardTrigger = 3u | 15u << 16;
constexpr uint32_t kDropTrigger = 3u | 16u << 16;
constexpr uint32_t kSynchronizationTrigger = 3u | 17u << 16;
constexpr uint32_t kAutoStartTrigger = 3u | 22u << 16;
}  // namespace orv::classid

// Derived triggers are made in two ways: with their field values, under the class's own id and
// number 0, or with a class id and number, after which Read fills the fields from the file.
class ORVTrigger : public ORVFileDataObject {
 public:
  ORVTrigger(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}
  ~ORVTrigger() override = default;
  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  // Called on the stored trigger with the one built for what happened.
  virtual BOOL Matches(const ORVTrigger& other) const = 0;
  // Answers a new object of the same derived class, which the caller must delete.
  virtual ORVTrigger* Clone() const = 0;

 protected:
  // The record's own fields, inside its folder.
  virtual void ReadOwn(ORVRecordReader&) {}
};

// Has no fields, so it keeps the empty ReadOwn and matches by class alone.
class ORVAutoStartTrigger : public ORVTrigger {
 public:
  ORVAutoStartTrigger() : ORVTrigger(orv::classid::kAutoStartTrigger, 0) {}
  ORVAutoStartTrigger(uint32_t classId, int32_t number) : ORVTrigger(classId, number) {}
  BOOL Matches(const ORVTrigger& other) const override;
  ORVTrigger* Clone() const override { return new ORVAutoStartTrigger(*this); }
};

class ORVDropTrigger : public ORVTrigger {
 public:
  explicit ORVDropTrigger(const ORVObjectCode& dropped) : ORVTrigger(orv::classid::kDropTrigger, 0), dropped(dropped) {}
  // The code stays (0,0,0) until ReadOwn replaces it.
  ORVDropTrigger(uint32_t classId, int32_t number) : ORVTrigger(classId, number), dropped(0, 0, 0) {}
  BOOL Matches(const ORVTrigger& other) const override;
  ORVTrigger* Clone() const override { return new ORVDropTrigger(*this); }
  // Must equal the other trigger's code for a match.
  ORVObjectCode dropped;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVKeyboardTrigger : public ORVTrigger {
 public:
  explicit ORVKeyboardTrigger(uint16_t key) : ORVTrigger(orv::classid::kKeyboardTrigger, 0), key(key) {}
  ORVKeyboardTrigger(uint32_t classId, int32_t number) : ORVTrigger(classId, number) {}
  BOOL Matches(const ORVTrigger& other) const override;
  ORVTrigger* Clone() const override { return new ORVKeyboardTrigger(*this); }
  // Held until ReadOwn stores the record's unsigned 16-bit value; the constructor taking a key
  // overrides it.
  uint16_t key = 0xFFFF;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

class ORVMouseTrigger : public ORVTrigger {
 public:
  // The parameter hides the member of the same name; in the initializer the outer name is the
  // member and the inner one the parameter.
  explicit ORVMouseTrigger(int16_t mouseCode) : ORVTrigger(orv::classid::kMouseTrigger, 0), mouseCode(mouseCode) {}
  ORVMouseTrigger(uint32_t classId, int32_t number) : ORVTrigger(classId, number) {}
  BOOL Matches(const ORVTrigger& other) const override;
  ORVTrigger* Clone() const override { return new ORVMouseTrigger(*this); }
  // Signed, unlike the keyboard trigger's key, and read as such, so negative codes survive the
  // file.
  int16_t mouseCode = -1;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};

// Matches only when cue and source both agree: cue 2 of one object does not match cue 2 of
// another.
class ORVSynchronizationTrigger : public ORVTrigger {
 public:
  ORVSynchronizationTrigger(int32_t cue, const ORVObjectCode& source)
      : ORVTrigger(orv::classid::kSynchronizationTrigger, 0), cue(cue), source(source) {}
  // Only source needs an initializer here; cue takes its default of 0 from its declaration.
  ORVSynchronizationTrigger(uint32_t classId, int32_t number) : ORVTrigger(classId, number), source(0, 0, 0) {}
  BOOL Matches(const ORVTrigger& other) const override;
  ORVTrigger* Clone() const override { return new ORVSynchronizationTrigger(*this); }
  int32_t cue = 0;
  ORVObjectCode source;

 protected:
  void ReadOwn(ORVRecordReader& reader) override;
};
