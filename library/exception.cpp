/*
 * Turns failure values into message boxes and supplies the two handlers that throw. Each report
 * formats into a fixed local buffer, which snprintf cuts and terminates if the text is too long,
 * so reporting needs no heap memory of its own.
 */
#include "library/exception.h"

#include <cstdio>

#include "platform/user/user.h"

namespace {

// Reports never throw: a failing message box is simply not shown.
void ShowWarning(const char* text, const char* caption) {
  try {
    MessageBox(nullptr, text, caption, MB_TASKMODAL | MB_ICONWARNING);
  } catch (...) {
  }
}

}  // namespace

void ORVNewFailException::Report() {
  char text[1024];
  std::snprintf(text, sizeof text, orv::exception_text::kNewFailFormat, static_cast<long>(value));
  ShowWarning(text, orv::exception_text::kNewFailCaption);
}

void ORVSEException::Report() {
  char text[1024];
  std::snprintf(text, sizeof text, orv::exception_text::kSEFormat, static_cast<unsigned>(value));
  (void)text;
}

void ORVWaveErrorException::Report() {
  char text[1024];
  std::snprintf(text, sizeof text, orv::exception_text::kWaveErrorFormat, static_cast<int>(value));
  ShowWarning(text, orv::exception_text::kWaveErrorCaption);
}

// Never returns normally; the int result only matches the signature that _set_new_handler expects.
int NewFailHandler(size_t bytes) { throw ORVNewFailException(bytes); }

void TranslateSEException(unsigned int code, _EXCEPTION_POINTERS*) { throw new ORVSEException(code); }
