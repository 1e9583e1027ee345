// What resource tests share: application services with a clock the test
// sets and a record of prompts and file errors, a memory status the test
// chooses, and a publication written by the writer that the default
// publication-file lock finds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvfile/publication_file.h"
#include "orvfile/resource_identifier.h"
#include "orvfile/resource_services.h"
#include "platform/shell/system_info.h"
#include "tests/support/temp_file.h"
#include "tools/container_writer.h"
#include "tools/resource_records.h"

namespace orv_test {

using orv::writer::Bytes;
using orv::writer::Container;

class FakeResourceServices : public ORVResourceServices {
 public:
  FakeResourceServices() { Install(this); }
  ~FakeResourceServices() { Install(nullptr); }
  FakeResourceServices(const FakeResourceServices&) = delete;
  FakeResourceServices& operator=(const FakeResourceServices&) = delete;

  uint32_t GetLastTickTime() override { return tick; }
  int32_t PromptMissingFile(const char* path, int32_t, int32_t) override {
    prompts.push_back(path ? path : "");
    return promptAnswer(static_cast<int32_t>(prompts.size()));
  }
  void ReportFileError(int32_t code) override {
    fileErrors.push_back(code);
    if (onFileError) onFileError();
  }
  ORVFileManager* GetFileManager() override { return nullptr; }

  uint32_t tick = 0;
  std::vector<std::string> prompts;
  std::vector<int32_t> fileErrors;
  // The answer to the n-th prompt (1-based); the player gives up.
  std::function<int32_t(int32_t)> promptAnswer = [](int32_t) { return 1; };
  std::function<void()> onFileError;
};

// GlobalMemoryStatus answers `available` bytes of free physical memory for
// the scope.
class MemoryStatusScope {
 public:
  explicit MemoryStatusScope(uint32_t available) {
    MEMORYSTATUS status{};
    status.dwLength = sizeof(status);
    status.dwTotalPhys = status.dwAvailPhys = available;
    status.dwTotalPageFile = status.dwAvailPageFile = available;
    status.dwTotalVirtual = status.dwAvailVirtual = 0x7FFFFFFF;
    orv::platform::SetMemoryStatusOverride(&status);
  }
  ~MemoryStatusScope() { orv::platform::SetMemoryStatusOverride(nullptr); }
  MemoryStatusScope(const MemoryStatusScope&) = delete;
  MemoryStatusScope& operator=(const MemoryStatusScope&) = delete;
};

// A publication on disk, installed as the application's publication file
// for the scope.
class InstalledPublication {
 public:
  explicit InstalledPublication(const Container& container)
      : temp(Bytes{}, "resources", ".orv") {
    EXPECT_TRUE(container.WriteFile(temp.path));
    ORVExternalResourceIdentifier id;
    id.fileName = temp.path.c_str();
    id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    holder = std::make_unique<ORVPublicationFile>(id);
    current = holder.get();
    ORVPublicationFileLock::SetHolderSource([] { return current; });
  }
  ~InstalledPublication() {
    ORVPublicationFileLock::SetHolderSource(nullptr);
    current = nullptr;
  }
  InstalledPublication(const InstalledPublication&) = delete;
  InstalledPublication& operator=(const InstalledPublication&) = delete;

  ORVPublicationFile& Holder() { return *holder; }

  orv::test::TempBytesFile temp;
  std::unique_ptr<ORVPublicationFile> holder;
  static inline ORVPublicationFile* current = nullptr;
};

inline ORVInternalResourceIdentifier Internal(int32_t slot, int32_t type) {
  ORVInternalResourceIdentifier id;
  id.resourceId = slot;
  id.type = type;
  return id;
}

inline ORVExternalResourceIdentifier External(const std::string& path, int32_t type) {
  ORVExternalResourceIdentifier id;
  id.fileName = path.c_str();
  id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  id.resourceType = type;
  return id;
}

// n bytes that differ from offset to offset, seeded.
inline Bytes Pattern(size_t n, uint8_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
  return out;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orv_test
