/*
 * Serialises a browser object's fields behind its graphical record, and computes where each field
 * ends so that keep can cut the record there.
 */
#include "tools/browser_records.h"

namespace orv::writer {

size_t BrowserFieldEnd(const BrowserObjectRecord& r, BrowserField f) {
  // One flag byte, the 4-byte length and the text come first. A 10-character address ends at 15,
  // which puts the end of kAddressKind at 19. The order must match EncodeBrowserFields.
  const size_t address = 1 + 4 + r.startAddress.size();
  switch (f) {
    case BrowserField::kNavigateOnShow: return 1;
    case BrowserField::kStartAddress: return address;
    case BrowserField::kAskFirst: return address + 1;
    case BrowserField::kBorder: return address + 2;
    case BrowserField::kStatusLine: return address + 3;
    case BrowserField::kAddressKind: return address + 4;
  }
  return 0;
}

Bytes EncodeBrowserFields(const BrowserObjectRecord& r) {
  Record own;
  own.U8(r.navigateOnShow).String(r.startAddress).U8(r.askFirst).U8(r.border).U8(r.statusLine).U8(r.addressKind);
  return own.bytes();
}

ObjectFolders AddBrowserObject(Folder& owner, int32_t number, const BrowserObjectRecord& r) {
  Folder& object = owner.Object(kBrowserCategory, kBrowserObjectType, number);
  return WriteGraphicalRecordWith(object, r.graphical, EncodeBrowserFields(r), r.keep);
}

}  // namespace orv::writer
