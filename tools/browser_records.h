// Browser objects for test and demo publications: the object folder
// (1,17,n) holding the graphical record followed by the browser's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/container_writer.h"
#include "tools/graphical_records.h"

namespace orv::writer {

constexpr int16_t kBrowserCategory = 1;
constexpr int16_t kBrowserObjectType = 17;

struct BrowserObjectRecord {
  GraphicalRecord graphical;
  uint8_t navigateOnShow = 1;
  std::string startAddress;
  uint8_t askFirst = 0;
  uint8_t border = 1;
  uint8_t statusLine = 1;
  uint8_t addressKind = 0;  // 0 as it stands, 1 from the CD-ROM root, 2 from the publication folder
  size_t keep = SIZE_MAX;   // bytes of the browser's fields kept
};

// Where each of the browser's fields ends, to cut the record after it.
enum class BrowserField { kNavigateOnShow, kStartAddress, kAskFirst, kBorder, kStatusLine, kAddressKind };
size_t BrowserFieldEnd(const BrowserObjectRecord& r, BrowserField f);

Bytes EncodeBrowserFields(const BrowserObjectRecord& r);

ObjectFolders AddBrowserObject(Folder& owner, int32_t number, const BrowserObjectRecord& r);

}  // namespace orv::writer
