// The condition an event attaches to each action it posts: a variable
// compared with an operand, tested when the action falls due.
#pragma once

#include <cstdint>

#include "orvfile/coded_object.h"
#include "orvfile/string.h"
#include "platform/types.h"

namespace orv::classid {
constexpr uint32_t kEventCondition = 3u | 23u << 16;
}  // namespace orv::classid

class ORVEventCondition : public ORVFileDataObject {
 public:
  enum Operator : uint32_t {
    kTrue = 0, kFalse = 1, kEqual = 2, kNotEqual = 3, kLess = 4, kLessOrEqual = 5,
    kGreater = 6, kGreaterOrEqual = 7, kContains = 8,
  };
  static constexpr uint32_t kNegate = 0x100;
  // Files up to this version store the operator in one byte.
  static constexpr uint32_t kLastOneByteVersion = 0x4000002;
  // Only this much of the operand takes part in text comparisons.
  static constexpr int32_t kBufferSize = 500;

  ORVEventCondition() : ORVFileDataObject(orv::classid::kEventCondition, 0) {}
  ORVEventCondition(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}
  ORVEventCondition(const ORVEventCondition&) = default;
  ~ORVEventCondition() override = default;

  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  virtual ORVEventCondition* Clone() const { return new ORVEventCondition(*this); }
  // Reads the variable now (creating it empty when it does not exist).
  virtual BOOL Evaluate();
  // The comparison itself, on a given value text.
  BOOL EvaluateValue(const char* value) const;

  uint32_t operatorWord = 0;
  ORVString variable;
  ORVString operand;
};
