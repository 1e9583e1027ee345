// The ORVException family: failures the user may be told about. They are
// thrown by pointer (new) and caught as ORVException*; the catcher reports
// when the user must know, then deletes. ORVNewFailException alone is thrown
// and caught by value, so that throwing it needs no further allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class ORVException {
 public:
  virtual ~ORVException() = default;
  // Shows what the user is to be told, or nothing; never throws.
  virtual void Report() {}
};

// Also a std::bad_alloc, since it leaves operator new.
class ORVNewFailException : public ORVException, public std::bad_alloc {
 public:
  explicit ORVNewFailException(size_t bytes) : value(static_cast<int64_t>(bytes)) {}
  void Report() override;
  const char* what() const noexcept override { return "ORVNewFailException"; }
  int64_t Bytes() const { return value; }

  // The requested size; 64 bits so that a huge request is reported as asked.
  int64_t value;
};

class ORVSEException : public ORVException {
 public:
  explicit ORVSEException(uint32_t code) : value(static_cast<int32_t>(code)) {}
  // Formats the code but shows nothing.
  void Report() override;
  int32_t value;
};

class ORVWaveErrorException : public ORVException {
 public:
  explicit ORVWaveErrorException(int32_t code) : value(code) {}
  void Report() override;
  int32_t value;
};

// Reported with the wave error's text and caption.
class ORVMidiErrorException : public ORVWaveErrorException {
 public:
  explicit ORVMidiErrorException(int32_t code) : ORVWaveErrorException(code) {}
};

// Caught by value by the outermost handler.
class ORVUserExitException : public ORVException {};

// Caught by pointer by the outermost handler.
class ORVAssertException : public ORVException {};

// The texts the reports show, formatted as the message boxes carry them.
namespace orv::exception_text {
constexpr const char* kNewFailFormat = "New failed : %ld bytes";
constexpr const char* kNewFailCaption = "ORVSEEXCEPTION";
constexpr const char* kWaveErrorFormat = "WAVE ERROR : %d";
constexpr const char* kWaveErrorCaption = "ORVEXCEPTION";
constexpr const char* kSEFormat = "Structured exception : %x";
}  // namespace orv::exception_text

// The allocation-failure handler: throws ORVNewFailException(bytes) by value.
// Installed with _set_new_handler (platform/crt/new_handler.h).
int NewFailHandler(size_t bytes);

struct _EXCEPTION_POINTERS;
// The structured-exception translator: throws new ORVSEException(code).
// Installed with _set_se_translator (platform/crt/fatal_signal.h), which on
// this platform ends the program instead of translating a processor fault.
void TranslateSEException(unsigned int code, _EXCEPTION_POINTERS* record);
