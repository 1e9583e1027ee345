// KZImageFile: a KZFile whose bytes are not the file's but the packed DIB
// decoded from it (a BMP file), so an external picture arrives in memory as
// a ready DIB. Read-only; seeking from the end is not supported.
#pragma once

#include <cstdint>
#include <memory>

#include "orvfile/bitmap_loader.h"
#include "orvfile/file.h"

class KZImageFile : public KZFile {
 public:
  explicit KZImageFile(const KZString& path);
  ~KZImageFile() override;

  // Decodes the file at the first open (flags ignored); a file that does
  // not decode does not open.
  int32_t Open(int32_t flags) override;
  void Close() override;
  // Throws ORVFileAssertException while closed.
  int32_t Read(void* buffer, uint32_t n, uint32_t& got) override;
  // Throws ORVFileAssertException: image files are not written.
  int32_t Write(const void* buffer, uint32_t n, uint32_t& written) override;
  // Modes 0 and 1; mode 2 throws ORVFileAssertException. A target outside
  // the packed DIB answers 0.
  int32_t Seek(int32_t offset, int32_t mode) override;
  // The packed size (decoding the file once when unknown) and the file's
  // time.
  int32_t GetSizeAndTime(int32_t& size, int32_t& modified) override;
  int32_t Exists() override;
  int32_t Tell() override;
  // Another image file of the same path whose file has the same time; sizes
  // are not compared.
  int32_t IsSameFile(KZFile& other) override;

  // The transparent colour key a picture file carries for its images: BMP
  // files carry none, so it is always -1.
  int32_t GetTransparentKey() const { return -1; }

 private:
  bool QueryTime(int32_t& time);
  // The cached time, or the directory's while none is cached.
  bool CurrentTime(int32_t& time);

  int32_t position = 0;
  // The base's size and modified hold the packed DIB's size and the file's
  // time here, each -1 until known.
  std::unique_ptr<KZBitmapLoader> image;
};
