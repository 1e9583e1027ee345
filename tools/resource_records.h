// Records that name resources: external identifiers (a file name, a location
// kind and a type, in the next unnamed sub-folder of their owner), internal
// identifiers (a slot index and a type, inside their owner's record) and the
// internal resources themselves (a top-level slot holding the bytes).
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/container_writer.h"

namespace orv::writer {

// Location kinds of external identifiers.
constexpr int16_t kPathAsIs = -1;
constexpr int16_t kPublicationFolder = 1;
constexpr int16_t kCdromRoot = 2;

// Adds the identifier's unnamed sub-folder to its owner's folder. With
// withType false the record ends before the type byte (read as type 0).
Folder& AddExternalResource(Folder& owner, std::string_view fileName, int16_t locationKind,
                            uint8_t resourceType, bool withType = true);

// Appends an internal identifier to a record being built.
Record& InternalResource(Record& r, uint32_t slot, uint8_t type);

// The resource's own top-level folder: one data entry with its bytes.
Folder& AddInternalResourceData(Container& c, uint32_t slot, const Bytes& data);

}  // namespace orv::writer
