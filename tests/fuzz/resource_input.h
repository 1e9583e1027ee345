// The fuzz input as a resource of the resource manager: written to a file
// of this process's own (in memory where /dev/shm allows) and opened as an
// external resource of the given type, as a publication's file would be.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "orvfile/resource_identifier.h"
#include "tests/graphics/null_app.h"

namespace orv::fuzz {

// The resource, or 0 when the file could not be written or opened. A new
// application (and manager) each input: the file changes under one name.
inline int32_t InputAsResource(orv::test::ResourceApp& app, const uint8_t* data, size_t size, int32_t type,
                               const char* stem) {
  static const std::string path = [stem] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/" + stem + "_" + std::to_string(getpid()) + ".orvi";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ORVExternalResourceIdentifier id;
  id.fileName = path.c_str();
  id.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  id.resourceType = type;
  return app.manager.GetExternalResource(id, 0, 0, 0);
}

}  // namespace orv::fuzz
