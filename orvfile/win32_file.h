// KZWin32File: a KZFile on a platform file handle.
#pragma once

#include <cstdint>

#include "orvfile/file.h"
#include "platform/types.h"

// Asked by a write that stalled: kind 0 after a partial write (code 0),
// kind 1 after a failed one (code: the platform's last error). True means
// try again.
class KZFileErrorHandler {
 public:
  virtual ~KZFileErrorHandler() = default;
  virtual bool HandleError(int32_t kind, int32_t code) = 0;
};

class KZWin32File : public KZFile {
 public:
  explicit KZWin32File(const KZString& path);
  ~KZWin32File() override;

  int32_t Open(int32_t flags) override;
  void Close() override;
  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override;
  int32_t Write(const void* buffer, uint32_t n, uint32_t& written) override;
  int32_t Seek(int32_t offset, int32_t mode) override;
  int32_t GetSizeAndTime(int32_t& size, int32_t& modified) override;
  int64_t GetFullSize() override;
  int32_t Exists() override;
  int32_t Tell() override;

  // Not owned; NULL (the default) fails a stalled write at once.
  void SetErrorHandler(KZFileErrorHandler* handler) { errorHandler = handler; }

 private:
  // The directory's figures for the path, each saturated to int32.
  bool QueryDirectory(int32_t& size, int32_t& modified);

  HANDLE handle;
  KZFileErrorHandler* errorHandler;
};
