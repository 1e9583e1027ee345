// The condition an event attaches to each action it posts; tested when the
// action falls due. The base holds always.
#pragma once

#include "orvfile/coded_object.h"
#include "platform/types.h"

class ORVEventCondition : public ORVFileDataObject {
 public:
  ORVEventCondition() : ORVFileDataObject(uint32_t(3) | uint32_t(23) << 16, 0) {}
  ~ORVEventCondition() override = default;
  virtual BOOL Evaluate() { return TRUE; }
};
