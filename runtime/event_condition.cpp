#include "runtime/event_condition.h"

#include <cstring>
#include <string>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "runtime/app.h"
#include "runtime/variable.h"

void ORVEventCondition::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  operatorWord = 0;
  try {
    uint8_t b[2] = {0, 0};
    file.ReadExact(b, file.GetVersion() > kLastOneByteVersion ? 2 : 1);
    operatorWord = uint32_t(b[0]) | uint32_t(b[1]) << 8;
  } catch (ORVFileNonFatalException&) {
    operatorWord = 0;
  }
  variable.Read(file);
  operand.Read(file);
  scope.Close();
}

BOOL ORVEventCondition::Evaluate() {
  const char* value = "";
  if (gORVApp) {
    if (ORVVariable* v = FindOrCreateVariable(gORVApp->GetVariables(), variable.CStrOrEmpty())) value = v->GetText();
  }
  return EvaluateValue(value);
}

BOOL ORVEventCondition::EvaluateValue(const char* valueText) const {
  const std::string value = valueText ? valueText : "";
  const std::string cut(operand.CStrOrEmpty(), std::min<size_t>(std::strlen(operand.CStrOrEmpty()), kBufferSize));
  auto digit = [](const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; };
  int32_t r;
  if (digit(value) && digit(cut)) {
    int32_t a = orv::text::Atoi(value.c_str());
    int32_t b = orv::text::Atoi(operand.CStrOrEmpty());
    r = a == b ? 0 : (a > b ? 1 : -1);
  } else {
    int32_t c = orv::text::CompareNoCase(value.c_str(), cut.c_str());
    r = c == 0 ? 0 : (c > 0 ? 1 : -1);
  }
  bool result;
  switch (operatorWord & 0xFF) {
    case kFalse: result = false; break;
    case kEqual: result = r == 0; break;
    case kNotEqual: result = r != 0; break;
    case kLess: result = r < 0; break;
    case kLessOrEqual: result = r <= 0; break;
    case kGreater: result = r > 0; break;
    case kGreaterOrEqual: result = r >= 0; break;
    case kContains: result = value.find(cut) != std::string::npos; break;
    default: result = true; break;
  }
  if (operatorWord & kNegate) result = !result;
  return result ? TRUE : FALSE;
}
