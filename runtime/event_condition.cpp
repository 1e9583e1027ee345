/*
 * Decides whether a condition holds by comparing a variable's text with an operand. Read loads the
 * operator and both strings, Evaluate fetches the variable's current text, and EvaluateValue makes
 * the decision from that text alone, without touching the player.
 */
#include "runtime/event_condition.h"

#include <cstring>
#include <string>

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "runtime/app.h"
#include "runtime/variable.h"

void ORVEventCondition::Read(ORVFile& file) {
  ReadClassRecord(file, code, [&](ORVRecordReader& reader) {
    // Older files store the operator in one byte, so they cannot negate.
    operatorWord = file.GetVersion() > kLastOneByteVersion ? reader.U16Or(0) : reader.U8Or(0);
    reader.String(variable);
    reader.String(operand);
  });
}

BOOL ORVEventCondition::Evaluate() {
  // Stays empty when there is no player or no variable, and is then compared as empty text.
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
  // Both sides must start with a digit to compare as numbers: "10" is greater than "9" here, while
  // "-5" is compared as text.
  if (digit(value) && digit(cut)) {
    int32_t a = orv::text::Atoi(value.c_str());
    int32_t b = orv::text::Atoi(operand.CStrOrEmpty());
    r = a == b ? 0 : (a > b ? 1 : -1);
  } else {
    int32_t c = orv::text::CompareNoCase(value.c_str(), cut.c_str());
    r = c == 0 ? 0 : (c > 0 ? 1 : -1);
  }
  bool result;
  // The low byte picks the test and kNegate flips it: 0x102 is "equal", negated. kTrue and unknown
  // operators reach the default.
  switch (operatorWord & 0xFF) {
    case kFalse: result = false; break;
    case kEqual: result = r == 0; break;
    case kNotEqual: result = r != 0; break;
    case kLess: result = r < 0; break;
    case kLessOrEqual: result = r <= 0; break;
    case kGreater: result = r > 0; break;
    case kGreaterOrEqual: result = r >= 0; break;
    // Respects case, unlike the comparisons above; an empty operand is found in every value.
    case kContains: result = value.find(cut) != std::string::npos; break;
    default: result = true; break;
  }
  if (operatorWord & kNegate) result = !result;
  return result ? TRUE : FALSE;
}
