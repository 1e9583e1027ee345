// The serialisable roots: every stored class derives from ORVCodedObject;
// stored objects from ORVFileObject, stored records from ORVFileDataObject.
#pragma once

#include <cstdint>

#include "orvfile/object_code.h"

class ORVFile;

class ORVCodedObject {
 public:
  // code = (classId & 0xFFFF, classId >> 16, number).
  ORVCodedObject(uint32_t classId, int32_t number) : code(ORVObjectCode::FromClassId(classId, number)) {}
  virtual ~ORVCodedObject() = default;

  ORVObjectCode code;

  ORVCodedObject() : code(0, 0, 0) {}
  ORVCodedObject(const ORVCodedObject&) = default;
  ORVCodedObject& operator=(const ORVCodedObject&) = default;
};

// Read is called once, right after construction, with the parent's folder
// innermost; it opens its own folder, reads its record, lets its children
// read below it, and closes its folder before it returns. IsValid false
// makes the creator discard the object.
class ORVFileObject : public ORVCodedObject {
 public:
  ORVFileObject(uint32_t classId, int32_t number) : ORVCodedObject(classId, number) {}
  virtual void Read(ORVFile& file);
  virtual int32_t IsValid();
};

class ORVFileDataObject : public ORVCodedObject {
 public:
  ORVFileDataObject() = default;
  ORVFileDataObject(uint32_t classId, int32_t number) : ORVCodedObject(classId, number) {}
  explicit ORVFileDataObject(const ORVCodedObject& other) : ORVCodedObject(other) {}
  ORVFileDataObject(const ORVFileDataObject&) = default;
  ORVFileDataObject& operator=(const ORVFileDataObject&) = default;
  virtual void Read(ORVFile& file);
  virtual int32_t IsValid();
};
